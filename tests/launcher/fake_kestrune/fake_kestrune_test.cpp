// The stand-in game program does what its variables ask: it records how it was started, answers
// the feature-list query, writes files and lines, and ends as told.
#include <gtest/gtest.h>

#include <unistd.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <sstream>

#include "shared/service/child_program.h"
#include "tests/support/fake_game.h"

namespace {

// A missing file reads as "", the same as an empty one, so only a comparison with real text shows
// that the file was written.
std::string read_all(const std::string& path) {
  std::ifstream in(path, std::ios::binary);
  std::stringstream text;
  text << in.rdbuf();
  return text.str();
}

// Tests steer the child through this process's own environment, which it inherits. SetUp clears
// the FAKE_KESTRUNE_ variables but not the RECOMP_ and KESTRUNE_ ones, so a test that sets those
// has to unset them itself.
class FakeGame : public testing::Test {
 protected:
  void SetUp() override {
    const char* tmp = std::getenv("TEST_TMPDIR");
    folder_ = std::filesystem::path(tmp ? tmp : testing::TempDir()) /
              ("fake-game-" + std::to_string(::getpid()) + "-" + testing::UnitTest::GetInstance()->current_test_info()->name());
    // The child appends to its record, so a folder left by an earlier process with the same number
    // would mix old runs into this test's.
    std::filesystem::remove_all(folder_);
    std::filesystem::create_directories(folder_);
    program_ = testsupport::PlaceFakeGame(folder_.string());
    ASSERT_FALSE(program_.empty());
    for (const char* name : {"FAKE_KESTRUNE_RECORD", "FAKE_KESTRUNE_FEATURES", "FAKE_KESTRUNE_WRITE", "FAKE_KESTRUNE_LOG",
                             "FAKE_KESTRUNE_ERRORS", "FAKE_KESTRUNE_SLEEP_MS", "FAKE_KESTRUNE_SIGNAL", "FAKE_KESTRUNE_EXIT"}) {
      unsetenv(name);
    }
  }
  void TearDown() override { std::filesystem::remove_all(folder_); }
  std::string path(const char* name) const { return (folder_ / name).string(); }

  std::filesystem::path folder_;
  std::string program_;
};

TEST_F(FakeGame, RecordsArgumentsAndItsVariablesAndEndsAsTold) {
  setenv("FAKE_KESTRUNE_RECORD", path("record.txt").c_str(), 1);
  setenv("RECOMP_LAUNCHER_INI", "/data/launcher.ini", 1);
  setenv("KESTRUNE_HOME", "/data", 1);
  // The doubled backslash passes the two characters \n, which the child turns into a line break; a
  // real break would end the PATH=TEXT entry. FAKE_KESTRUNE_LOG below takes real breaks, since it
  // is split at them.
  setenv("FAKE_KESTRUNE_WRITE", (path("power-request.txt") + "=restart\\nnow").c_str(), 1);
  setenv("FAKE_KESTRUNE_LOG", "first line\nsecond line", 1);
  setenv("FAKE_KESTRUNE_EXIT", "3", 1);
  std::string output;
  EXPECT_EQ(launcher::run_program(program_, {"--disc", "a b.cue", "--fullscreen"}, &output), 3);
  EXPECT_EQ(output, "first line\nsecond line\n");
  EXPECT_EQ(read_all(path("power-request.txt")), "restart\nnow");
  std::string record = read_all(path("record.txt"));
  EXPECT_NE(record.find("run\ncwd\t"), std::string::npos);
  EXPECT_NE(record.find("arg\t--disc\narg\ta b.cue\narg\t--fullscreen\n"), std::string::npos);
  EXPECT_NE(record.find("env\tKESTRUNE_HOME=/data\n"), std::string::npos);
  EXPECT_NE(record.find("env\tRECOMP_LAUNCHER_INI=/data/launcher.ini\n"), std::string::npos);
  // The child compares prefixes from a variable's first character, so FAKE_KESTRUNE_RECORD does
  // not pass as a KESTRUNE_ variable.
  EXPECT_EQ(record.find("FAKE_KESTRUNE"), std::string::npos);

  // A second run appends.
  unsetenv("FAKE_KESTRUNE_EXIT");
  EXPECT_EQ(launcher::run_program(program_, {}, nullptr), 0);
  record = read_all(path("record.txt"));
  EXPECT_NE(record.find("run\n", record.find("run\n") + 1), std::string::npos);
  unsetenv("RECOMP_LAUNCHER_INI");
  unsetenv("KESTRUNE_HOME");
}

TEST_F(FakeGame, PrintsTheChosenFeatureList) {
  std::string list = "fast_load\tgame\tFast loading\t\t0\n#\tnote\n";
  // The temporary stream closes at the end of this statement, so the whole list is on disk before
  // the child reads it.
  std::ofstream(path("features.txt"), std::ios::binary) << list;
  setenv("FAKE_KESTRUNE_FEATURES", path("features.txt").c_str(), 1);
  setenv("FAKE_KESTRUNE_EXIT", "9", 1);  // the query answers whatever the run would end with
  std::string output;
  EXPECT_EQ(launcher::run_program(program_, {"--list-features"}, &output), 0);
  EXPECT_EQ(output, list);
}

TEST_F(FakeGame, EndsByASignal) {
  setenv("FAKE_KESTRUNE_SIGNAL", "9", 1);
  setenv("FAKE_KESTRUNE_LOG", "before the end", 1);
  std::string output;
  EXPECT_EQ(launcher::run_program(program_, {}, &output), -1);
  // The child flushes standard output before it raises the signal. Signal 9 ends a process without
  // the usual flush at exit, so the line would otherwise be lost.
  EXPECT_EQ(output, "before the end\n");
}

}  // namespace
