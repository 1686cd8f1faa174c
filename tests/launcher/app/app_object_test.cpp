#include "launcher/app/app.h"

#include <gtest/gtest.h>

#include "shared/settings/feature_settings.h"
#include "tests/launcher/app/app_fixture.h"

namespace fs = std::filesystem;
using launchertest::AppTree;
using launchertest::read_text;

namespace {

// One feature with the enhanced flag and no choices, the other with two choices and no flag set,
// so comparing the whole list covers both shapes.
std::vector<recomp::FeatureInfo> two_features() {
  recomp::FeatureInfo a;
  a.key = "smooth";
  a.section = "Video";
  a.label = "Smooth";
  a.flags = recomp::kFeatureEnhanced;
  recomp::FeatureInfo b;
  b.key = "speed";
  b.section = "Game";
  b.label = "Speed";
  b.choices = {"Normal", "Fast"};
  return {a, b};
}

}  // namespace

TEST(features_load, MissingProgramLeavesAnErrorAndRunsNothing) {
  AppTree tree("app-no-program", false);
  tree.write_features(two_features());
  auto app = tree.make();
  const launcher::App::Slot& slot = *app->settings.slots[0];
  EXPECT_FALSE(slot.has_program());
  EXPECT_EQ(slot.feature_error, "The game program wasn't found next to the launcher.");
  EXPECT_TRUE(slot.features.empty());
  EXPECT_FALSE(fs::exists(tree.scratch / "record.txt"));
}

TEST(features_load, ListComesFromTheProgramOnceThenFromAFreshRun) {
  AppTree tree("app-features");
  tree.write_features(two_features(), "Some features need a restart.");
  auto app = tree.make();
  // A reference into the App, so the reload further down shows through the same variable.
  launcher::App::Slot& slot = *app->settings.slots[0];
  EXPECT_TRUE(slot.feature_error.empty());
  EXPECT_EQ(slot.features, two_features());
  EXPECT_EQ(slot.feature_note, "Some features need a restart.");
  EXPECT_FALSE(app->settings.list_waiting(0));
  // The first and the last match share a position only if the argument was not recorded twice, so
  // making the App did not ask the program for its list a second time.
  EXPECT_EQ(read_text(tree.scratch / "record.txt").find("arg\t--list-features"),
            read_text(tree.scratch / "record.txt").rfind("arg\t--list-features"));

  // The prefetched text is used once: a second load asks the program again.
  tree.write_features({two_features()[1]});
  app->load_features(0);
  ASSERT_EQ(slot.features.size(), 1u);
  EXPECT_EQ(slot.features[0].key, "speed");
}

TEST(app_object, MissingProgramIsReportedAndTheProgramCheckIsKeptTwoSeconds) {
  AppTree tree("app-program-cache", false);
  auto app = tree.make();
  const launcher::App::Slot& slot = *app->settings.slots[0];
  EXPECT_EQ(slot.feature_error, "The game program wasn't found next to the launcher.");
  EXPECT_EQ(slot.program(), tree.bin() / "kestrune");
  EXPECT_FALSE(slot.has_program());
  testsupport::PlaceFakeGame(tree.bin().string());
  // The manual clock starts at 100.0, when the program was first looked for. At 101.5 the answer
  // is 1.5 seconds old and still "missing", although the file is there by now; at 102.5 it is
  // older than two seconds and the folder is looked at again.
  tree.now = 101.5;
  EXPECT_FALSE(slot.has_program());
  tree.now = 102.5;
  EXPECT_TRUE(slot.has_program());
}

TEST(app_object, FirstPresetIsChosenOnceAndASecondConstructionChangesNothing) {
  AppTree tree("app-first-preset");
  tree.write_features(two_features());
  // The App is destroyed at once, so nothing of it is left to write while the files are read
  // below.
  tree.make().reset();
  const std::string launcher_ini = tree.launcher_ini();
  const std::string settings = read_text(tree.home() / "settings.ini");
  recomp::Ini ini(tree.home() / "launcher.ini");
  ini.load();
  // The one game has no identifier: its key takes the program's name, never a bare "preset_chosen.".
  EXPECT_EQ(ini.get("launcher", "preset_chosen.kestrune"), "1");
  EXPECT_FALSE(ini.has("launcher", "preset_chosen."));
  // No games were handed to the tree, so the App works with its one default game, whose settings
  // lie directly in the data home.
  recomp::Ini game(tree.home() / "settings.ini");
  game.load();
  EXPECT_EQ(recomp::Preset(game), "enhanced");

  // The texts saved above are compared whole, so even a rewritten or reordered line in either file
  // would count as a change.
  tree.make().reset();
  EXPECT_EQ(tree.launcher_ini(), launcher_ini);
  EXPECT_EQ(read_text(tree.home() / "settings.ini"), settings);
}

TEST(app_object, FirstPresetKeepsAPresetTheSettingsHold) {
  AppTree tree("app-kept-preset");
  tree.games({"one", "two"});
  // Only "one" holds a preset before the start. Both games end up marked as chosen, but "enhanced"
  // is written only for "two".
  launchertest::write_text(tree.home() / "one" / "settings.ini", "[features]\npreset = pure\n");
  tree.make().reset();
  recomp::Ini one(tree.home() / "one" / "settings.ini");
  one.load();
  EXPECT_EQ(one.get("features", "preset"), "pure");
  recomp::Ini two(tree.home() / "two" / "settings.ini");
  two.load();
  EXPECT_EQ(two.get("features", "preset"), "enhanced");
  recomp::Ini ini(tree.home() / "launcher.ini");
  ini.load();
  EXPECT_EQ(ini.get("launcher", "preset_chosen.one"), "1");
  EXPECT_EQ(ini.get("launcher", "preset_chosen.two"), "1");
}

TEST(app_object, AFailedSaveIsLogged) {
  AppTree tree("app-failed-save");
  // A file where the data home should be: nothing can be written below it.
  fs::remove_all(tree.home());
  launchertest::write_text(tree.home(), "");
  // The capture has to begin before make(), since the failed saves happen while the App is made or
  // destroyed.
  testing::internal::CaptureStderr();
  tree.make().reset();
  const std::string errors = testing::internal::GetCapturedStderr();
  for (const char* file : {"launcher.ini", "settings.ini"}) {
    EXPECT_NE(errors.find("launcher: could not save " + (tree.home() / file).string()), std::string::npos)
        << errors;
  }
}

TEST(app_object, DeletingTheAppWhileACheckBlocksReturnsOnceItSeesTheStopFlag) {
  AppTree tree("app-delete-while-checking");
  tree.gated = true;
  // This remembered path is what makes the new App start a check by itself, so the file must exist
  // before make().
  launchertest::write_text(tree.home() / "launcher.ini", "[game]\ndisc = /games/kestrune.cue\n");
  auto app = tree.make();
  tree.gate.wait_for(1, 0);  // the remembered file's check runs on a worker and waits
  EXPECT_TRUE(app->settings.slots[0]->checking.load());
  EXPECT_TRUE(app->busy());
  EXPECT_FALSE(app->ready_for_keys());
  // Nobody opens the gate here. The held check leaves only because it looks at the App's stop flag
  // every millisecond, so without that flag being set this call would not return.
  app.reset();
  // The check has counted itself as done by the time the App is gone, so destruction waited for
  // it.
  EXPECT_EQ(tree.gate.done(), 1);
}

TEST(app_object, ChecksOfTheRememberedFileEndAndTheAppIsReady) {
  AppTree tree("app-ready");
  tree.gated = true;
  launchertest::write_text(tree.home() / "launcher.ini", "[game]\ndisc = /games/kestrune.cue\n");
  auto app = tree.make();
  // The gate is still closed, so the check cannot have ended; a check in progress does not count
  // as running.
  EXPECT_FALSE(app->any_running());
  tree.gate.open();
  tree.gate.wait_for(0, 1);
  // The gate counts a check as done before the check returns to its worker. The slot's checking
  // flag falls later, so both waits are needed before the App's state is read.
  AppTree::settle(*app);
  EXPECT_FALSE(app->busy());
  EXPECT_TRUE(app->ready_for_keys());
  EXPECT_FALSE(app->navigation_paused());
  app->controls.hold_navigation = true;
  EXPECT_TRUE(app->navigation_paused());
  std::lock_guard<std::mutex> lock(app->files.result_mutex);
  EXPECT_EQ(app->settings.slots[0]->check.state, 0);
  EXPECT_EQ(app->settings.slots[0]->check.message, "checked /games/kestrune.cue");
  EXPECT_EQ(app->settings.slots[0]->file, "/games/kestrune.cue");
}

TEST(app_object, WorkersAreClampedAndTheUpdaterAndFeedAreMade) {
  AppTree tree("app-members");
  auto app = tree.make();
  EXPECT_GE(app->files.workers, 2);
  EXPECT_LE(app->files.workers, 8);
  // No remembered file means no check in progress, so no place is taken.
  EXPECT_EQ(app->files.free_places, app->files.workers);
  ASSERT_TRUE(app->update_feed().updater());
  ASSERT_TRUE(app->update_feed().messages());
  EXPECT_EQ(app->update_feed().messages()->feed_address(), "https://feed.invalid/feed.json");
  EXPECT_EQ(app->update_feed().updater()->status().state, launcher::Updater::State::idle);
  EXPECT_EQ(app->settings.slots.size(), 1u);
  EXPECT_EQ(app->listing.order, std::vector<size_t>{0});
  EXPECT_EQ(app->ui.page, 0);
}
