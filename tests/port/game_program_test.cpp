// The game program as a person runs it: command-line errors, the test disc headless, and runs that
// must repeat exactly.
#include <gtest/gtest.h>
#include <unistd.h>

#include <filesystem>
#include <fstream>

#include "tests/support/run_program.h"

namespace {

const std::string kProgram = KESTRUNE_BINARY_DIR "/port/kestrune";
const std::string kDisc = KESTRUNE_BINARY_DIR "/tests/disc/testdisc.cue";

std::string Slurp(const std::string& path) {
  std::ifstream in(path);
  return {std::istreambuf_iterator<char>(in), {}};
}

std::string Scratch(const std::string& name) {
  // One folder per process: other worktrees run these tests at the same time.
  const std::string dir = testing::TempDir() + "game-program-" + name + "-" + std::to_string(getpid());
  std::filesystem::remove_all(dir);
  std::filesystem::create_directories(dir);
  return dir;
}

}  // namespace

TEST(GameProgram, UsageAndStartErrors) {
  ProgramResult none = RunProgram({kProgram});
  EXPECT_EQ(none.status, 2);
  EXPECT_EQ(none.err.rfind("Usage: " + kProgram + " --disc GAME.chd|GAME.cue|GAME.iso [options]\n", 0), 0u);

  ProgramResult lastWord = RunProgram({kProgram, "--disc", kDisc, "--movie"});
  EXPECT_EQ(lastWord.status, 2);
  ProgramResult unknown = RunProgram({kProgram, "--disc", kDisc, "--no-such-option"});
  EXPECT_EQ(unknown.status, 2);

  const std::string dir = Scratch("errors");
  ProgramResult missing = RunProgram({kProgram, "--disc", dir + "/missing.iso", "--headless"});
  EXPECT_EQ(missing.status, 1);
  EXPECT_EQ(missing.err, "Cannot read '" + dir + "/missing.iso' as a Nembra disc image\n");

  const std::string notADisc = dir + "/notes.iso";
  std::ofstream(notADisc) << std::string(100000, 'x');
  ProgramResult bad = RunProgram({kProgram, "--disc", notADisc, "--headless"});
  EXPECT_EQ(bad.status, 1);
  EXPECT_EQ(bad.err, "Cannot read '" + notADisc + "' as a Nembra disc image\n");

  // The list options end the program before the disc is looked at.
  EXPECT_EQ(RunProgram({kProgram, "--list-features", "--disc", notADisc}).status, 0);
}

TEST(GameProgram, RunsRepeatExactly) {
  const std::string dir = Scratch("repeat");
  auto run = [&](const std::vector<std::string>& extra, const std::string& log) {
    std::vector<std::string> args = {kProgram, "--disc", kDisc, "--headless", "--frames", "150",
                                     "--backup", dir + "/backup.bin", "--hash-log", dir + "/" + log};
    args.insert(args.end(), extra.begin(), extra.end());
    ProgramResult r = RunProgram(args, dir);
    EXPECT_EQ(r.status, 0) << r.err;
    return Slurp(dir + "/" + log);
  };
  const std::string a = run({"--auto", "7", "--record", dir + "/movie.txt"}, "a.txt");
  const std::string b = run({"--auto", "7"}, "b.txt");
  EXPECT_EQ(a.size() > 0, true);
  EXPECT_EQ(std::count(a.begin(), a.end(), '\n'), 150);
  EXPECT_EQ(a, b);
  const std::string played = run({"--movie", dir + "/movie.txt"}, "c.txt");
  EXPECT_EQ(played, a);
  const std::string ahead = run({"--auto", "7", "--features", "run_ahead=2"}, "d.txt");
  EXPECT_EQ(ahead, a) << "run-ahead must leave the state hash as it was";
  const std::string other = run({"--auto", "8"}, "e.txt");
  EXPECT_EQ(other.size(), a.size());
}

TEST(GameProgram, NoBackupLeavesNoTemporaryFile) {
  const std::string dir = Scratch("temp");
  const std::string tmp = dir + "/tmp";
  std::filesystem::create_directories(tmp);
  ProgramResult r = RunProgram({kProgram, "--disc", kDisc, "--headless", "--frames", "2"}, dir, {"TMPDIR=" + tmp});
  EXPECT_EQ(r.status, 0) << r.err;
  EXPECT_TRUE(std::filesystem::is_empty(tmp)) << "the temporary backup image is removed at the end";
}
