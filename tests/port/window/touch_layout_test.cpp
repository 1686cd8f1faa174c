// The player's touch layout: reading touch_layout.ini, placing, dragging, pinching, the panel, saving.
#include "port/window/touch_controls.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <iterator>

#include "tests/port/window/touch_test_util.h"

namespace {

using touchtest::Rig;
using Act = port::TouchControls;

// A folder of its own for each test, holding the settings file's place.
std::filesystem::path Folder() {
  // The test's name is part of the folder's, so two tests of this file sharing one temporary
  // directory don't read each other's layout. TEST_TMPDIR wins when it is set, otherwise /tmp
  // serves.
  const char* tmp = std::getenv("TEST_TMPDIR");
  const auto* info = testing::UnitTest::GetInstance()->current_test_info();
  std::filesystem::path folder = std::filesystem::path(tmp ? tmp : "/tmp") / (std::string("touch_") + info->name());
  // A layout file left by an earlier run would be read as the player's own, so the folder starts
  // out empty.
  std::filesystem::remove_all(folder);
  std::filesystem::create_directories(folder);
  return folder;
}

// Reads in binary, so saved text can be compared byte for byte. A file that can't be opened gives
// an empty string, the same as an empty file, which is why the tests ask exists() when removal is
// the point.
std::string Slurp(const std::filesystem::path& path) {
  std::ifstream in(path, std::ios::binary);
  return std::string(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
}

// Replaces what the file held. The stream is a temporary that closes at the end of the statement,
// so the text can be read back as soon as this returns.
void Spill(const std::filesystem::path& path, const std::string& text) {
  std::ofstream(path, std::ios::binary) << text;
}

// Compared as exact bytes with the start of a saved file, so a change to the wording the writer
// puts there must be made here too. Only the \n marks break lines; the pieces of the literal
// simply join.
const std::string kHeader =
    "# The touch controls' layout (Edit touch layout, on the Controls page of the menu). Each control: the middle as "
    "a\n# fraction of the window (x,y) and the size as a multiple of the default one. Delete the file for the "
    "default.\n";

// Opacity out of range is pulled to the nearest limit (0.1 to 0.2, 7 to 1), and text that isn't a
// finite number leaves 1. A control line is dropped whole instead: size 3.5, x 1.2 or -0.1, inf,
// semicolons or a missing size add no entry. Of two lines for one key the later wins. Lines before
// a header count as landscape, headers match by exact case, and a blank before the equals sign
// stays in the key.
TEST(TouchLayout, ReadsGoodLinesAndSkipsBadOnes) {
  struct Entry {
    bool portrait;
    std::string key;
    float x, y, size;
  };
  const struct {
    const char* text;
    float opacity;
    std::vector<Entry> entries;
  } kCases[] = {
      {"opacity=0.1\n", 0.2f, {}},
      {"opacity=7\n", 1.0f, {}},
      {"opacity=abc\n", 1.0f, {}},
      {"opacity=nan\n", 1.0f, {}},
      {"[portrait]\nopacity=0.5\n", 0.5f, {}},
      {"b0=0.5,0.5,3.5\nb1=1.2,0.5,1\nb2=inf,0.5,1\nb3=0.5;0.5;1\nb4=0.5,0.5\nb5=-0.1,0.5,1\n", 1.0f, {}},
      {"b0=0.5,0.5,0.4\nb0=0.25,0.5,3\n", 1.0f, {{false, "b0", 0.25f, 0.5f, 3}}},
      {"b0 =0.5, 0.25,\t2\n", 1.0f, {{false, "b0 ", 0.5f, 0.25f, 2}}},
      {"[portrait]\nstick=0.2,0.7,1.5\n[landscape]\nb1=0.1,0.1,1", 1.0f,
       {{true, "stick", 0.2f, 0.7f, 1.5f}, {false, "b1", 0.1f, 0.1f, 1}}},
      {"# b0=0.5,0.5,1\n\nb0\n[Portrait]\nb1=0,1,1\n", 1.0f, {{false, "b1", 0, 1, 1}}},
      {"[portrait] \nb1=0,1,1\n", 1.0f, {{false, "b1", 0, 1, 1}}},  // not a header: the blank counts
  };
  for (const auto& c : kCases) {
    SCOPED_TRACE(c.text);
    Rig rig;
    // The text goes straight in without a file, and each case has a fresh Rig, so the maps hold
    // nothing but what this text put there.
    rig.touch.ReadLayout(c.text);
    EXPECT_FLOAT_EQ(rig.touch.Opacity(), c.opacity);
    size_t landscape = 0, portrait = 0;
    for (const Entry& e : c.entries) {
      const auto& map = e.portrait ? rig.touch.Portrait() : rig.touch.Landscape();
      ++(e.portrait ? portrait : landscape);
      auto it = map.find(e.key);
      ASSERT_NE(it, map.end()) << e.key;
      EXPECT_FLOAT_EQ(it->second.x, e.x);
      EXPECT_FLOAT_EQ(it->second.y, e.y);
      EXPECT_FLOAT_EQ(it->second.size, e.size);
    }
    // The loop above finds only the entries that were expected; comparing sizes is what catches a
    // bad line that got in.
    EXPECT_EQ(rig.touch.Landscape().size(), landscape);
    EXPECT_EQ(rig.touch.Portrait().size(), portrait);
  }
}

TEST(TouchLayout, EachOrientationPlacesFromItsOwnMap) {
  const auto folder = Folder();
  Spill(folder / "touch_layout.ini", "b0=0.25,0.5,2\nb0 =0.9,0.9,1\n[portrait]\nb0=0.75,0.25,0.5\nstick=0.5,0.8,1.5\n");
  // Fractions scale with the window: 0.25 x 1600 = 400 and 0.5 x 900 = 450. The square window
  // reads the landscape map (250, 500), and only the taller one takes b0 from portrait: 0.75 x 900
  // = 675 and 0.25 x 1600 = 400. The line with the key "b0 " must not move b0.
  const struct {
    int w, h;
    float x, y, scale;
    bool stickPlaced;
  } kCases[] = {{1600, 900, 400, 450, 2, false}, {1000, 1000, 250, 500, 2, false}, {900, 1600, 675, 400, 0.5f, true}};
  for (const auto& c : kCases) {
    SCOPED_TRACE(testing::Message() << c.w << "x" << c.h);
    Rig rig(c.w, c.h, {0, 0, 0, 0});
    // This takes the path of the settings file, not a folder; the layout file is looked for beside
    // it.
    rig.touch.SetFolder((folder / "settings.ini").string());
    rig.touch.Layout(c.w, c.h, {1, 0, 0, 0});  // a new picture column: placed again from the file
    const auto& b0 = rig.Named("b0");
    EXPECT_FLOAT_EQ(b0.x, c.x);
    EXPECT_FLOAT_EQ(b0.y, c.y);
    EXPECT_FLOAT_EQ(b0.size, c.scale * b0.baseSize);
    if (c.stickPlaced) {
      EXPECT_FLOAT_EQ(rig.touch.StickX(), 450);
      EXPECT_FLOAT_EQ(rig.touch.StickY(), 1280);
      EXPECT_FLOAT_EQ(rig.touch.StickRadius(), 1.5f * rig.touch.StickBaseRadius());
      EXPECT_EQ(rig.touch.KnobX(), rig.touch.StickX());
      // A placed stick is taken within 1.6 radii of its centre, wherever that is.
      EXPECT_TRUE(rig.Down(1, 450, 1280 - 1.5f * rig.touch.StickRadius()));
      // The finger landed 1.5 radii straight above the centre, outside the ring but within reach,
      // so it reads as up.
      EXPECT_EQ(rig.touch.StickBits(), 0x1000);
    }
  }
}

// The block of three by two buttons is centred: 3 x 248 + 2 x 12 = 768 wide, so it starts at (1600
// - 768) / 2 = 416 and steps by 260; 2 x 68 + 12 = 148 high, so it starts at 376 and steps by 80.
// The order matters as well, since the drag test presses DONE as Panel()[2].
TEST(TouchLayout, PanelSitsInTheMiddle) {
  Rig rig;
  const auto panel = rig.touch.Panel();
  // k = round(450 / 260) = 2, so a button is 248 x 68 and the gap 12.
  const struct {
    float x, y;
    const char* label;
    int action;
  } kWant[] = {{416, 376, "SIZE -", 3},    {676, 376, "SIZE +", 4},    {936, 376, "DONE", 1},
               {416, 456, "OPACITY -", 5}, {676, 456, "OPACITY +", 6}, {936, 456, "RESET", 2}};
  ASSERT_EQ(panel.size(), 6u);
  for (size_t i = 0; i < 6; ++i) {
    EXPECT_FLOAT_EQ(panel[i].x, kWant[i].x) << i;
    EXPECT_FLOAT_EQ(panel[i].y, kWant[i].y) << i;
    EXPECT_FLOAT_EQ(panel[i].w, 248);
    EXPECT_FLOAT_EQ(panel[i].h, 68);
    EXPECT_EQ(panel[i].label, kWant[i].label);
    EXPECT_EQ(panel[i].action, kWant[i].action);
  }
}

TEST(TouchLayout, DragSavesByteExactAndResetRemovesTheFile) {
  const auto folder = Folder();
  const auto file = folder / "touch_layout.ini";
  Spill(file, "# mine\nopacity=0.8\nb0 =0.5,0.5,1\n[portrait]\nstick=0.2,0.7,1.5\n");
  Rig rig;
  rig.touch.SetFolder((folder / "settings.ini").string());
  EXPECT_EQ(rig.touch.LayoutFilePath(), file.string());
  rig.touch.Layout(1600, 900, {0, 0, 0, 0});
  rig.touch.EditStart();
  EXPECT_EQ(rig.touch.Read(false), 0);
  // A copy, because the drag below moves the control itself.
  const auto punch = rig.Named("b1");
  EXPECT_TRUE(rig.Down(1, punch.x + 5, punch.y));
  EXPECT_EQ(rig.touch.Selection(), 1);
  // The finger took hold 5 to the right of the middle and that offset is kept, so a finger at 805
  // puts the middle at 800.
  rig.Move(1, 805, 300);
  EXPECT_FLOAT_EQ(rig.Named("b1").x, 800);
  EXPECT_FLOAT_EQ(rig.Named("b1").y, 300);
  rig.Up(1);
  EXPECT_EQ(Slurp(file), "# mine\nopacity=0.8\nb0 =0.5,0.5,1\n[portrait]\nstick=0.2,0.7,1.5\n");  // not yet
  const auto done = rig.touch.Panel()[2];
  // Touching DONE is enough to save and leave editing; no lift is needed.
  rig.Down(2, done.x + 1, done.y + 1);
  EXPECT_FALSE(rig.touch.Editing());
  // Saving rewrites the file in its own form: the player's comment is gone, while the unknown key
  // "b0 " and the portrait stick, not in use here, are kept. The drag is stored as 800 / 1600 =
  // 0.5000 and 300 / 900 = 0.3333.
  EXPECT_EQ(Slurp(file), kHeader +
                             "opacity=0.80\n[landscape]\nb0 =0.5000,0.5000,1.000\nb1=0.5000,0.3333,1.000\n"
                             "[portrait]\nstick=0.2000,0.7000,1.500\n");
  // The new place holds through a fresh layout of the same orientation.
  rig.touch.Layout(1280, 720, {0, 0, 0, 0});
  EXPECT_FLOAT_EQ(rig.Named("b1").x, 640);

  rig.touch.EditStart();
  rig.touch.EditAct(Act::kActReset);
  EXPECT_FLOAT_EQ(rig.touch.Opacity(), 1.0f);
  EXPECT_TRUE(rig.touch.Landscape().empty());
  rig.touch.Layout(1280, 720, {0, 0, 0, 0});  // the window lays out again before the next frame
  EXPECT_FLOAT_EQ(rig.Named("b1").x, 1152);  // back to the computed place
  const auto done2 = rig.touch.Panel()[2];
  // Layout was called on the controls directly, so the rig's own size, by which it turns positions
  // into window fractions, has to follow by hand or the finger would miss DONE.
  rig.w = 1280;
  rig.h = 720;
  rig.Down(3, done2.x + 1, done2.y + 1);
  EXPECT_FALSE(rig.touch.Editing());
  // The file had held a portrait stick too, so a reset clears both orientations and leaves nothing
  // to save.
  EXPECT_FALSE(std::filesystem::exists(file));

  // Opacity alone is kept, with no sections.
  rig.touch.EditStart();
  // Each step is 0.1, so two bring 1.0 to 0.8.
  rig.touch.EditAct(Act::kActOpacityDown);
  rig.touch.EditAct(Act::kActOpacityDown);
  rig.touch.EditDone();
  EXPECT_EQ(Slurp(file), kHeader + "opacity=0.80\n");
  // A second EditDone outside editing writes nothing.
  std::filesystem::remove(file);
  rig.touch.EditDone();
  EXPECT_FALSE(std::filesystem::exists(file));
}

TEST(TouchLayout, SizeStepsStopAtTheirLimitsAndOpacityAtItsOwn) {
  Rig rig;
  rig.touch.EditStart();
  rig.touch.EditAct(Act::kActSizeUp);  // no selection: nothing
  for (const auto& c : rig.touch.Controls()) EXPECT_EQ(c.size, c.baseSize);
  const auto& kick = rig.Named("b2");
  rig.Down(1, kick.x, kick.y);
  // The selection outlives the lift, which lets the size steps below act on b2.
  rig.Up(1);
  for (int i = 0; i < 20; ++i) rig.touch.EditAct(Act::kActSizeUp);
  EXPECT_FLOAT_EQ(rig.Named("b2").size, 3 * rig.Named("b2").baseSize);
  EXPECT_FLOAT_EQ(rig.touch.Landscape().at("b2").size, 3);
  for (int i = 0; i < 40; ++i) rig.touch.EditAct(Act::kActSizeDown);
  EXPECT_FLOAT_EQ(rig.Named("b2").size, 0.4f * rig.Named("b2").baseSize);
  // Eight steps reach 0.2; the other four check that it stops there.
  for (int i = 0; i < 12; ++i) rig.touch.EditAct(Act::kActOpacityDown);
  EXPECT_FLOAT_EQ(rig.touch.Opacity(), 0.2f);
  for (int i = 0; i < 12; ++i) rig.touch.EditAct(Act::kActOpacityUp);
  EXPECT_FLOAT_EQ(rig.touch.Opacity(), 1.0f);
  rig.touch.EditAct(99);  // an unknown action changes nothing
  EXPECT_FLOAT_EQ(rig.touch.Opacity(), 1.0f);
}

TEST(TouchLayout, DragsStayInsideTheDrawable) {
  // 1000 x 100: the stick of radius 20 grows to 60, more than half the height.
  Rig rig(1000, 100, {0, 0, 0, 0});
  rig.touch.EditStart();
  ASSERT_FLOAT_EQ(rig.touch.StickRadius(), 20);
  rig.Down(1, rig.touch.StickX(), rig.touch.StickY());
  ASSERT_EQ(rig.touch.Selection(), Act::kStick);
  for (int i = 0; i < 20; ++i) rig.touch.EditAct(Act::kActSizeUp);
  EXPECT_FLOAT_EQ(rig.touch.StickRadius(), 60);
  // The middle is kept one radius from the edges. Across, that allows 60 to 940; down, 60 to 40
  // leaves no room, hence the middle of the height.
  rig.Move(1, 0, 0);
  EXPECT_FLOAT_EQ(rig.touch.StickX(), 60);  // one radius inside the left edge
  EXPECT_FLOAT_EQ(rig.touch.StickY(), 50);  // wider than half the height: the middle
  EXPECT_EQ(rig.touch.KnobX(), rig.touch.StickX());
  rig.Up(1);
  const auto& start = rig.Named("start");
  rig.Down(2, start.x, start.y);
  rig.Move(2, 1000, 100);
  EXPECT_FLOAT_EQ(rig.Named("start").x, 1000 - start.size);
  EXPECT_FLOAT_EQ(rig.Named("start").y, 100 - start.size);
  const auto& stick = rig.touch.Landscape().at("stick");
  // 60 / 1000: the map holds the place after limiting, not the finger's, and is up to date before
  // EditDone.
  EXPECT_FLOAT_EQ(stick.x, 0.06f);
  EXPECT_FLOAT_EQ(stick.size, 3);
}

TEST(TouchLayout, PinchResizesTheSelection) {
  Rig rig;
  rig.touch.EditStart();
  const auto punch = rig.Named("b1");
  rig.Down(1, punch.x, punch.y);
  rig.Down(2, punch.x + 20, punch.y);  // a second finger on the selection starts a pinch
  // The size follows the gap between the fingers: 20 to 30 gives 1.5. The later gap of 200 would
  // give 10 and stops at 3.
  rig.Move(2, punch.x + 30, punch.y);
  EXPECT_FLOAT_EQ(rig.Named("b1").size, 1.5f * punch.baseSize);
  EXPECT_FLOAT_EQ(rig.Named("b1").x, punch.x);  // a pinch does not drag
  rig.Move(2, punch.x + 200, punch.y);
  EXPECT_FLOAT_EQ(rig.Named("b1").size, 3 * punch.baseSize);
  rig.Up(2);
  rig.Move(1, punch.x - 100, punch.y);  // the pinch is over and the first finger no longer drags
  EXPECT_FLOAT_EQ(rig.Named("b1").x, punch.x);
  EXPECT_FLOAT_EQ(rig.touch.Landscape().at("b1").size, 3);
}

TEST(TouchLayout, WithoutASettingsPathNothingIsReadOrWritten) {
  const auto folder = Folder();
  const auto cwd = std::filesystem::current_path();
  // A layout file written under a bare relative name would land in the working directory, so that
  // is moved to the empty folder, where the check at the end would find it.
  std::filesystem::current_path(folder);
  Rig rig;
  rig.touch.SetFolder("");
  EXPECT_TRUE(rig.touch.LayoutFilePath().empty());
  rig.touch.EditStart();
  const auto punch = rig.Named("b1");
  rig.Down(1, punch.x, punch.y);
  rig.Move(1, 800, 200);
  rig.Up(1);
  rig.touch.EditDone();
  // The edit still holds in memory for this run.
  EXPECT_FLOAT_EQ(rig.Named("b1").y, 200);
  EXPECT_EQ(rig.touch.Landscape().count("b1"), 1u);
  EXPECT_TRUE(std::filesystem::is_empty(folder));
  // The working directory belongs to the whole process, so it is put back for the tests that
  // follow.
  std::filesystem::current_path(cwd);
}

}  // namespace
