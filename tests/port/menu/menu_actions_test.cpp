// The menu's actions carried out by the port, driven directly as the menu would hand them over:
// what each one changes, its message line, and whether the menu stays open.
#include <gtest/gtest.h>

#include <filesystem>

#include "console/game_side/game_definition.h"
#include "console/machine/machine.h"
#include "console/video/renderer.h"
#include "port/menu/port_menu.h"
#include "port/pictures/picture_export.h"
#include "tests/port/test_disc_port.h"

namespace {

// Each test hands one action at a time to the port through Act, which reopens the menu and empties
// its message line first, so the answer and the message belong to that action alone. State actions
// are judged by comparing game hashes or whole saved states, and the others by the files they
// write or the request flags they set. The fixture changes the export hook of the game definition
// that TheGame() shares, so it keeps the hook and puts it back. The last test uses a bare Port
// with no game started.
void ThreePictures(nemrecomp::PictureExport& sinks) {
  const uint8_t pixels[4] = {0x7F, 0xFF, 0x00, 0x1F};
  // Three calls give the count in "Wrote 3 pictures", and the last name gives the three.png looked
  // for afterwards.
  for (const char* name : {"one", "two", "three"}) sinks.picture(name, pixels, 2, 1, 2);
}

class MenuActionsTest : public TestDiscPort {
 protected:
  void SetUp() override {
    StartPort();
    // TheGame() outlives the test, so a hook left in place could be seen by a later test in the
    // same process.
    keptHook = nemrecomp::TheGame()->exportPictures;
  }
  void TearDown() override {
    nemrecomp::TheGame()->exportPictures = keptHook;
    TestDiscPort::TearDown();
  }

  // Opens the menu, acts, and answers whether it is still open.
  bool Act(port::Menu::Action action) {
    // Open is forced to true before the action, so a false answer can only mean that the action
    // closed the menu.
    port->menu.menu.open = true;
    port->menu.menu.message.clear();
    port->MenuAct(action);
    return port->menu.menu.open;
  }

  void (*keptHook)(nemrecomp::PictureExport&) = nullptr;
};

}  // namespace

TEST_F(MenuActionsTest, SlotsSaveAndLoad) {
  port->menu.menu.slot = 4;
  EXPECT_TRUE(Act(port::Menu::kActLoadState));
  EXPECT_EQ(port->menu.menu.message, "There is no state in this slot.");

  EXPECT_FALSE(Act(port::Menu::kActSaveState)) << "a success closes the menu";
  EXPECT_TRUE(std::filesystem::exists(dir + "/saves/state4.bin"));
  const uint32_t saved = port->GameHash();
  // The game moves on by a frame after the save, so the hash is compared after a load that had
  // something to undo.
  port->RunFrame();
  EXPECT_FALSE(Act(port::Menu::kActLoadState));
  EXPECT_EQ(port->GameHash(), saved);

  // Slot files lie beside the backup image. This folder is never made, so the write fails and the
  // menu stays open to show why.
  port->options.backup = dir + "/gone/backup.bin";
  EXPECT_TRUE(Act(port::Menu::kActSaveState));
  EXPECT_EQ(port->menu.menu.message, "The state could not be written.");
}

TEST_F(MenuActionsTest, ResetPointAndReset) {
  EXPECT_TRUE(Act(port::Menu::kActGoToResetPoint));
  EXPECT_EQ(port->menu.menu.message, "No reset point has been set.");

  EXPECT_FALSE(Act(port::Menu::kActSetResetPoint));
  port->RunFrame();
  EXPECT_FALSE(Act(port::Menu::kActSetResetPoint)) << "a second reset point replaces the first";
  std::vector<uint8_t> second;
  // No frame runs between setting the point and taking this state, so the two must match byte for
  // byte.
  port->SaveStateData(second);
  EXPECT_EQ(port->resetPoint, second);
  const uint32_t atPoint = port->GameHash();
  for (int round = 0; round < 2; ++round) {
    port->RunFrame();
    EXPECT_FALSE(Act(port::Menu::kActGoToResetPoint));
    EXPECT_EQ(port->GameHash(), atPoint) << "the kept point can be gone back to again and again";
  }

  // A copy is needed because the port's own snapshot is emptied below to reach the refusal, then
  // put back for the real reset.
  const std::vector<uint8_t> start = port->startSnapshot;
  ASSERT_FALSE(start.empty()) << "the frame step keeps the start snapshot before frame 0";
  port->startSnapshot.clear();
  const uint64_t frame = port->frame;
  EXPECT_TRUE(Act(port::Menu::kActResetGame));
  EXPECT_EQ(port->menu.menu.message, "The game cannot be reset yet.");
  port->startSnapshot = start;
  EXPECT_FALSE(Act(port::Menu::kActResetGame));
  std::vector<uint8_t> now;
  port->SaveStateData(now);
  EXPECT_EQ(now, start);
  EXPECT_EQ(port->frame, frame) << "a reset leaves the frame counter";
}

TEST_F(MenuActionsTest, StatesAreRefusedDuringAMatch) {
  int match = 0;
  // The pointer leads to a plain int, so the code under test may compare it with null but must not
  // read through it.
  port->online = reinterpret_cast<port::Online*>(&match);  // only its presence counts
  for (port::Menu::Action a : {port::Menu::kActSaveState, port::Menu::kActLoadState, port::Menu::kActSetResetPoint,
                             port::Menu::kActGoToResetPoint, port::Menu::kActResetGame}) {
    EXPECT_TRUE(Act(a)) << a;
    EXPECT_EQ(port->menu.menu.message, "Not during an online match.") << a;
  }
  EXPECT_FALSE(std::filesystem::exists(port->StatePath(0)));
  // A refused action must leave no trace, not merely show the message.
  EXPECT_TRUE(port->resetPoint.empty());
  EXPECT_TRUE(Act(port::Menu::kActOptionsBack));
  EXPECT_EQ(port->menu.menu.message, "Every option is back as it first was.");
  EXPECT_FALSE(Act(port::Menu::kActEditTouchControls)) << "the other actions still work";
  // Cleared before TearDown, so that nothing there takes the int for a real Online object. The
  // checks above are EXPECTs, which do not end the test when they fail, so this line is still
  // reached.
  port->online = nullptr;
}

TEST_F(MenuActionsTest, PicturesAndRequests) {
  const std::string folder = dir + "/pictures";
  EXPECT_EQ(port::PicturesFolder(), folder) << "beside the settings file";

  nemrecomp::TheGame()->exportPictures = nullptr;
  EXPECT_TRUE(Act(port::Menu::kActExportPictures));
  EXPECT_EQ(port->menu.menu.message, "This game has no pictures to export.");
  nemrecomp::TheGame()->exportPictures = ThreePictures;
  EXPECT_TRUE(Act(port::Menu::kActExportPictures));
  EXPECT_EQ(port->menu.menu.message, "Wrote 3 pictures to " + folder);
  EXPECT_TRUE(std::filesystem::exists(folder + "/three.png"));

  // With the folder gone, the show action has to make it again before reporting it as opened.
  std::filesystem::remove_all(folder);
  EXPECT_TRUE(Act(port::Menu::kActShowPicturesFolder)) << "without a window there is no opener";
  EXPECT_EQ(port->menu.menu.message, "Opened " + folder);
  EXPECT_TRUE(std::filesystem::is_directory(folder));
  std::string opened;
  port->openFolder = [&](const std::string& f) { opened = f; };
  EXPECT_TRUE(Act(port::Menu::kActShowPicturesFolder));
  EXPECT_EQ(opened, folder);

  EXPECT_FALSE(Act(port::Menu::kActEditTouchControls));
  EXPECT_TRUE(port->touchEditRequested);
  // The refusal is a message with the menu left open, and the request flag must stay unset.
  EXPECT_TRUE(Act(port::Menu::kActCrtPicture));
  EXPECT_EQ(port->menu.menu.message, "Only with the CRT output on, in full screen on the CRT, on Windows.");
  EXPECT_FALSE(port->crtSetupRequested);
  // Act emptied the message beforehand, so an empty line here shows that kActNone writes nothing.
  EXPECT_TRUE(Act(port::Menu::kActNone));
  EXPECT_EQ(port->menu.menu.message, "");
  EXPECT_FALSE(Act(port::Menu::kActQuit));
  EXPECT_TRUE(port->quitRequested);
  EXPECT_FALSE(std::filesystem::exists(dir + "/picture.png")) << "no kept picture without a window";
}

TEST_F(MenuActionsTest, MenuPictureAndScreenMode) {
  std::vector<uint32_t> pixels;
  uint32_t w = 0, h = 0;
  ASSERT_TRUE(port->MenuPicture(pixels, w, h));
  EXPECT_EQ(pixels.size(), size_t(w) * h);
  std::vector<uint32_t> shown;
  port->CopyPicture(shown);
  EXPECT_EQ(pixels, shown) << "no HUD in the picture the menu covers";

  uint32_t width = 0;
  double rate = 0;
  port->ScreenMode(width, rate, true);
  EXPECT_EQ(width, 320u);
  EXPECT_NEAR(rate, port->machine->LineRate() / 263.0, 1e-9);
  // A display width of 704 is answered as 352, half of it.
  port->machine->renderer->displayWidth = 704;
  port->ScreenMode(width, rate, false);
  EXPECT_EQ(width, 352u);
  // The bounds leave room for both 50 Hz and 60 Hz displays.
  EXPECT_GT(rate, 49.0);
  EXPECT_LT(rate, 61.0);
}

TEST(ScreenMode, WithoutAMachineIsTheLowResolutionWidth) {
  port::Port p;
  uint32_t width = 0;
  double rate = -1;
  p.ScreenMode(width, rate, true);
  EXPECT_EQ(width, 320u);
  std::vector<uint32_t> pixels;
  uint32_t w = 0, h = 0;
  EXPECT_FALSE(p.MenuPicture(pixels, w, h)) << "no picture has been shown yet";
}
