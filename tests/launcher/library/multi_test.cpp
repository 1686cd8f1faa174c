// Multi game runs over the test library with the stand-in game program: the queue, its shuffle
// across rounds, the games that will not start, how a run ends by the exit code, and the options'
// stored values.
#include <gtest/gtest.h>

#include <filesystem>

#include "launcher/pages/multi_page.h"
#include "tests/launcher/app/play_fixture.h"
#include "tests/launcher/fake_library.h"

using launchertest::FakeLibrary;
using launchertest::Variables;

namespace {

// The mode's number. runs.multi_mode holds the same number while a run is on, and -1 when there is
// none.
constexpr size_t kVersus = 0;
constexpr size_t kTraining = 1;

// Waits for the game now playing to end and hands the end to the App, as a frame would.
size_t finish_current(launcher::App& app) {
  // Read before the step below, which moves multi_position on and may already start the next game.
  const size_t game = app.runs.multi_queue[app.runs.multi_position];
  launchertest::wait_until_stopped(*app.settings.slots[game]);
  app.stopped_games_step();
  return game;
}

void exit_with(Variables& vars, int code) { vars.set("FAKE_KESTRUNE_EXIT", std::to_string(code).c_str()); }

// Goes through all the games the mode offers and switches off those not named, so the result does
// not depend on what was chosen before.
void only(launcher::App& app, size_t mode, const std::vector<std::string>& ids) {
  for (size_t game : app.multi_games(mode)) {
    const bool on = std::find(ids.begin(), ids.end(), app.settings.slots[game]->id) != ids.end();
    app.set_multi_chosen(mode, game, on);
  }
}

}  // namespace

TEST(multi_run, ThreeShuffledGamesNeverRepeatAcrossARoundsEnd) {
  Variables vars(launchertest::quiet_game());
  exit_with(vars, FakeLibrary::kNextCode);
  FakeLibrary fake("multi-shuffled");
  auto app = fake.make_app("[multi.versus]\norder = 1\n");
  only(*app, kVersus, {"storm", "kestrune", "blade"});
  // The setting stores the games that are off, not the chosen ones: leaving three of the mode's
  // four leaves one name here.
  EXPECT_EQ(app->settings.ini.get("multi.versus", "off"), "storm2");
  app->start_multi(kVersus);
  ASSERT_EQ(app->runs.multi_mode, 0);
  ASSERT_EQ(app->runs.multi_queue.size(), 3u);
  std::vector<size_t> played;
  // Fifteen ends are five rounds of three games. Each end carries the code that asks for the next
  // game, so the run goes on by itself.
  for (int i = 0; i < 15; ++i) played.push_back(finish_current(*app));
  // Compares all neighbours, including the last game of a round and the first of the next, such as
  // 2 and 3, where a fresh shuffle could repeat a game.
  for (size_t i = 1; i < played.size(); ++i) EXPECT_NE(played[i], played[i - 1]) << "game " << i;
  for (size_t round = 0; round < 5; ++round) {
    std::vector<size_t> one(played.begin() + static_cast<long>(round * 3), played.begin() + static_cast<long>(round * 3 + 3));
    // std::unique only finds equal neighbours, so the round is sorted first. If it returns the
    // end, no game came twice.
    std::sort(one.begin(), one.end());
    EXPECT_EQ(std::unique(one.begin(), one.end()), one.end()) << "each game once a round";
  }
  // Fifteen games have ended and the sixteenth is playing. It is the first of round 6, as five
  // rounds used up fifteen.
  EXPECT_EQ(app->runs.multi_started, 16);
  EXPECT_NE(launcher::multi_note(app->runs).find(" (round 6)"), std::string::npos) << launcher::multi_note(app->runs);
  app->runs.multi_mode = -1;
  finish_current(*app);
}

TEST(multi_run, AOneGameQueuePlaysRoundAfterRound) {
  Variables vars(launchertest::quiet_game());
  exit_with(vars, FakeLibrary::kNextCode);
  FakeLibrary fake("multi-one");
  // Order 1 asks for a shuffle here too. The rule against playing a game twice in a row can't hold
  // with one game, and the run must go on all the same.
  auto app = fake.make_app("[multi.training]\norder = 1\n");
  app->start_multi(kTraining);
  ASSERT_EQ(app->runs.multi_queue.size(), 1u);
  EXPECT_EQ(launcher::multi_note(app->runs).find("(round"), std::string::npos) << "the first round has no number";
  for (int i = 0; i < 3; ++i) EXPECT_EQ(app->settings.slots[finish_current(*app)]->id, "kestrune");
  EXPECT_EQ(app->runs.multi_mode, 1) << app->runs.multi_message;
  // Three ends put the fourth start on screen, and with one game in the queue each start is a
  // round of its own.
  EXPECT_EQ(launcher::multi_note(app->runs).rfind("Kestrune: game 1 of 1 (round 4)", 0), 0u) << launcher::multi_note(app->runs);
  app->runs.multi_mode = -1;
  finish_current(*app);
}

TEST(multi_run, GamesThatWillNotStartArePassedOver) {
  Variables vars(launchertest::quiet_game());
  exit_with(vars, FakeLibrary::kNextCode);
  FakeLibrary fake("multi-missing");
  auto app = fake.make_app();
  only(*app, kVersus, {"kestrune", "blade"});
  // Blade's program goes after the App has seen it: its turn comes and it does not start.
  std::filesystem::remove(fake.bin() / "blade-kestrune");
  app->start_multi(kVersus);
  // Blade still has its place, since the queue is made from what the App knew before the program
  // was removed.
  ASSERT_EQ(app->runs.multi_queue.size(), 2u);
  // One end does it all: kestrune ends, blade at position 1 fails to start, and the search wraps
  // round to position 0.
  EXPECT_EQ(app->settings.slots[finish_current(*app)]->id, "kestrune");
  EXPECT_EQ(app->runs.multi_mode, 0);
  EXPECT_EQ(app->runs.multi_position, 0u) << "past blade, round to kestrune again";
  // Started, though the stand-in may have ended already.
  EXPECT_TRUE(app->settings.slots[app->runs.multi_queue[0]]->counted_running);
  // Counts the starts that worked, kestrune twice; blade's failed try adds nothing.
  EXPECT_EQ(app->runs.multi_started, 2);
  app->runs.multi_mode = -1;
  finish_current(*app);

  // With every program gone, nothing starts.
  std::filesystem::remove(fake.bin() / "kestrune");
  // The search has to give up after going through the queue once, or it would go round for ever
  // with nothing to start.
  app->start_multi(kVersus);
  EXPECT_EQ(app->runs.multi_mode, -1);
  EXPECT_EQ(app->runs.multi_message, "None of the games would start.");
}

TEST(multi_run, AnEndByAnotherCodeEndsTheRun) {
  const struct {
    int code;
    const char* message;
    bool log_kept;
  } cases[] = {
      {0, "Blade Circuit was quit: the run is over.", false},
      {7, "Blade Circuit stopped with code 7: the run is over.", true},
  };
  for (const auto& c : cases) {
    Variables vars(launchertest::quiet_game());
    exit_with(vars, FakeLibrary::kNextCode);
    FakeLibrary fake("multi-end-" + std::to_string(c.code));
    auto app = fake.make_app();
    only(*app, kVersus, {"kestrune", "blade"});
    app->start_multi(kVersus);
    // Changed after the first game has started: kestrune still ends with the code for the next
    // game, and blade, started when kestrune ends, is the first to get this one.
    exit_with(vars, c.code);
    const size_t first = finish_current(*app);
    EXPECT_TRUE(app->settings.slots[first]->stopped_log.empty()) << "the mode's own code is no failure";
    const size_t second = finish_current(*app);
    EXPECT_EQ(app->settings.slots[first]->id, "kestrune");
    EXPECT_EQ(app->settings.slots[second]->id, "blade");
    EXPECT_EQ(app->runs.multi_mode, -1);
    EXPECT_EQ(app->runs.multi_message, c.message);
    // A log is kept for code 7 but not for 0, which counts as the player quitting.
    EXPECT_EQ(app->settings.slots[second]->stopped_log.empty(), !c.log_kept);
    EXPECT_FALSE(app->any_running()) << "nothing follows";
  }
}

TEST(multi_run, StoredOptionsAreClampedAndPassedOn) {
  // A number outside the range goes to the nearest end, so 7 becomes 2 and -1 becomes 0. Text that
  // is no number reads as 0, while an empty value takes the option's default, 1.
  const struct {
    const char* stored;
    int value;
  } cases[] = {{"7", 2}, {"-1", 0}, {"x", 0}, {"", 1}, {"0", 0}};
  for (const auto& c : cases) {
    FakeLibrary fake(std::string("multi-option-") + (c.stored[0] ? c.stored : "empty"));
    auto app = fake.make_app(std::string("[multi.versus]\nrounds = ") + c.stored + "\n");
    EXPECT_EQ(app->multi_value(kVersus, 0), c.value) << c.stored;
  }

  Variables vars(launchertest::quiet_game());
  exit_with(vars, 0);
  FakeLibrary fake("multi-arguments");
  auto app = fake.make_app("[multi.versus]\nrounds = 7\ncpu = 1\nlevel = 9\n");
  only(*app, kVersus, {"kestrune"});
  app->start_multi(kVersus);
  finish_current(*app);
  // The game has ended by now, so its entry in the record is complete. Each argument is one item,
  // with "arg" and a tab in front.
  const auto runs = launchertest::game_runs(fake.scratch / "record.txt");
  ASSERT_FALSE(runs.empty());
  const auto& words = runs.back();
  const auto at = std::find(words.begin(), words.end(), "arg\t--multi");
  ASSERT_NE(at, words.end());
  // The option and its three values must be there before the range at + 1 to at + 4 is copied.
  ASSERT_GE(words.end() - at, 4);
  // The values follow in the order rounds, cpu, level, already clamped: 7 and 9 both arrive as 2.
  EXPECT_EQ(std::vector<std::string>(at + 1, at + 4), (std::vector<std::string>{"arg\t2", "arg\t1", "arg\t2"}));
}

TEST(multi_run, SwitchingAGameOffAndOnLeavesNoEmptyItem) {
  FakeLibrary fake("multi-chosen");
  // The stored list has empty items at both ends. They go when the list is next written, and the
  // new name is added at the end.
  auto app = fake.make_app("[multi.versus]\noff = ,storm,,\n");
  const size_t storm = static_cast<size_t>(FakeLibrary::index_of(*app, "storm"));
  const size_t blade = static_cast<size_t>(FakeLibrary::index_of(*app, "blade"));
  EXPECT_FALSE(app->multi_chosen(kVersus, storm));
  app->set_multi_chosen(kVersus, blade, false);
  EXPECT_EQ(app->settings.ini.get("multi.versus", "off"), "storm,blade");
  app->set_multi_chosen(kVersus, storm, true);
  EXPECT_EQ(app->settings.ini.get("multi.versus", "off"), "blade");
  // Without a stored order the games are not shuffled.
  EXPECT_FALSE(app->multi_shuffled(kVersus));
}
