// Games started and the language changed on this thread while workers start child programs and read
// variables: under ThreadSanitizer (the launcher's thread tests) this must give no report, and every
// child sees a whole value.
#include <gtest/gtest.h>

#include <atomic>
#include <set>
#include <string>
#include <thread>
#include <vector>

#include "launcher/app/game_args.h"
#include "launcher/app/language.h"
#include "launcher/library/description.h"
#include "shared/service/child_program.h"
#include "shared/service/environment.h"
#include "tests/launcher/app/fake_game.h"

using launchertest::Scratch;

TEST(environment_threads, GameStartsAndLanguageChangesMeetWorkersStartingChildren) {
  Scratch s("environment-threads");
  const std::filesystem::path game = launchertest::write_fake_game(s / "kestrune", s / "rec");
  // The target below keeps a pointer to this object, so it must outlive every use of the target.
  static const launcher::Description description = launcher::build_description("http://127.0.0.1:1", false);
  launcher::Target target;
  target.description = &description;
  target.program = "kestrune";
  target.folder = s.dir();
  recomp::Ini ini(s / "launcher.ini");
  const char* languages[] = {"es", "pt-BR", "en"};
  ini.set("launcher", "language", "en");
  // The language is set once before the workers start, so even their first read finds a value;
  // "<unset>" would fail the check at the end.
  launcher::use_language(ini);

  constexpr int kWorkers = 4, kRuns = 25;
  std::atomic<int> finished{0};
  // Each worker appends only to its own inner list, and the outer one has its full size before the
  // threads start, so no lock is needed.
  std::vector<std::vector<std::string>> seen(kWorkers);
  std::vector<std::thread> workers;
  for (int w = 0; w < kWorkers; ++w) {
    // The index is captured by value because the loop goes on changing it while the thread runs.
    workers.emplace_back([&, w] {
      for (int run = 0; run < kRuns; ++run) {
        std::string output;
        // The shell prints the value its child environment was given, and the line after next
        // reads it in this process, so both ways of reading are covered.
        launcher::run_program("sh", {"-c", "printf %s \"$RECOMP_LANGUAGE\""}, &output);
        seen[w].push_back(output);
        seen[w].push_back(launcher::variable("RECOMP_LANGUAGE").value_or("<unset>"));
      }
      finished.fetch_add(1);
    });
  }
  int turn = 0;
  launcher::GameProcess process;
  // The number of turns is open: the language keeps changing and games keep starting until the
  // last worker has done its 25 runs.
  while (finished.load() < kWorkers) {
    ini.set("launcher", "language", languages[turn++ % 3]);
    launcher::use_language(ini);
    const std::vector<std::string> words = launcher::arguments_for(ini, target);
    std::string error;
    ASSERT_TRUE(process.start(game, words, s.dir(), error, s / "game.log")) << error;
    // The same process object starts the next game, so this one has to end first.
    launchertest::wait_until_stopped(process);
  }
  for (std::thread& worker : workers) worker.join();
  const std::set<std::string> whole(std::begin(languages), std::end(languages));
  for (const auto& values : seen) {
    // Each run adds two values, one from the child and one read directly, so 25 runs give 50.
    ASSERT_EQ(values.size(), size_t(2 * kRuns));
    for (const std::string& value : values) EXPECT_EQ(whole.count(value), 1u) << value;
  }
}
