// The language and start-up cards: what each choice writes to launcher.ini, the one-game layout's
// game to start, and the power buttons that arm on a first press, disarm once the player leaves
// them and reach the power tool only on a second press.
#include <gtest/gtest.h>

#include <cstdlib>
#include <optional>
#include <string>

#include "launcher/app/host_services.h"
#include "launcher/pages/settings_cards.h"
#include "launcher/ui/widgets.h"
#include "shared/i18n/i18n.h"
#include "tests/launcher/app/app_fixture.h"
#include "tests/launcher/app/power_stand_in.h"
#include "tests/launcher/pages/card_probe.h"
#include "tests/launcher/ui/widget_input.h"
#include "tests/support/launcher_harness.h"

namespace {

namespace fs = std::filesystem;
constexpr float kX = 10, kWidth = 600;

class settings_cards : public ::testing::Test {
 protected:
  // A login manager that only leaves a mark, so a press that reached it shows.
  settings_cards() : tree("settings-cards", false), harness(800, 700), input(harness), tool(tree.scratch.dir()) {
    tree.games({"one"});
    app = tree.make();
    app->runs.interactive = true;
  }

  std::string tool_calls() const { return tool.calls(); }

  std::function<void()> startup(const std::function<void()>& after = nullptr) {
    return [this, after] {
      ImGui::SetCursorScreenPos(ImVec2(kX, 10));
      launcher::startup_card(*app, state, kWidth);
      if (after) after();
    };
  }

  // Clicks what the last frame drew (a frame without the pointer would disarm a power button).
  void click_item(const std::string& label, const std::function<void()>& body) {
    if (!harness.item(label)) input.hover(pointer.x, pointer.y, body);
    const ui::DrawnItem* item = harness.item(label);
    ASSERT_TRUE(item) << label;
    pointer = ImVec2(item->x + item->w / 2, item->y + item->h / 2);
    input.click(pointer.x, pointer.y, body);
  }

  launchertest::AppTree tree;
  testsupport::LauncherHarness harness;
  widgettest::Input input;
  std::unique_ptr<launcher::App> app;
  launcher::StartupState state;
  launchertest::PowerStandIn tool;
  ImVec2 pointer{-100, -100};
};

// Opens the one dropdown of body by the keyboard and moves steps rows from the chosen one.
void choose(testsupport::LauncherHarness& harness, widgettest::Input& input, const std::function<void()>& body,
            int steps) {
  ui::focus_next_item();
  harness.frame(body);
  input.tap(SDL_SCANCODE_SPACE, SDLK_SPACE, body);
  for (int i = 0; i < 3; ++i) harness.frame(body);
  for (int i = 0; i < steps; ++i) input.tap(SDL_SCANCODE_DOWN, SDLK_DOWN, body);
  for (int i = 0; i < -steps; ++i) input.tap(SDL_SCANCODE_UP, SDLK_UP, body);
  input.tap(SDL_SCANCODE_SPACE, SDLK_SPACE, body);
  harness.frame(body);
}

TEST_F(settings_cards, TheLanguageCardWritesEachChoice) {
  ASSERT_TRUE(harness.ok());
  // Each choice exports the language for the games; the variable is put back afterwards.
  const char* exported = std::getenv("RECOMP_LANGUAGE");
  const std::optional<std::string> old_language = exported ? std::optional<std::string>(exported) : std::nullopt;
  auto body = [&] {
    ImGui::SetCursorScreenPos(ImVec2(kX, 10));
    launcher::language_card(*app, kWidth);
  };
  harness.frame(body);
  ASSERT_TRUE(harness.item("The system's"));
  const char* values[] = {"en", "pt-BR", "es"};
  for (const char* value : values) {
    choose(harness, input, body, 1);
    EXPECT_EQ(app->settings.ini.get("launcher", "language"), value);
    EXPECT_NE(tree.launcher_ini().find(std::string("language=") + value), std::string::npos);
  }
  choose(harness, input, body, -3);
  EXPECT_EQ(app->settings.ini.get("launcher", "language"), "");
  EXPECT_TRUE(tree.launcher_ini().find("language=\n") != std::string::npos ||
              tree.launcher_ini().find("language=") != std::string::npos);
  recomp::i18n::SetLanguage("en");
  old_language ? ::setenv("RECOMP_LANGUAGE", old_language->c_str(), 1) : ::unsetenv("RECOMP_LANGUAGE");
}

TEST_F(settings_cards, TheOneGameLayoutOffersNoneAndPlay) {
  harness.frame(startup());
  ASSERT_TRUE(harness.item("Start the game"));
  ASSERT_TRUE(harness.item("None"));
  // Picking through the list shows its two rows.
  const ui::DrawnItem* field = harness.item("None");
  input.click(field->x + field->w / 2, field->y + field->h / 2, startup());
  harness.frame(startup());
  int rows = 0;
  for (const ui::DrawnItem& item : harness.items()) {
    if (item.type == ui::DrawnItem::Type::row) {
      EXPECT_TRUE(item.label == "None" || item.label == "Play") << item.label;
      ++rows;
    }
  }
  EXPECT_EQ(rows, 2);
  const ui::DrawnItem* play = nullptr;
  for (const ui::DrawnItem& item : harness.items()) {
    if (item.type == ui::DrawnItem::Type::row && item.label == "Play") play = &item;
  }
  ASSERT_TRUE(play);
  ui::DrawnItem at = *play;
  // The list is a popup window of its own: the pointer goes to it.
  harness.frame(startup());
  ImGuiWindow* popup = GImGui->OpenPopupStack.empty() ? nullptr : GImGui->OpenPopupStack.back().Window;
  ASSERT_TRUE(popup);
  input.click(at.x + at.w / 2, at.y + at.h / 2, startup(), widgettest::Input::top_popup);
  harness.frame(startup());
  EXPECT_EQ(app->settings.ini.get("launcher", "start_game"), "1");
  EXPECT_TRUE(harness.item("Play"));
}

TEST_F(settings_cards, PowerButtonsArmDisarmAndNeedASecondPress) {
  // Off: no row "The computer". The switch turns it on and writes power_menu.
  harness.frame(startup());
  EXPECT_FALSE(cardtest::drew(harness, "The computer"));
  ImVec2 power = cardtest::switch_of(harness, "Restart and shut down", kX, kWidth);
  input.click(power.x, power.y, startup());
  EXPECT_EQ(app->settings.ini.get("launcher", "power_menu"), "1");
  harness.frame(startup());
  ASSERT_TRUE(cardtest::drew(harness, "Quits the launcher too."));

  // First press arms; the pointer still on it keeps it armed with the note changed.
  click_item("Restart", startup());
  EXPECT_EQ(state.power_armed, 1);
  const ui::DrawnItem restart = *harness.item("Restart");
  input.hover(restart.x + restart.w / 2, restart.y + restart.h / 2, startup());
  EXPECT_TRUE(harness.item("Press again: restart"));
  EXPECT_TRUE(cardtest::drew(harness, "Press again to go on, or anything else to stay."));
  EXPECT_EQ(state.power_armed, 1);
  // The pointer elsewhere, no focus on it: the next frame disarms.
  input.hover(700, 650, startup());
  input.hover(700, 650, startup());
  EXPECT_EQ(state.power_armed, 0);
  EXPECT_TRUE(harness.item("Restart"));
  EXPECT_TRUE(cardtest::drew(harness, "Quits the launcher too."));
  EXPECT_EQ(tool_calls(), "") << "a single press never reaches the power tool";

  // Shut down arms instead; a second press while not interactive disarms without calling.
  click_item("Shut down", startup());
  EXPECT_EQ(state.power_armed, 2);
  app->runs.interactive = false;
  click_item("Press again: shut down", startup());
  EXPECT_EQ(state.power_armed, 0);
  EXPECT_EQ(tool_calls(), "");

  // Interactive: the second press calls the tool once.
  app->runs.interactive = true;
  click_item("Restart", startup());
  click_item("Press again: restart", startup());
  EXPECT_EQ(state.power_armed, 0);
  EXPECT_NE(tool_calls(), "");

  // Turning the menu off while armed disarms and hides the row.
  click_item("Shut down", startup());
  EXPECT_EQ(state.power_armed, 2);
  harness.frame(startup());
  power = cardtest::switch_of(harness, "Restart and shut down", kX, kWidth);
  input.click(power.x, power.y, startup());
  harness.frame(startup());
  EXPECT_EQ(state.power_armed, 0);
  EXPECT_EQ(app->settings.ini.get("launcher", "power_menu"), "0");
  EXPECT_FALSE(cardtest::drew(harness, "The computer"));
}

TEST_F(settings_cards, FullScreenSwitchWritesOneAndZero) {
  harness.frame(startup());
  ImVec2 full = cardtest::switch_of(harness, "Launcher full screen", kX, kWidth);
  input.click(full.x, full.y, startup());
  EXPECT_EQ(app->settings.ini.get("launcher", "fullscreen"), "1");
  input.click(full.x, full.y, startup());
  EXPECT_EQ(app->settings.ini.get("launcher", "fullscreen"), "0");
}

}  // namespace
