/*
 * GameProcess starts, refuses, watches and lets go of a fake game that obeys its first word: exit
 * with a code, die by a signal, or wait for a file. The fake game records its words, environment
 * and working folder in "rec" files, which the tests read after it stops. Files such as "go" steer
 * the timing, so no test depends on how fast the program runs.
 */
#include "launcher/app/game_process.h"

#include <gtest/gtest.h>

#include <chrono>
#include <memory>
#include <thread>

#include "shared/service/environment.h"
#include "tests/launcher/app/fake_game.h"

namespace fs = std::filesystem;
using launcher::GameProcess;
using launchertest::read_text;
using launchertest::Scratch;

TEST(game_process, ExitCodes) {
  Scratch s("game-process-codes");
  const fs::path game = launchertest::write_fake_game(s / "kestrune", s / "rec");
  // Death by a signal is reported as its negative number, so SIGKILL gives -9 and cannot be
  // confused with an ordinary exit code.
  const std::pair<std::string, int> cases[] = {{"exit:3", 3}, {"exit:0", 0}, {"kill:KILL", -9}, {"kill:SEGV", -11}};
  GameProcess process;
  EXPECT_EQ(process.exit_code(), 0);
  for (const auto& [word, code] : cases) {
    std::string error;
    ASSERT_TRUE(process.start(game, {word}, s.dir(), error, s / "game.log")) << error;
    launchertest::wait_until_stopped(process);
    EXPECT_EQ(process.exit_code(), code) << word;
  }
}

TEST(game_process, RefusalsAndLog) {
  Scratch s("game-process-refusals");
  const fs::path game = launchertest::write_fake_game(s / "kestrune", s / "rec");
  const fs::path log = s / "game.log";
  // The old log is much longer than the new output, so any text left over from it would show in
  // the comparison below.
  launchertest::write_text(log, std::string(10000, 'x'));
  GameProcess process;
  std::string error;
  // The game stays alive until "go" appears, which guarantees that the second start meets a
  // running one.
  ASSERT_TRUE(process.start(game, {"wait:" + (s / "go").string()}, s.dir(), error, log));
  EXPECT_TRUE(process.running());
  EXPECT_FALSE(process.start(game, {"exit:5"}, s.dir(), error, log));
  EXPECT_EQ(error, "The game is already running.");
  launchertest::write_text(s / "go", "");
  launchertest::wait_until_stopped(process);
  // 0 and not 5 shows that the refused start did not touch the first run.
  EXPECT_EQ(process.exit_code(), 0);
  EXPECT_EQ(read_text(log), "out\nerr\n");

  EXPECT_FALSE(process.start(s / "missing", {}, s.dir(), error, log));
  // The number is the system's error code, here 2 for a missing file.
  EXPECT_EQ(error, "The game could not be started (2).");
  EXPECT_FALSE(process.start(game, {}, s / "no-such-folder", error, log));
  // rfind from position 0 tests the beginning only, so the error code is left open.
  EXPECT_EQ(error.rfind("The game could not be started (", 0), 0u);
  EXPECT_FALSE(process.running());
  EXPECT_EQ(process.exit_code(), 0);
}

TEST(game_process, DestroyedWhileTheGameRuns) {
  Scratch s("game-process-detach");
  const fs::path game = launchertest::write_fake_game(s / "kestrune", s / "rec");
  auto process = std::make_unique<GameProcess>();
  std::string error;
  ASSERT_TRUE(process->start(game, {"wait:" + (s / "go").string()}, s.dir(), error, s / "game.log"));
  process.reset();  // neither waits for the game nor stops it
  // This file comes from the game itself, so it shows the program at work after its owner is gone.
  launchertest::wait_for_file(s / "rec.pwd");
  EXPECT_FALSE(fs::exists(s / "go"));
  launchertest::write_text(s / "go", "");
  // The game's last step: the scratch folder must not go first, or the game would wait on forever.
  while (fs::exists(s / "go")) std::this_thread::sleep_for(std::chrono::milliseconds(1));
}

TEST(game_process, ArgumentsEnvironmentAndFolder) {
  Scratch s("game-process-argv");
  const fs::path game = launchertest::write_fake_game(s / "kestrune", s / "rec");
  fs::create_directories(s / "data");
  launcher::set_variable("KESTRUNE_TEST_WORD", "two words 'quoted'");
  GameProcess process;
  std::string error;
  // A shell would split, drop or expand these words. They must arrive unchanged, the empty one
  // included.
  ASSERT_TRUE(process.start(game, {"exit:0", "a b", "", "it's", "$HOME"}, s / "data", error, ""));
  launchertest::wait_until_stopped(process);
  EXPECT_EQ(read_text(s / "rec.args"), "exit:0\na b\n\nit's\n$HOME\n");
  EXPECT_NE(read_text(s / "rec.env").find("KESTRUNE_TEST_WORD=two words 'quoted'\n"), std::string::npos);
  // The expected path is made canonical because the scratch folder may be reached through a
  // symbolic link.
  EXPECT_EQ(read_text(s / "rec.pwd"), fs::canonical(s / "data").string() + "\n");
}

TEST(game_process, OutputOf) {
  // The "sh" after the script fills $0, so just the three words behind it are printed, each
  // followed by a bar.
  EXPECT_EQ(GameProcess::output_of("/bin/sh", {"-c", "printf '%s|' \"$@\"", "sh", "a b", "it's", "\"q\""}),
            "a b|it's|\"q\"|");
  EXPECT_EQ(GameProcess::output_of("/no/such/program", {"x"}), "");
}
