// Frames stepped again after a rollback compose nothing for display; the built game program shows
// that this changes nothing of the game: eight-frame rollbacks give the plain run's hash log.
#include <gtest/gtest.h>
#include <unistd.h>

#include <filesystem>
#include <fstream>
#include <iterator>
#include <string>

#include "tests/support/run_program.h"

namespace {

TEST(HiddenFrames, EightFrameRollbacksKeepTheRun) {
  const std::string dir = testing::TempDir() + "hidden-frames-" + std::to_string(getpid());
  std::filesystem::create_directories(dir);
  auto run = [&](const char* test, const std::string& log) {
    const ProgramResult r = RunProgram({KESTRUNE_BINARY_DIR "/bin/kestrune", "--disc",
                                        KESTRUNE_BINARY_DIR "/tests/disc/testdisc.cue", "--headless", "--frames", "240",
                                        "--backup", dir + "/backup.bin", "--rollback-test", test, "--hash-log", log},
                                       dir);
    EXPECT_EQ(r.status, 0) << r.err;
  };
  run("10:8", dir + "/rolled.txt");
  run("0:0", dir + "/plain.txt");
  const std::string rolled = Slurp(dir + "/rolled.txt");
  EXPECT_FALSE(rolled.empty());
  EXPECT_EQ(rolled, Slurp(dir + "/plain.txt"));
  std::filesystem::remove_all(dir);
}

}  // namespace
