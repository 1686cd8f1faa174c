// The launcher's bindings in a game's settings file: a fresh file, binding with swaps and clears,
// and the players of the gamepads.
#include "launcher/pages/bindings.h"

#include <gtest/gtest.h>

#include "tests/launcher/app/app_fixture.h"

namespace {

std::string section(const std::string& name, const std::vector<std::pair<const char*, const char*>>& rows) {
  std::string text = "[" + name + "]\n";
  for (const auto& [key, value] : rows) text += std::string(key) + "=" + value + "\n";
  return text;
}

TEST(bindings, AFreshSettingsFileHoldsTheFourSectionsInOrder) {
  launchertest::AppTree tree("bindings-fresh");
  auto app = tree.make();
  app->save_bindings();
  const std::string text = launchertest::read_text(app->settings.slots[0]->settings.path());
  const char* actions[] = {"state_save", "state_load", "state_slot_prev", "state_slot_next", "quit",
                           "bc", "ab", "ac", "abc"};
  std::vector<std::pair<const char*, const char*>> keys1 = {
      {"up", "Up"}, {"down", "Down"}, {"left", "Left"}, {"right", "Right"}, {"start", "Return"}, {"a", "Z"},
      {"b", "X"},   {"c", "C"},       {"x", "A"},       {"y", "S"},         {"z", "D"},          {"l", "Q"},
      {"r", "E"}};
  std::vector<std::pair<const char*, const char*>> pads = {
      {"up", "dpup"}, {"down", "dpdown"}, {"left", "dpleft"}, {"right", "dpright"}, {"start", "start"},
      {"a", "x"},     {"b", "a"},         {"c", "b"},         {"x", "leftshoulder"}, {"y", "y"},
      {"z", "rightshoulder"}, {"l", "lefttrigger"}, {"r", "righttrigger"}};
  std::vector<std::pair<const char*, const char*>> keys2;
  for (const auto& row : keys1) keys2.push_back({row.first, "none"});
  for (const char* a : actions) {
    keys1.push_back({a, "none"});
    pads.push_back({a, "none"});
    keys2.push_back({a, "none"});
  }
  const std::string golden =
      section("keyboard1", keys1) + "\n" + section("gamepad1", pads) + "\n" + section("keyboard2", keys2) + "\n" +
      section("gamepad2", pads);
  // The file holds the preset the launcher chose first; the bindings follow it.
  EXPECT_NE(text.find(golden), std::string::npos) << text;
}

TEST(bindings, KeysSwapWithinAPlayerAndMoveAcrossPlayers) {
  launchertest::AppTree tree("bindings-swap");
  auto app = tree.make();
  const int a = 5, b = 6, c = 7;
  // Z (player 1's "a") to player 1's "b": "a" takes X.
  app->bind(0, false, b, SDL_SCANCODE_Z, {});
  EXPECT_EQ(app->controls.shared_bindings.keys[0][b], SDL_SCANCODE_Z);
  EXPECT_EQ(app->controls.shared_bindings.keys[0][a], SDL_SCANCODE_X);
  // X to player 2's "b": player 1's "a" loses it.
  app->bind(1, false, b, SDL_SCANCODE_X, {});
  EXPECT_EQ(app->controls.shared_bindings.keys[0][a], 0);
  // The south button to player 1's "a" swaps with "b"; player 2 keeps its own.
  app->bind(0, true, a, SDL_SCANCODE_UNKNOWN, {recomp::sdl::kGamepadButtonSouth, -1});
  EXPECT_EQ(app->controls.shared_bindings.pads[0][a].button, recomp::sdl::kGamepadButtonSouth);
  EXPECT_EQ(app->controls.shared_bindings.pads[0][b].button, recomp::sdl::kGamepadButtonWest);
  EXPECT_EQ(app->controls.shared_bindings.pads[1][b].button, recomp::sdl::kGamepadButtonSouth);
  app->bind(0, true, c, SDL_SCANCODE_UNKNOWN, {});
  EXPECT_EQ(app->controls.shared_bindings.pads[0][c], recomp::PadInput{});
  // Each change is in the file at once, and a new App reads it back.
  auto again = tree.make();
  EXPECT_EQ(again->controls.shared_bindings, app->controls.shared_bindings);
}

TEST(bindings, ControllerSlotsReadAndChosen) {
  launchertest::AppTree tree("bindings-slots");
  launchertest::write_text(tree.home() / "settings.ini",
                           "[controllers]\nauto=auto\nzero=0\nseven=7\nx=x\nnone=none\ntwo=2\n");
  auto app = tree.make();
  // Automatic: no entry (a player number out of range is skipped with a warning) or -1.
  for (const char* key : {"auto", "zero", "seven", "x"}) {
    auto found = app->controls.pad_players.find(key);
    EXPECT_TRUE(found == app->controls.pad_players.end() || found->second == -1) << key;
  }
  EXPECT_EQ(app->controls.pad_players["none"], -2);
  EXPECT_EQ(app->controls.pad_players["two"], 1);
  app->choose_pad_player("guid-2", 1);
  EXPECT_EQ(app->controls.pad_players["two"], -1);
  const std::string text = launchertest::read_text(tree.home() / "settings.ini");
  EXPECT_NE(text.find("guid-2=2"), std::string::npos) << text;
  EXPECT_NE(text.find("two=auto"), std::string::npos) << text;
}

}  // namespace

#include "tests/launcher/app/library_fixture.h"
#include "tests/support/launcher_harness.h"

namespace {

TEST(bindings, AGameOfTheLibraryGetsALayoutOfItsOwn) {
  testsupport::LauncherHarness harness(900, 2400);
  ASSERT_TRUE(harness.ok());
  launchertest::LibraryTree tree("bindings-own");
  launcher::Library library;
  auto app = tree.make_library({{"one"}, {"two"}}, "", &library);
  // The first game's "a" moves to K in the shared layout, then the game takes a layout of its own.
  app->bind(0, false, 5, SDL_SCANCODE_K, {});
  app->set_own_layout(0, true);
  EXPECT_TRUE(app->own_layout(0));
  EXPECT_EQ(app->controls.game_bindings[0].keys[0][5], SDL_SCANCODE_K);
  app->controls.layout_game = 0;
  app->bind(0, false, 5, SDL_SCANCODE_J, {});
  EXPECT_EQ(app->controls.shared_bindings.keys[0][5], SDL_SCANCODE_K);
  EXPECT_NE(launchertest::read_text(app->settings.slots[0]->settings.path()).find("a=J"), std::string::npos);
  EXPECT_NE(launchertest::read_text(app->settings.slots[1]->settings.path()).find("a=K"), std::string::npos);
  harness.frame([&] { app->controllers_page(860); });
  EXPECT_NE(harness.item("Layout for"), nullptr);
  EXPECT_NE(harness.item("Its own layout"), nullptr);
  // Taken away: the game's file holds the shared layout again.
  app->set_own_layout(0, false);
  EXPECT_NE(launchertest::read_text(app->settings.slots[0]->settings.path()).find("a=K"), std::string::npos);
}

}  // namespace
