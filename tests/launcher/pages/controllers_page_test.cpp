// The controllers page's names of gamepad inputs, its page without gamepads, and a captured key.
#include "launcher/pages/controllers_page.h"

#include <gtest/gtest.h>

#include "tests/launcher/app/app_fixture.h"
#include "tests/support/launcher_harness.h"

namespace {
namespace sdl = recomp::sdl;

TEST(controllers_page, PadButtonNames) {
  struct Case {
    recomp::PadInput input;
    int type;
    const char* name;
  } cases[] = {
      {{-1, -1}, sdl::kGamepadTypePs4, "Not set"},
      {{0, -1}, sdl::kGamepadTypePs4, "Cross (bottom)"},
      {{1, -1}, sdl::kGamepadTypeXboxOne, "B (right)"},
      {{0, -1}, sdl::kGamepadTypeUnknown, "A / Cross (bottom)"},
      {{0, -1}, sdl::kGamepadTypeStandard, "A / Cross (bottom)"},
      {{-1, 4}, sdl::kGamepadTypeUnknown, "Left trigger"},
      {{sdl::kGamepadButtonBack, -1}, sdl::kGamepadTypePs4, "Back / Select"},
      {{sdl::kGamepadButtonMisc1, -1}, sdl::kGamepadTypeUnknown, "misc1"},
  };
  for (const Case& c : cases) EXPECT_EQ(launcher::pad_button_name(c.input, c.type), c.name);
}

TEST(controllers_page, NoControllersAndACapturedKeyIsSaved) {
  testsupport::LauncherHarness harness(900, 2400);
  ASSERT_TRUE(harness.ok());
  launchertest::AppTree tree("controllers-page");
  auto app = tree.make();
  harness.frame([&] { app->controllers_page(860); });
  EXPECT_NE(harness.item("No controllers connected"), nullptr);
  EXPECT_EQ(harness.item("TEST"), nullptr);
  app->bind_waiting = 5;
  app->bind_waiting_pad = false;
  sdl::Event key;
  key.type = sdl::kEventKeyDown;
  key.key.scancode = SDL_SCANCODE_K;
  EXPECT_TRUE(app->capture(key));
  EXPECT_EQ(app->bind_waiting, -1);
  EXPECT_EQ(app->shared_bindings.keys[0][5], SDL_SCANCODE_K);
  EXPECT_NE(launchertest::read_text(app->slots[0]->settings.path()).find("a=K"), std::string::npos);
  // A gamepad button while a key waits ends the wait and binds nothing.
  app->bind_waiting = 6;
  sdl::Event button;
  button.type = sdl::kEventGamepadButtonDown;
  button.gamepad.button = 0;
  EXPECT_TRUE(app->capture(button));
  EXPECT_EQ(app->bind_waiting, -1);
  EXPECT_EQ(app->shared_bindings.keys[0][6], SDL_SCANCODE_X);
}

}  // namespace
