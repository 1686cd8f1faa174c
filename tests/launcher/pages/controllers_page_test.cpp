// The controllers page's names of gamepad inputs, its page without gamepads, and a captured key.
#include "launcher/pages/controllers_page.h"

#include <gtest/gtest.h>

#include "launcher/pages/bindings.h"
#include "tests/launcher/app/app_fixture.h"
#include "tests/support/launcher_harness.h"
#include "tests/support/virtual_pads.h"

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
  // The state keys nobody bound still work in the game's window: their chips name the window's keys.
  for (const char* key : {"F5", "F9", "F6", "F7"}) EXPECT_NE(harness.item(key), nullptr) << key;
  if (const char* shots = std::getenv("KESTRUNE_SHOTS")) harness.save_png(std::string(shots) + "/controllers-none.png");
  app->controls.bind_waiting = 5;
  app->controls.bind_waiting_pad = false;
  sdl::Event key;
  key.type = sdl::kEventKeyDown;
  key.key.scancode = SDL_SCANCODE_K;
  EXPECT_TRUE(app->capture(key));
  EXPECT_EQ(app->controls.bind_waiting, -1);
  EXPECT_EQ(app->controls.shared_bindings.keys[0][5], SDL_SCANCODE_K);
  EXPECT_NE(launchertest::read_text(app->settings.slots[0]->settings.path()).find("a=K"), std::string::npos);
  // A gamepad button while a key waits ends the wait and binds nothing.
  app->controls.bind_waiting = 6;
  sdl::Event button;
  button.type = sdl::kEventGamepadButtonDown;
  button.gamepad.button = 0;
  EXPECT_TRUE(app->capture(button));
  EXPECT_EQ(app->controls.bind_waiting, -1);
  EXPECT_EQ(app->controls.shared_bindings.keys[0][6], SDL_SCANCODE_X);
}

}  // namespace

namespace {

bool drawn(const testsupport::LauncherHarness& harness, const std::string& text) {
  for (const ui::DrawnItem& item : harness.items()) {
    if (item.label.find(text) != std::string::npos) return true;
  }
  return false;
}

// The two layout buttons beside the player buttons are drawn as the same pills, not as bare text:
// inside each, left of its label, the pill's fill shows where the page's background would.
TEST(controllers_page, LayoutButtonsAreFilledPills) {
  testsupport::LauncherHarness harness(900, 2400);
  ASSERT_TRUE(harness.ok());
  launchertest::AppTree tree("controllers-pills");
  auto app = tree.make();
  harness.frame([&] { app->controllers_page(860); });
  harness.frame([&] { app->controllers_page(860); });
  const std::vector<uint32_t> all = harness.pixels();
  ASSERT_FALSE(all.empty());
  const uint32_t background = harness.pixel(all, 2, 2);
  for (const char* label : {"Back to the usual layout", "Clear keyboard"}) {
    const ui::DrawnItem* item = harness.item(label);
    ASSERT_NE(item, nullptr) << label;
    EXPECT_NE(harness.pixel(all, int(item->x + item->h * 0.5f), int(item->y + item->h * 0.5f)), background) << label;
  }
}

TEST(controllers_page, PlayersOfTwoPadsOfOneModelAndAThirdAutomatic) {
  testsupport::LauncherHarness harness(900, 3000);
  ASSERT_TRUE(harness.ok());
  testsupport::VirtualPads pads;
  ASSERT_TRUE(pads.ok()) << SDL_GetError();
  const sdl::JoystickId first = pads.add(0x2222, "Twin");
  const sdl::JoystickId second = pads.add(0x2222, "Twin");
  pads.add(0x3333, "Third");
  ASSERT_GT(first, 0);
  launchertest::AppTree tree("controllers-players");
  const std::string guid = sdl::JoystickGuidText(first);
  EXPECT_EQ(launcher::pad_key(first), guid);
  EXPECT_EQ(launcher::pad_key(second), guid + "-2");
  launchertest::write_text(tree.home() / "settings.ini", "[controllers]\n" + guid + "=1\n" + guid + "-2=1\n");
  auto app = tree.make();
  harness.frame([&] { app->controllers_page(860); });
  EXPECT_TRUE(drawn(harness, "Controller 1  ·  Player 1"));
  EXPECT_TRUE(drawn(harness, "Controller 2  ·  Player 2"));
  EXPECT_TRUE(drawn(harness, "Controller 3  ·  plays nothing"));
  EXPECT_TRUE(drawn(harness, "TEST"));
  // Not used: the pad plays nothing and the automatic pad after it moves up.
  app->choose_pad_player(guid, recomp::kSlotNoPlayer);
  harness.frame([&] { app->controllers_page(860); });
  EXPECT_TRUE(drawn(harness, "Controller 1  ·  plays nothing"));
  EXPECT_TRUE(drawn(harness, "Controller 2  ·  Player 1"));
  EXPECT_TRUE(drawn(harness, "Controller 3  ·  Player 2"));
  if (const char* shots = std::getenv("KESTRUNE_SHOTS")) harness.save_png(std::string(shots) + "/controllers-pads.png");
}

}  // namespace
