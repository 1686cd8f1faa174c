// What the launcher takes from an event before the GUI: the activity stamp, the gamepad-at-start
// mark and files dropped on the window.
#include <gtest/gtest.h>

#include <memory>
#include <string>

#include "launcher/app/app.h"
#include "tests/launcher/app/app_fixture.h"

namespace {

namespace sdl = recomp::sdl;

// Leaves the event's other members at their defaults, so the tests built on it show what the type
// alone brings about.
sdl::Event of_type(uint32_t type) {
  sdl::Event e;
  e.type = type;
  return e;
}

TEST(input_events, ADroppedFileBecomesTheDiscAndTheGameTabIsShown) {
  launchertest::AppTree tree("input-drop");
  auto app = tree.make();
  // Starting away from the game page makes the later page check prove that the drop moved it.
  app->ui.page = 2;
  const std::string disc = (tree.scratch / "dropped.cue").string();
  launchertest::write_text(disc, "FILE \"dropped.bin\" BINARY\n");

  sdl::Event drop = of_type(sdl::kEventDropFile);
  drop.file = disc;
  EXPECT_TRUE(app->consume(drop));
  // The slot is read only after settle, since consume's return doesn't show that the dropped disc
  // has been taken in.
  launchertest::AppTree::settle(*app);
  EXPECT_EQ(app->ui.page, app->place_of(launcher::Page::game));
  // The lock on result_mutex lasts to the end of the test and so covers the read of the slot's
  // file.
  std::lock_guard<std::mutex> lock(app->files.result_mutex);
  EXPECT_EQ(app->settings.slots[0]->file, disc);
}

TEST(input_events, EventsWithoutAFileAreLeftToTheGui) {
  launchertest::AppTree tree("input-pass");
  auto app = tree.make();
  app->ui.page = 2;
  EXPECT_FALSE(app->consume(of_type(sdl::kEventDropFile)));  // a drop without a name
  EXPECT_FALSE(app->consume(of_type(sdl::kEventKeyDown)));
  EXPECT_FALSE(app->consume(of_type(sdl::kEventJoystickAdded)));
  EXPECT_EQ(app->ui.page, 2);
}

TEST(input_events, PlayersInputStampsTheActivityAndOtherEventsDoNot) {
  launchertest::AppTree tree("input-activity");
  auto app = tree.make();
  const uint32_t active[] = {sdl::kEventKeyDown, sdl::kEventMouseMotion, sdl::kEventMouseButtonDown,
                             sdl::kEventMouseWheel, sdl::kEventGamepadButtonDown, sdl::kEventFingerDown};
  const uint32_t passive[] = {sdl::kEventKeyUp, sdl::kEventMouseButtonUp, sdl::kEventUser, sdl::kEventWindowShown};
  // The largest 64-bit value serves as the mark because an early clock reading could itself be 0.
  constexpr uint64_t kUnset = ~uint64_t{0};
  for (uint32_t type : active) {
    // Set again for each type, or the stamp left by the type before would pass for this one's.
    app->last_active = kUnset;
    // The result is ignored: the stamp is checked whether or not the event is kept from the GUI.
    app->consume(of_type(type));
    EXPECT_NE(app->last_active, kUnset) << std::hex << type;
  }
  for (uint32_t type : passive) {
    app->last_active = kUnset;
    app->consume(of_type(type));
    EXPECT_EQ(app->last_active, kUnset) << std::hex << type;
  }
}

TEST(input_events, AGamepadArrivingAfterTheWatchEndedLeavesNoMark) {
  launchertest::AppTree tree("input-pad");
  auto app = tree.make();
  // Ends the watch by hand before the gamepad is announced.
  app->ui.pad_watch = false;
  app->consume(of_type(sdl::kEventGamepadAdded));
  EXPECT_FALSE(app->ui.pad_at_start);
}

}  // namespace
