// The SAVED SCENES and REPLAYS cards over the test library: their empty rows, six rows and Show
// all, the picture's fit, the scene's line, and a match exported by the stand-in game program with
// its progress read from the game's log.
#include <gtest/gtest.h>

#include <filesystem>
#include <thread>

#include "launcher/pages/saved_cards.h"
#include "launcher/pages/tools_page.h"
#include "tests/launcher/app/fake_game.h"
#include "tests/launcher/fake_library.h"
#include "tests/launcher/ui/widget_input.h"
#include "tests/support/launcher_harness.h"
#include "tests/support/scoped_variable.h"

namespace fs = std::filesystem;
using launchertest::FakeLibrary;
using launchertest::read_text;
using launchertest::write_text;

namespace {

// Counts the labels of the last drawn frame that match exactly, so "Exporting" is not counted as
// "Export".
size_t count_of(const testsupport::LauncherHarness& harness, const std::string& label) {
  size_t n = 0;
  for (const ui::DrawnItem& item : harness.items()) n += item.label == label;
  return n;
}

class saved_cards : public ::testing::Test {
 protected:
  saved_cards() : fake("saved-cards"), harness(900, 1800) {}

  // The body reads app when the frame is drawn, so a test must fill app before it draws.
  std::function<void()> scenes_body() {
    return [this] { app->scenes_card(ui::px(860)); };
  }
  std::function<void()> replays_body() {
    // Runs saved_step before the card in each frame, so a frame drawn after the game has ended can
    // also take in that end.
    return [this] {
      app->saved_step();
      app->replays_card(ui::px(860));
    };
  }

  // Does a whole look for saved things at once: start the job, wait for it, then let saved_step
  // take over its result. Without the wait, the lists could still be unfilled when a test reads
  // them.
  void look() {
    app->saved_look();
    app->keepsakes.look_job.wait();
    app->saved_step();
  }

  FakeLibrary fake;
  testsupport::LauncherHarness harness;
  std::unique_ptr<launcher::App> app;
};

}  // namespace

TEST(saved_cards_parts, ExportProgressFromTheLogsLastLine) {
  struct Case {
    const char* log;
    bool read;
    int percent;
  };
  // The last export line counts, even with other lines after it: 150/200 gives 75. A finished
  // count stays at 99. A missing space, a total of 0 or a word for a number is no reading. In the
  // last case the count times 100 does not fit in 32 bits; wrapped, it would give 0 instead of 99.
  const Case cases[] = {
      {"start\nexport: 50/200\n", true, 25},
      {"export: 200/200\n", true, 99},
      {"export: 10/200\nmore\nexport: 150/200\nend\n", true, 75},
      {"export:50/200\n", false, 7},
      {"export: 5/0\n", false, 7},
      {"export: x/200\n", false, 7},
      {"nothing here", false, 7},
      {"export: 4294967295/4294967295\n", true, 99},
  };
  for (const Case& c : cases) {
    // Starting at 7 shows that a failed reading leaves the caller's number alone.
    int percent = 7;
    EXPECT_EQ(launcher::export_progress(c.log, percent), c.read) << c.log;
    EXPECT_EQ(percent, c.percent) << c.log;
  }
}

TEST(saved_cards_parts, PicturesFitTheBoxAndScenesSayWhatTheyAre) {
  // A 640x224 picture is shown at 12:7, not at its own 20:7. The kept share of the width is (12/7)
  // / (20/7) = 0.6, so uv runs from 0.2 to 0.8: the middle 384 pixels, spread over the box's full
  // 80.
  const launcher::PictureFit wide = launcher::fit_picture(640, 224, 80, 60);
  EXPECT_NEAR(wide.uv0.x, (1 - (12.0 / 7.0) / (640.0 / 224.0)) / 2, 1e-5);
  EXPECT_NEAR(wide.uv1.x, 1 - wide.uv0.x, 1e-6);
  EXPECT_FLOAT_EQ(wide.max.x, 80);
  // A tall picture is not cropped. At the box's height of 60, its width is 60 * 224 / 320 = 42,
  // and (80 - 42) / 2 = 19 is left free on each side.
  const launcher::PictureFit tall = launcher::fit_picture(224, 320, 80, 60);
  EXPECT_FLOAT_EQ(tall.max.x - tall.min.x, 42);
  EXPECT_FLOAT_EQ(tall.min.x, 19);
  EXPECT_FLOAT_EQ(tall.uv0.x, 0);
  // 320x240 has the box's own 4:3 shape, so there is neither a crop nor a margin.
  const launcher::PictureFit fill = launcher::fit_picture(320, 240, 80, 60);
  EXPECT_FLOAT_EQ(fill.min.x, 0);
  EXPECT_FLOAT_EQ(fill.max.x, 80);
  EXPECT_FLOAT_EQ(fill.uv1.x, 1);

  // The first number picks the wording: 1 a clip with its length, 2 a whole stage, 0 a plain
  // scene. An empty stage name drops the colon too. The comparisons stop at the prefix and leave
  // the rest of the line open.
  EXPECT_EQ(launcher::scene_line(1, "", 90.0 / 60.0, 0).substr(0, 17), "Clip, 1.5 seconds");
  EXPECT_EQ(launcher::scene_line(2, "Roof", 0, 0).substr(0, 18), "Whole stage: Roof ");
  EXPECT_EQ(launcher::scene_line(2, "", 0, 0).substr(0, 12), "Whole stage ");
  EXPECT_EQ(launcher::scene_line(0, "", 0, 0).substr(0, 6), "Scene ");
}

TEST_F(saved_cards, ScenesShowSixRowsThenAll) {
  ASSERT_TRUE(harness.ok());
  app = fake.make_app();
  harness.frame(scenes_body());
  ASSERT_TRUE(harness.item("Looking…"));
  EXPECT_FALSE(harness.item(fake.library.scenes_help));
  // Set by hand in place of a real look. Until it is true the card says "Looking…" and keeps back
  // the help, because an empty list does not yet mean that nothing is saved.
  app->keepsakes.looked = true;
  harness.frame(scenes_body());
  EXPECT_TRUE(harness.item("No scenes saved yet"));
  EXPECT_TRUE(harness.item(fake.library.scenes_help));

  // Seven is one more than the card shows at first, the least that brings up Show all. Rows are
  // counted by their Open buttons.
  for (int i = 0; i < 7; ++i) {
    launcher::App::SavedScene scene;
    scene.slot = 0;
    scene.saved.folder = fake.home() / ("scene-" + std::to_string(i));
    scene.saved.time = 1000 - i;
    app->keepsakes.scenes.push_back(scene);
  }
  harness.frame(scenes_body());
  EXPECT_EQ(count_of(harness, "Open"), 6u);
  ASSERT_TRUE(harness.item("6 of 7 shown"));
  const ui::DrawnItem* all = harness.item("Show all");
  ASSERT_TRUE(all);
  widgettest::Input input(harness);
  input.click(all->x + all->w / 2, all->y + all->h / 2, scenes_body());
  EXPECT_TRUE(app->keepsakes.show_all_scenes);
  // The click changed the state, and a fresh frame draws the card from it.
  harness.frame(scenes_body());
  EXPECT_EQ(count_of(harness, "Open"), 7u);
  EXPECT_TRUE(harness.item("7 of 7 shown"));
  EXPECT_TRUE(harness.item("Show fewer"));

  // Another game chosen on the page shows only its scenes.
  app->keepsakes.saved_game = "storm2";
  harness.frame(scenes_body());
  EXPECT_TRUE(harness.item("No scenes saved yet"));
}

TEST_F(saved_cards, AMatchIsExportedWithItsProgressThenShown) {
  ASSERT_TRUE(harness.ok());
  const fs::path storm = fake.game_folder("storm");
  const fs::path video = storm / "videos" / "match-1.mp4";
  fs::create_directories(video.parent_path());
  testsupport::ScopedVariable signal("FAKE_KESTRUNE_SIGNAL", nullptr);
  testsupport::ScopedVariable code("FAKE_KESTRUNE_EXIT", nullptr);
  testsupport::ScopedVariable log("FAKE_KESTRUNE_LOG", "export: 10/200\nexport: 50/200");
  testsupport::ScopedVariable write("FAKE_KESTRUNE_WRITE", (video.string() + "=a video").c_str());
  testsupport::ScopedVariable sleep("FAKE_KESTRUNE_SLEEP_MS", "1500");
  app = fake.make_app();
  uint64_t now = 100000;
  app->ticks = [&] { return now; };
  look();
  ASSERT_EQ(app->keepsakes.matches.size(), 4u);
  // The video's path follows from the replay's: saves/match-1.rep gives videos/match-1.mp4 in the
  // same game folder.
  EXPECT_EQ(app->replay_video(storm / "saves" / "match-1.rep"), video);

  harness.frame(replays_body());
  EXPECT_EQ(count_of(harness, "Watch"), 4u);
  EXPECT_EQ(count_of(harness, "Export"), 4u);
  // Narrowing the list to storm makes the Export button found next one of that game's.
  app->keepsakes.saved_game = "storm";
  harness.frame(replays_body());
  const ui::DrawnItem* button = harness.item("Export");
  ASSERT_TRUE(button);
  widgettest::Input input(harness);
  input.click(button->x + button->w / 2, button->y + button->h / 2, replays_body());
  const long storm_slot = FakeLibrary::index_of(*app, "storm");
  EXPECT_EQ(app->keepsakes.export_slot, storm_slot);
  EXPECT_EQ(app->keepsakes.match_slot, storm_slot);
  EXPECT_EQ(app->keepsakes.export_video, video);

  const fs::path game_log = storm / "logs" / "game.log";
  const launcher::GameProcess& game = app->settings.slots[storm_slot]->process;
  while (read_text(game_log).find("export: 50/200") == std::string::npos && game.running()) std::this_thread::yield();
  // The loop above also ends when the game stops, so this tells a written progress line from a
  // game that ended without one.
  ASSERT_NE(read_text(game_log).find("export: 50/200"), std::string::npos);
  // The app's clock stands still unless the test moves it, so it goes on by 500 before the frame
  // that must show the progress.
  now += 500;
  // Clearing the filter brings back the other games' matches, whose Export buttons are checked
  // below.
  app->keepsakes.saved_game.clear();
  // The game may end while the frame is drawn. The progress checks count only if it ran both
  // before and after the frame.
  const bool before = app->settings.slots[storm_slot]->process.running();
  harness.frame(replays_body());
  if (before && app->settings.slots[storm_slot]->process.running()) {
    EXPECT_TRUE(harness.item("25%"));
    ASSERT_TRUE(harness.item("Exporting"));
    EXPECT_FALSE(harness.item("Exporting")->enabled);
    // No other game may start an export meanwhile.
    EXPECT_EQ(count_of(harness, "Export"), 3u);
    for (const ui::DrawnItem& item : harness.items()) {
      if (item.label == "Export") {
        EXPECT_FALSE(item.enabled);
      }
    }
  }
  launchertest::wait_until_stopped(app->settings.slots[storm_slot]->process);
  harness.frame(replays_body());
  EXPECT_EQ(app->keepsakes.export_slot, -1);
  // The exported match now offers its video in place of Export, so the other three keep the count
  // at 3.
  EXPECT_TRUE(harness.item("Show video"));
  EXPECT_EQ(count_of(harness, "Export"), 3u);
  const std::string record = read_text(fake.scratch / "record.txt");
  // The record holds one argument per line. Searching for the four lines as one piece checks their
  // order and that nothing stands between them.
  EXPECT_NE(record.find("arg\t--replay\narg\t" + (storm / "saves" / "match-1.rep").string() + "\narg\t--export-video\narg\t" +
                        video.string() + "\n"),
            std::string::npos);
}

TEST_F(saved_cards, AGameNotSetUpOffersNoButtonsAndTheChooserNeedsTwoGames) {
  ASSERT_TRUE(harness.ok());
  app = fake.make_app();
  look();
  // rivals has no disc: its match says so and has no buttons.
  launcher::App::SavedReplay rivals;
  rivals.slot = static_cast<size_t>(FakeLibrary::index_of(*app, "rivals"));
  rivals.path = fake.game_folder("rivals") / "saves" / "r.rep";
  rivals.detail = "A rivals match";
  // The match itself can be watched, so the missing buttons below come from the game's missing
  // disc.
  rivals.watchable = true;
  app->keepsakes.matches.insert(app->keepsakes.matches.begin(), rivals);
  harness.frame(replays_body());
  EXPECT_TRUE(harness.item("A rivals match\nThis game isn't set up: choose its file first."));
  // Five matches are listed, but the count stays at 4 because the rivals row has no Watch button.
  EXPECT_EQ(count_of(harness, "Watch"), 4u);

  std::vector<std::string> names, ids;
  launcher::saved_game_entries(app->keepsakes, app->listing, app->settings, names, ids);
  // "All games" comes first. Rivals is last although its match was put at the front, so the
  // entries do not follow the order of the matches.
  EXPECT_EQ(names, (std::vector<std::string>{"All games", "Storm Fighters", "Storm Fighters 2", "Kestrune",
                                             "Blade Circuit", "Rivals"}));
  app->keepsakes.saved_game = "storm3";  // nothing saved: back to all games
  harness.frame([&] { app->saved_game_chooser(); });
  EXPECT_EQ(app->keepsakes.saved_game, "");
  EXPECT_FALSE(harness.items().empty());

  // Keeps the front element, which is the rivals match inserted above. With one game left there is
  // nothing to choose between: the chooser draws nothing and leaves the choice as it is.
  app->keepsakes.matches.resize(1);
  app->keepsakes.saved_game = "rivals";
  harness.frame([&] { app->saved_game_chooser(); });
  EXPECT_TRUE(harness.items().empty());
  EXPECT_EQ(app->keepsakes.saved_game, "rivals");
}
