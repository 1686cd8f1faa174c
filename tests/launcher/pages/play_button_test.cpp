// The Play button and the notes under it: when it is disabled, its label while the game runs, the
// stopped note after a bad end until a good one, and a start error in the note's place.
#include "launcher/pages/play_cards.h"

#include <gtest/gtest.h>
#include <sys/stat.h>

#include <mutex>
#include <string>

#include "launcher/app/play_directly.h"
#include "launcher/ui/widgets.h"
#include "tests/launcher/app/app_fixture.h"
#include "tests/launcher/app/play_fixture.h"
#include "tests/launcher/ui/widget_input.h"
#include "tests/support/launcher_harness.h"

namespace {

constexpr float kX = 20, kWidth = 600;

class play_button : public ::testing::Test {
 protected:
  explicit play_button(bool with_program = true)
      : env(launchertest::quiet_game()), tree("play-button", with_program), harness(800, 500), input(harness) {
    tree.games({""});
    app = tree.make();
  }

  std::function<void()> body() {
    return [this] {
      ImGui::SetCursorScreenPos(ImVec2(kX, 20));
      enabled = app->play_button(0, kWidth);
    };
  }
  void draw() { harness.frame(body()); }
  const ui::DrawnItem* play() const {
    for (const ui::DrawnItem& i : harness.items()) {
      if (i.type == ui::DrawnItem::Type::button && (i.label == "Play" || i.label == "Playing…")) return &i;
    }
    return nullptr;
  }
  void choose_good_disc() {
    const std::string disc = (tree.scratch / "kestrune.chd").string();
    launchertest::write_text(disc, "");
    app->use_game_file(0, disc, false, nullptr);
  }
  // Starts a run by the button and lets the after-game steps see its end.
  void run_to_end() {
    draw();
    ASSERT_TRUE(play() && play()->enabled);
    const ui::DrawnItem at = *play();
    input.click(at.x + at.w / 2, at.y + at.h / 2, body());
    ASSERT_TRUE(app->settings.slots[0]->counted_running) << app->settings.slots[0]->message;
    launchertest::wait_until_stopped(*app->settings.slots[0]);
    app->stopped_games_step();
    draw();
  }

  launchertest::Variables env;
  launchertest::AppTree tree;
  testsupport::LauncherHarness harness;
  widgettest::Input input;
  std::unique_ptr<launcher::App> app;
  bool enabled = false;
};

class play_button_without_program : public play_button {
 protected:
  play_button_without_program() : play_button(false) {}
};

}  // namespace

TEST_F(play_button, DisabledForNoDiscARefusedDiscACheckAndARunningGame) {
  ASSERT_TRUE(harness.ok());
  draw();
  ASSERT_TRUE(play());
  EXPECT_FALSE(play()->enabled) << "no disc chosen";
  EXPECT_FALSE(enabled);
  if (const char* missing = app->settings.slots[0]->description->file_missing) {
    EXPECT_TRUE(harness.item(missing)) << "no disc chosen says so beside Play";
  }

  const std::string refused = (tree.scratch / "other.bad").string();
  launchertest::write_text(refused, "");
  app->use_game_file(0, refused, false, nullptr);
  draw();
  EXPECT_FALSE(play()->enabled) << "refused disc";
  // A disabled Play says why beside it: the check's reason for the refused disc.
  std::string reason;
  {
    std::lock_guard<std::mutex> lock(app->files.result_mutex);
    reason = app->files.file_message(0, app->settings.slots[0]->check);
  }
  ASSERT_FALSE(reason.empty());
  EXPECT_TRUE(harness.item(reason)) << reason;
  EXPECT_EQ(launcher::play_disabled_reason(app->files, 0), reason);

  choose_good_disc();
  draw();
  EXPECT_FALSE(harness.item(reason));
  EXPECT_EQ(launcher::play_disabled_reason(app->files, 0), "");
  EXPECT_TRUE(play()->enabled);
  EXPECT_TRUE(enabled);
  EXPECT_EQ(play()->w, 200);
  EXPECT_EQ(play()->h, 48);

  app->settings.slots[0]->checking = true;
  draw();
  EXPECT_FALSE(play()->enabled) << "check under way";
  app->settings.slots[0]->checking = false;

  // While the game runs the same button reads "Playing…" and is disabled.
  env.set("FAKE_KESTRUNE_SLEEP_MS", "300");
  app->play(0, {}, false);
  ASSERT_TRUE(app->settings.slots[0]->process.running());
  draw();
  ASSERT_TRUE(play());
  EXPECT_EQ(play()->label, "Playing…");
  EXPECT_FALSE(play()->enabled);
  launchertest::wait_until_stopped(*app->settings.slots[0]);
  app->stopped_games_step();
  draw();
  EXPECT_EQ(play()->label, "Play");
  EXPECT_TRUE(play()->enabled);
}

// Asked for by the description, a line above Play names the game's preset.
TEST_F(play_button, TheFeaturesLineNamesThePresetWhenTheDescriptionAsksForIt) {
  ASSERT_TRUE(harness.ok());
  auto features_lines = [&] {
    int n = 0;
    for (const ui::DrawnItem& i : harness.items()) n += i.label.rfind("Features: ", 0) == 0 ? 1 : 0;
    return n;
  };
  draw();
  EXPECT_EQ(features_lines(), 0) << "not asked for";
  tree.description.features_line = true;
  tree.description.hardware_phrase = "on the Nembra";
  const std::pair<const char*, const char*> cases[] = {{"pure", "Features: Pure (exactly as on the Nembra)"},
                                                       {"enhanced", "Features: Enhanced"},
                                                       {"custom", "Features: Custom"}};
  for (const auto& [preset, line] : cases) {
    app->settings.slots[0]->settings.set("features", "preset", preset);
    draw();
    EXPECT_TRUE(harness.item(line)) << preset;
    EXPECT_EQ(features_lines(), 1) << preset;
  }
}

TEST_F(play_button_without_program, SaysTheProgramIsMissing) {
  ASSERT_TRUE(harness.ok());
  choose_good_disc();
  draw();
  ASSERT_TRUE(play());
  EXPECT_FALSE(play()->enabled);
  EXPECT_TRUE(harness.item("The game program wasn't found next to the launcher."));
}

TEST_F(play_button, ABadEndLeavesTheStoppedNoteUntilAGoodOne) {
  ASSERT_TRUE(harness.ok());
  choose_good_disc();
  env.set("FAKE_KESTRUNE_EXIT", "3");
  run_to_end();
  EXPECT_TRUE(harness.item("The game stopped with code 3."));
  ASSERT_FALSE(app->settings.slots[0]->stopped_log.empty());
  EXPECT_TRUE(harness.item("To report it, open an issue on GitHub (Report below), say what you were doing, and attach "
                           "this run's log: " +
                           app->settings.slots[0]->stopped_log));
  EXPECT_TRUE(harness.item("Show the log"));
  EXPECT_TRUE(harness.item("Report on GitHub"));
  // Not interactive yet: the buttons open nothing (and leave the note as it is).
  const ui::DrawnItem show = *harness.item("Show the log");
  input.click(show.x + show.w / 2, show.y + show.h / 2, body());
  EXPECT_TRUE(harness.item("The game stopped with code 3."));

  // A run that ends with 0 takes the note away.
  env.set("FAKE_KESTRUNE_EXIT", "0");
  run_to_end();
  EXPECT_FALSE(harness.item("The game stopped with code 3."));
  EXPECT_FALSE(harness.item("Show the log"));

  // A killed game: the summary and what the crash means.
  env.set("FAKE_KESTRUNE_SIGNAL", "9");
  run_to_end();
  EXPECT_TRUE(harness.item("The game stopped with code -9."));
  EXPECT_TRUE(harness.item(launcher::exit_explanation(-9, "")));
}

TEST_F(play_button, AStartErrorTakesTheNotesPlace) {
  ASSERT_TRUE(harness.ok());
  choose_good_disc();
  env.set("FAKE_KESTRUNE_EXIT", "3");
  run_to_end();
  ASSERT_TRUE(harness.item("The game stopped with code 3."));
  // The program is there but cannot be run: the start fails with its reason.
  ::chmod((tree.bin() / "kestrune").c_str(), 0644);
  app->play(0, {}, false);
  ASSERT_FALSE(app->settings.slots[0]->counted_running);
  ASSERT_FALSE(app->settings.slots[0]->message.empty());
  draw();
  EXPECT_TRUE(harness.item(app->settings.slots[0]->message));
  EXPECT_FALSE(harness.item("The game stopped with code 3."));
}
