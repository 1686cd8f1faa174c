// The game program as a person runs it: command-line errors, the test disc headless, and runs that
// must repeat exactly.
#include <gtest/gtest.h>
#include <unistd.h>

#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include "tests/support/run_program.h"

namespace {

const std::string kProgram = KESTRUNE_BINARY_DIR "/bin/kestrune";
const std::string kDisc = KESTRUNE_BINARY_DIR "/tests/disc/testdisc.cue";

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
  const std::string notADisc = dir + "/notes.iso";
  std::ofstream(notADisc) << std::string(100000, 'x');
  EXPECT_EQ(RunProgram({kProgram, "--disc", notADisc, "--headless"}).status, 1);
  // The list options end the program before the disc is looked at.
  EXPECT_EQ(RunProgram({kProgram, "--list-features", "--disc", notADisc}).status, 0);
}

// What a player can type wrong: numbers that are not wholly numbers or out of range (usage, 2),
// files that cannot be written or read (1, before the game starts), discs that cannot be read
// (the usual line and one more with the reason).
TEST(GameProgram, WhatAPlayerTypesWrong) {
  const std::string dir = Scratch("wrong");
  std::ofstream(dir + "/notes.txt") << "These are my notes, not a movie.\n";
  std::ofstream(dir + "/notes.iso") << std::string(100000, 'x');
  std::filesystem::copy_file(kDisc, dir + "/alone.cue");
  auto chd = Slurp(KESTRUNE_BINARY_DIR "/tests/disc/testdisc.chd");
  chd[12] = 9;  // a CHD version this reader does not know
  std::ofstream(dir + "/damaged.chd", std::ios::binary) << chd;
  const std::string cannotRead = "Cannot read '" + dir;
  const std::string temporary = dir + "/tmp";
  std::filesystem::create_directories(temporary);
  const struct {
    const char* name;
    std::vector<std::string> args;
    int status;
    std::string err;  // in standard error (a line's start, or whole lines)
  } cases[] = {
      {"letters for frames", {"--frames", "abc"}, 2, "command line: --frames takes a whole number of frames (0: no end), not 'abc'\n"},
      {"frames with a tail", {"--frames", "12x"}, 2, "command line: --frames takes a whole number of frames (0: no end), not '12x'\n"},
      {"a negative scale", {"--scale", "-2"}, 2, "command line: --scale takes a whole number from 1 to 16, not '-2'\n"},
      {"a scale out of range", {"--internal-scale", "99"}, 2, "command line: --internal-scale takes a whole number from 1 to 16, not '99'\n"},
      {"frames beyond 64 bits", {"--frames", "99999999999999999999"}, 2, "command line: --frames takes"},
      {"a port out of range", {"--net-port", "70000"}, 2, "command line: --net-port takes a port from 1 to 65535, not '70000'\n"},
      {"an output of one number", {"--output", "704"}, 2, "command line: --output takes WxH"},
      {"an auto seed with a tail", {"--auto", "7:1z"}, 2, "command line: --auto takes SEED[:FROM]"},
      {"a hash log in no folder", {"--hash-log", dir + "/none/h.txt"}, 1,
       "hash log: cannot write '" + dir + "/none/h.txt': No such file or directory\n"},
      {"a recording in no folder", {"--record", dir + "/none/m.txt"}, 1,
       "movie: cannot record to '" + dir + "/none/m.txt': No such file or directory\n"},
      {"a missing movie", {"--movie", dir + "/none.txt"}, 1,
       "movie: cannot read '" + dir + "/none.txt': No such file or directory\n"},
      {"notes for a movie", {"--movie", dir + "/notes.txt"}, 1,
       "movie: cannot read '" + dir + "/notes.txt': no line is \"frame pad1 pad2\": not an input movie\n"},
      {"a missing disc", {"--disc", dir + "/missing.iso"}, 1,
       cannotRead + "/missing.iso' as a Nembra disc image\ndisc: cannot open the file: No such file or directory\n"},
      {"a CUE without its tracks", {"--disc", dir + "/alone.cue"}, 1,
       cannotRead + "/alone.cue' as a Nembra disc image\ndisc: the track file the CUE sheet names, " + dir +
           "/testdisc (Track 1).bin, cannot be opened: No such file or directory\n"},
      {"not a disc", {"--disc", dir + "/notes.iso"}, 1,
       cannotRead + "/notes.iso' as a Nembra disc image\ndisc: not a Nembra disc: its first sector does not begin "
                    "with the hardware identifier\n"},
      {"a damaged CHD", {"--disc", dir + "/damaged.chd"}, 1, cannotRead + "/damaged.chd' as a Nembra disc image\ndisc: "},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    std::vector<std::string> args = {kProgram, "--disc", kDisc, "--headless", "--frames", "3"};
    args.insert(args.end(), c.args.begin(), c.args.end());
    // The temporary folder is the test's own, so what a failed start leaves there can be seen.
    const ProgramResult r = RunProgram(args, dir, {"TMPDIR=" + temporary});
    EXPECT_EQ(r.status, c.status) << r.err;
    EXPECT_NE(r.err.find(c.err), std::string::npos) << r.err;
    if (c.status == 1) {
      EXPECT_EQ(r.err.find("Usage:"), std::string::npos);
    }
  }
  EXPECT_FALSE(std::filesystem::exists(dir + "/none"));
  // A start that stops at a bad movie, hash log or recording path takes its temporary backup image away.
  EXPECT_TRUE(std::filesystem::is_empty(temporary));
  // The damaged CHD's line names the check it failed.
  const ProgramResult damaged = RunProgram({kProgram, "--disc", dir + "/damaged.chd", "--headless"}, dir);
  const size_t at = damaged.err.find("\ndisc: ");
  ASSERT_NE(at, std::string::npos) << damaged.err;
  EXPECT_GT(damaged.err.size(), at + 12) << damaged.err;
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
  EXPECT_NE(other, a) << "the disc's program reads the pads: another seed is another run";
  EXPECT_NE(run({}, "f.txt"), a) << "nor is a run without input the same";
}

TEST(GameProgram, NoBackupLeavesNoTemporaryFile) {
  const std::string dir = Scratch("temp");
  const std::string tmp = dir + "/tmp";
  std::filesystem::create_directories(tmp);
  ProgramResult r = RunProgram({kProgram, "--disc", kDisc, "--headless", "--frames", "2"}, dir, {"TMPDIR=" + tmp});
  EXPECT_EQ(r.status, 0) << r.err;
  EXPECT_TRUE(std::filesystem::is_empty(tmp)) << "the temporary backup image is removed at the end";
}
