// Starting a game from the launcher's window: the older logs moved aside, the refusals with their
// texts, a stale power request dropped before the start, and the start-up game.
#include <gtest/gtest.h>

#include <chrono>
#include <thread>

#include "launcher/app/app.h"
#include "launcher/app/frame.h"
#include "launcher/app/host_services.h"
#include "launcher/app/play.h"
#include "tests/launcher/app/library_fixture.h"
#include "tests/launcher/app/play_fixture.h"
#include "tests/launcher/update/release_fixture.h"
#include "tests/support/zip_fixture.h"

namespace fs = std::filesystem;
using launchertest::AppTree;
using launchertest::read_text;
using launchertest::Variables;
using launchertest::write_text;

namespace {

void wait_idle(const launcher::Updater& updater) {
  while (updater.busy()) std::this_thread::sleep_for(std::chrono::milliseconds(2));
}

// An updater that has installed a release and waits to start the new version.
std::unique_ptr<launcher::Updater> relaunching_updater(const fs::path& scratch) {
  const fs::path root = scratch / "app";
  const fs::path releases = scratch / "releases";
  const update_test::ListedFile program{"kestrune-launcher", "launcher 0.4.0", true};
  update_test::WriteFile(root / program.path, program.bytes);
  fs::create_directories(releases / "1.0.0");
  EXPECT_TRUE(MakeZip((releases / "1.0.0" / "kestrune.zip").string(),
                      R"([{"name": "kestrune/kestrune-launcher", "data": "launcher 0.4.0"}])"));
  const std::string archive = update_test::ReadFile(releases / "1.0.0" / "kestrune.zip");
  const std::string base = "file://" + releases.string();
  update_test::WriteFile(releases / "1.0.0" / "update-linux.txt",
                         update_test::ManifestText("1.0.0", {program}, "kestrune.zip", update_test::Digest(archive),
                                                   archive.size()));
  update_test::WriteFile(releases / "0.4.0" / "update-linux.txt", update_test::ManifestText("0.4.0", {program}));
  update_test::WriteFile(releases / "releases.json",
                         update_test::ReleasesJson({{"1.0.0", base + "/1.0.0/update-linux.txt"},
                                                    {"0.4.0", base + "/0.4.0/update-linux.txt"}}));
  const std::string list = base + "/releases.json";
  Variables releases_list(Variables::List{{"RECOMP_UPDATE_RELEASES", list.c_str()}});
  auto updater = std::make_unique<launcher::Updater>(root, "kestrune-launcher", "0.4.0", "owner/kestrune", nullptr);
  updater->check();
  wait_idle(*updater);
  EXPECT_EQ(updater->status().state, launcher::Updater::State::available) << updater->status().message;
  updater->install();
  wait_idle(*updater);
  EXPECT_EQ(updater->status().state, launcher::Updater::State::relaunching) << updater->status().message;
  return updater;
}

}  // namespace

TEST(play, StartRotatesTheLogsSavesTheSettingsAndDropsAStalePowerRequest) {
  AppTree tree("play-start");
  Variables env(launchertest::quiet_game());
  auto app = tree.make();
  launcher::App::Slot& slot = *app->settings.slots[0];
  const fs::path logs = slot.folder / "logs";
  write_text(logs / "game.log", "newest");
  write_text(logs / "game.1.log", "older");
  write_text(launcher::power_request_file(tree.home()), "restart");
  slot.settings.set("features", "speed", "1");  // not yet on disk
  slot.settings.set("shader", "own", "mine/second.slangp");
  slot.stopped_log = "old.log";
  slot.stopped_reason = "audio:old";

  app->play(0, {"--extra", "word"}, false);
  EXPECT_TRUE(slot.counted_running);
  EXPECT_TRUE(slot.message.empty()) << slot.message;
  // Both happen before the start, so the game never meets them.
  EXPECT_FALSE(fs::exists(launcher::power_request_file(tree.home())));
  EXPECT_TRUE(slot.stopped_log.empty());
  EXPECT_TRUE(slot.stopped_reason.empty());
  launchertest::wait_until_stopped(slot);

  EXPECT_EQ(read_text(logs / "game.1.log"), "newest");
  EXPECT_EQ(read_text(logs / "game.2.log"), "older");
  EXPECT_EQ(read_text(logs / "game.log"), "");  // the stand-in wrote nothing
  EXPECT_TRUE(fs::is_directory(slot.folder / "saves"));
  recomp::Ini disk(slot.settings.path());
  disk.load();
  EXPECT_EQ(disk.get("features", "speed"), "1");

  const auto runs = launchertest::game_runs(tree.scratch / "record.txt");
  ASSERT_EQ(runs.size(), 1u);
  EXPECT_EQ(launchertest::value_in(runs[0], "cwd\t"), slot.folder.string());
  std::vector<std::string> arguments;
  for (const std::string& line : runs[0]) {
    if (line.rfind("arg\t", 0) == 0) arguments.push_back(line.substr(4));
  }
  ASSERT_GE(arguments.size(), 8u);
  EXPECT_EQ(arguments[0], "--disc");
  EXPECT_EQ(std::vector<std::string>(arguments.end() - 2, arguments.end()), (std::vector<std::string>{"--extra", "word"}));
  EXPECT_EQ(launchertest::value_in(runs[0], "env\tRECOMP_POWER_FILE="), "");
  // The preset the player chose reaches the game, which draws it by that name.
  EXPECT_EQ(launchertest::value_in(runs[0], "env\tRECOMP_OWN_SHADER="), "mine/second.slangp");
  EXPECT_EQ(slot.online_kind, 0);
  EXPECT_FALSE(slot.power_armed);
}

TEST(play, RefusalsLeaveTheirTextAndStartNothing) {
  launchertest::LibraryTree tree("play-refusals");
  Variables env(launchertest::quiet_game());
  const launcher::Library library;
  auto app = tree.make_library({{"one", "First"}, {"two", "Second"}}, "", &library);
  // In place of the stand-in: a game that runs until the test lets it end.
  const fs::path gate = tree.scratch / "gate";
  write_text(tree.bin() / "kestrune", "#!/bin/sh\nwhile [ ! -e '" + gate.string() + "' ]; do sleep 0.01; done\n");
  fs::permissions(tree.bin() / "kestrune", fs::perms(0755));
  struct Release {
    fs::path gate;
    ~Release() { write_text(gate, ""); }
  } release{gate};
  launcher::App::Slot& first = *app->settings.slots[0];
  launcher::App::Slot& second = *app->settings.slots[1];

  // The second game hosts a match and runs until the test ends it.
  app->play(1, {"--host", "7846"}, false);
  ASSERT_TRUE(second.process.running());
  EXPECT_EQ(second.online_kind, 1);

  // Playing it again changes nothing, not even its text; the process itself refuses a second start.
  second.message = "kept";
  app->play(1, {}, false);
  EXPECT_EQ(second.message, "kept");
  std::string error;
  EXPECT_FALSE(second.process.start(second.program(), {}, second.folder, error, ""));
  EXPECT_EQ(error, "The game is already running.");

  app->play(0, {"--join", "1.2.3.4:7846"}, false);
  EXPECT_TRUE(first.message_flag);
  EXPECT_EQ(first.message,
            "Second is already hosting a match. A computer hosts one match at a time (a second one is never "
            "reached), so close it first. To play while you wait for someone, host one game with Arcade while "
            "waiting on.");
  second.online_kind = 2;
  app->play(0, {"--host", "7846"}, false);
  EXPECT_EQ(first.message, "Second is in an online match: close it first.");
  EXPECT_FALSE(first.process.running());

  // An update being installed: nothing starts, online or not.
  app->update_feed().replace_updater(relaunching_updater(tree.scratch.dir()));
  app->play(0, {}, false);
  EXPECT_EQ(first.message, "The update is being installed: the games start again after it.");
  EXPECT_FALSE(first.message_flag);
  EXPECT_FALSE(first.process.running());
  EXPECT_FALSE(first.counted_running);
  // The new version would not start: the installed files stay, and the games start on them.
  app->relaunch_failures = launcher::kRelaunchTries;
  app->play(0, {}, false);
  EXPECT_EQ(first.message, "");
  EXPECT_TRUE(first.counted_running);

  write_text(gate, "");
  launchertest::wait_until_stopped(second);
  launchertest::wait_until_stopped(first);
}

namespace {

// A one-game launcher whose game has a usable disc, with the settings text given.
std::unique_ptr<launcher::App> ready_app(AppTree& tree, const std::string& launcher_ini) {
  write_text(tree.home() / "launcher.ini", launcher_ini);
  auto app = tree.make();
  app->settings.slots[0]->file = "/discs/kestrune.cue";
  app->settings.slots[0]->check.state = 0;
  return app;
}

bool started_full_screen(const AppTree& tree) {
  const auto runs = launchertest::game_runs(tree.scratch / "record.txt");
  if (runs.size() != 1) return false;
  for (const std::string& line : runs[0]) {
    if (line == "arg\t--fullscreen") return true;
  }
  return false;
}

}  // namespace

TEST(play, StartUpGameStartsOnceInFullScreenWhenTheWindowIsReady) {
  AppTree tree("play-start-up");
  Variables env(launchertest::quiet_game());
  auto app = ready_app(tree, "[launcher]\nstart_game=1\n[update]\ncheck=0\n[video]\nfullscreen=0\n");
  app->start_game_step();  // not yet interactive
  EXPECT_FALSE(app->settings.slots[0]->counted_running);
  write_text(launcher::power_request_file(tree.home()), "shutdown");
  app->set_interactive();
  EXPECT_FALSE(fs::exists(launcher::power_request_file(tree.home())));
  EXPECT_TRUE(app->runs.pending_start);
  app->start_game_step();
  EXPECT_FALSE(app->runs.pending_start);
  ASSERT_TRUE(app->settings.slots[0]->counted_running);
  launchertest::wait_until_stopped(*app->settings.slots[0]);
  EXPECT_TRUE(started_full_screen(tree));
  // The update check and the feed stay off with check "0".
  EXPECT_EQ(app->update_feed().updater()->status().state, launcher::Updater::State::idle);
  EXPECT_FALSE(app->update_feed().feed_started());

  for (const char* value : {"0", "yes"}) {
    AppTree other(std::string("play-start-up-") + value);
    auto quiet = ready_app(other, std::string("[launcher]\nstart_game=") + value + "\n[update]\ncheck=0\n");
    quiet->set_interactive();
    quiet->start_game_step();
    EXPECT_FALSE(quiet->runs.pending_start) << value;
    EXPECT_FALSE(quiet->settings.slots[0]->counted_running) << value;
  }
}

TEST(play, StartUpGameGivesUpAfterFifteenSecondsOfChecking) {
  AppTree tree("play-start-up-slow");
  Variables env(launchertest::quiet_game());
  auto app = ready_app(tree, "[launcher]\nstart_game=1\n[update]\ncheck=0\n");
  app->set_interactive();
  app->settings.slots[0]->checking = true;
  app->start_game_step();
  tree.now = tree.now + 14.0;
  app->start_game_step();
  EXPECT_TRUE(app->runs.pending_start);  // still waiting for the check
  tree.now = tree.now + 1.5;
  app->start_game_step();
  EXPECT_FALSE(app->runs.pending_start);
  app->settings.slots[0]->checking = false;
  app->start_game_step();
  EXPECT_FALSE(app->settings.slots[0]->counted_running);
  EXPECT_TRUE(launchertest::game_runs(tree.scratch / "record.txt").empty());
}

TEST(play, InteractiveLauncherChecksForUpdates) {
  AppTree tree("play-update-check");
  Variables env(launchertest::quiet_game());
  auto app = ready_app(tree, "[launcher]\n");
  // A releases list on the local disc, so the check never leaves the machine; set once the App is
  // made, whose construction would otherwise check at once.
  env.set("RECOMP_UPDATE_RELEASES", ("file://" + (tree.scratch / "missing.json").string()).c_str());
  ASSERT_EQ(app->update_feed().updater()->status().state, launcher::Updater::State::idle);
  app->update_feed().drop_messages();  // its feed address is not one a test may reach
  app->set_interactive();
  while (app->update_feed().updater()->busy()) std::this_thread::sleep_for(std::chrono::milliseconds(2));
  EXPECT_NE(app->update_feed().updater()->status().state, launcher::Updater::State::idle);
  EXPECT_FALSE(app->runs.pending_start);
}
