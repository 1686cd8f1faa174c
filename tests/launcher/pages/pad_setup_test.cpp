// The set-up wizard's answers from synthetic joystick events, and how it ends.
#include "launcher/pages/pad_setup.h"

#include <gtest/gtest.h>

#include "launcher/pages/pad_mappings.h"
#include "tests/launcher/app/app_fixture.h"
#include "tests/support/virtual_pads.h"

namespace {
namespace sdl = recomp::sdl;

// Builds an event from joystick 5, the pad that fresh() listens to. An axis event takes index and
// value as they are. For the others, index goes into button and value into hat, so a hat event's
// direction bits travel in value and a button event passes 0.
sdl::Event joy(uint32_t type, int index, int value) {
  sdl::Event e;
  e.type = type;
  e.gamepad.which = 5;
  if (type == sdl::kEventJoystickAxisMotion) {
    e.gamepad.axis = static_cast<uint8_t>(index);
    e.gamepad.value = static_cast<int16_t>(value);
  } else {
    e.gamepad.button = static_cast<uint8_t>(index);
    e.gamepad.hat = static_cast<uint8_t>(value);
  }
  return e;
}

// A capture at its first step. Axes 0 and 1 rest in the centre and axis 2 rests at its negative
// end, as a trigger does; movement is judged against these rest values.
recomp::PadCapture fresh() {
  recomp::PadCapture c;
  c.pad = 5;
  c.rest = {0, 0, -32768};
  c.steps = launcher::pad_setup_steps({});
  return c;
}

TEST(pad_setup, AnswersFromButtonsHatsAndAxes) {
  recomp::PadCapture c = fresh();
  sdl::Event other = joy(sdl::kEventJoystickButtonDown, 1, 0);
  other.gamepad.which = 6;
  // False means the event was not taken, because it comes from joystick 6. Events from the
  // capture's own pad return true below even when they answer nothing.
  EXPECT_FALSE(launcher::pad_setup_capture(c, other));
  // 3 is up (1) and right (2) together, which names no single direction, so the step stays.
  EXPECT_TRUE(launcher::pad_setup_capture(c, joy(sdl::kEventJoystickHatMotion, 0, 3)));  // a diagonal
  EXPECT_EQ(c.step, 0);
  EXPECT_TRUE(launcher::pad_setup_capture(c, joy(sdl::kEventJoystickAxisMotion, 1, -12000)));  // too slight
  EXPECT_EQ(c.step, 0);
  // -20000 is far enough from rest to count, where -12000 was not. The return to 0 answers
  // nothing, so these three events move the wizard on by two steps.
  launcher::pad_setup_capture(c, joy(sdl::kEventJoystickAxisMotion, 1, -20000));
  launcher::pad_setup_capture(c, joy(sdl::kEventJoystickAxisMotion, 1, 0));
  launcher::pad_setup_capture(c, joy(sdl::kEventJoystickAxisMotion, 1, 20000));
  EXPECT_EQ(c.step, 2);
  EXPECT_EQ(c.captured[0].direction, -1);
  EXPECT_EQ(c.captured[1].direction, 1);
  // 8 is left and 2 is right. The centred 0 between them is no answer, so the step goes from 2 to
  // 4.
  launcher::pad_setup_capture(c, joy(sdl::kEventJoystickHatMotion, 0, 8));
  launcher::pad_setup_capture(c, joy(sdl::kEventJoystickHatMotion, 0, 0));
  launcher::pad_setup_capture(c, joy(sdl::kEventJoystickHatMotion, 0, 2));
  EXPECT_EQ(c.step, 4);
  // One button answers one step, however often it is pressed.
  launcher::pad_setup_capture(c, joy(sdl::kEventJoystickButtonDown, 3, 0));
  launcher::pad_setup_capture(c, joy(sdl::kEventJoystickButtonUp, 3, 0));
  launcher::pad_setup_capture(c, joy(sdl::kEventJoystickButtonDown, 3, 0));
  EXPECT_EQ(c.step, 5);
  // A trigger resting at its negative end answers a button step as a full-range axis.
  launcher::pad_setup_capture(c, joy(sdl::kEventJoystickAxisMotion, 2, 32767));
  EXPECT_EQ(c.step, 6);
  // Axis 2 went from -32768 to 32767, the whole range. The flag is what makes the mapping name the
  // plain axis.
  EXPECT_TRUE(c.captured[5].full);
  // After six answers the capture asks for step 6, the same index that the mapping writes as x.
  EXPECT_EQ(c.asking(), "West button (X, Square)");
}

TEST(pad_setup, TheWizardEndsWithItsMessages) {
  launchertest::AppTree tree("pad-setup-end");
  auto app = tree.make();
  testsupport::VirtualPads pads;
  ASSERT_TRUE(pads.ok()) << SDL_GetError();
  sdl::VirtualJoystickDesc desc;
  desc.buttons = 12;
  desc.axes = 2;
  desc.hats = 1;
  desc.vendor = 0x4321;
  desc.product = 0x8765;
  desc.name = "Wizard pad";
  const sdl::JoystickId id = pads.add(desc);
  ASSERT_GT(id, 0);
  // The test holds its own handle until the end, so the joystick stays open from one wizard run to
  // the next.
  sdl::Joystick* held = sdl::OpenJoystick(id);
  uint64_t now = 1000;
  // The app's time comes from now, so the test can let a step run out without waiting.
  app->ticks = [&] { return now; };

  sdl::Event escape;
  escape.type = sdl::kEventKeyDown;
  escape.key.scancode = SDL_SCANCODE_ESCAPE;
  app->begin_pad_setup(id);
  ASSERT_TRUE(app->controls.pad_setup_active);
  EXPECT_TRUE(app->pad_setup_event(escape));
  EXPECT_EQ(app->controls.pad_setup_message, "Cancelled: nothing changed.");
  EXPECT_TRUE(app->controls.hold_navigation);

  app->begin_pad_setup(id);
  for (int s = 0; s < recomp::kPadElements; ++s) {
    // The flag must be set again before each frame: a frame that finds it unset cancels the
    // wizard, as the next part shows. The jump of 10000 then lets one step time out per pass,
    // until all have passed unanswered.
    app->controls.pad_setup_shown = true;
    now += 10000;
    app->pad_test_frame();
  }
  EXPECT_FALSE(app->controls.pad_setup_active);
  EXPECT_EQ(app->controls.pad_setup_message, "Nothing was pressed, so nothing changed.");

  app->begin_pad_setup(id);
  // The first frame after the start is let off, since the page has had no chance to draw the
  // wizard yet. The second one cancels.
  app->pad_test_frame();  // the frame of the start
  EXPECT_TRUE(app->controls.pad_setup_active);
  app->pad_test_frame();  // the page did not draw the wizard
  EXPECT_EQ(app->controls.pad_setup_message, "Cancelled: nothing changed.");

  sdl::Event space;
  space.type = sdl::kEventKeyDown;
  space.key.scancode = SDL_SCANCODE_SPACE;
  app->begin_pad_setup(id);
  sdl::Event press = joy(sdl::kEventJoystickButtonDown, 0, 0);
  // joy() writes joystick 5, and an event from another pad would be ignored. One press is enough
  // for a mapping; Space then skips the remaining steps until the wizard ends.
  press.gamepad.which = id;
  EXPECT_TRUE(app->pad_setup_event(press));
  while (app->controls.pad_setup_active) app->pad_setup_event(space);
  EXPECT_EQ(app->controls.pad_setup_message, "Saved: every game uses this layout from now on.");
  EXPECT_TRUE(app->has_saved_pad_mapping(id));
  // The new mapping is in force at once, without attaching the joystick again.
  EXPECT_TRUE(sdl::IsGamepad(id));

  app->reset_pad_setup(id);
  EXPECT_EQ(app->controls.pad_setup_message, "Back to the default layout.");
  EXPECT_FALSE(app->has_saved_pad_mapping(id));

  // A folder in the file's place: the mapping is used but cannot be saved.
  std::filesystem::remove(tree.home() / launcher::kMappingFile);
  // The file saved earlier has to go first, because create_directories cannot make a folder where
  // a file stands.
  std::filesystem::create_directories(tree.home() / launcher::kMappingFile / "x");
  app->begin_pad_setup(id);
  EXPECT_TRUE(app->pad_setup_event(press));
  while (app->controls.pad_setup_active) app->pad_setup_event(space);
  EXPECT_EQ(app->controls.pad_setup_message, "In use now, but it could not be saved.");

  sdl::CloseJoystick(held);
}

}  // namespace
