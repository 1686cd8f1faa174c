// The game program as a person runs it: command-line errors, the test disc headless, and runs that
// must repeat exactly.
#include <gtest/gtest.h>
#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>

#include <filesystem>
#include <fstream>
#include <set>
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
      {"an unknown option", {"--frobnicate"}, 2, "command line: unknown option '--frobnicate'\n"},
      {"a video path that does not exist", {"--video", "foo"}, 2,
       "command line: --video takes gpu or software, not 'foo'\n"},
      {"a processor mode that does not exist", {"--cpu", "fast"}, 2, "command line: --cpu takes native, free"},
      {"a relay mode that does not exist", {"--net-relay", "maybe"}, 2,
       "command line: --net-relay takes on, only or off, not 'maybe'\n"},
      {"every wrong word in one line, before the usage", {"--frobnicate", "--video", "foo", "--scale", "0", "--net-port", "70000"}, 2,
       "command line: unknown option '--frobnicate'; --video takes gpu or software, not 'foo'; --scale takes a whole "
       "number from 1 to 16, not '0'; --net-port takes a port from 1 to 65535, not '70000'\nUsage: "},
      {"a value missing at the end", {"--movie"}, 2, "command line: --movie takes a value after it\nUsage: "},
      {"a folder for the disc", {"--disc", dir}, 1,
       "Cannot read '" + dir + "' as a Nembra disc image\ndisc: cannot open the file: Is a directory\n"},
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

// A run without --backup keeps its files in a folder of its own that no other user can enter, and a
// killed run's folder goes at the next start; what is not provably a dead run's own folder stays.
TEST(GameProgram, ScratchRunAfterAKillLeavesNothingBehind) {
  namespace fs = std::filesystem;
  const std::string dir = Scratch("killed");
  const std::string tmp = dir + "/tmp";
  fs::create_directories(tmp);
  const std::vector<std::string> env = {"TMPDIR=" + tmp};
  const std::string live = "kestrune-run-" + std::to_string(getpid()) + "-abcdef";  // this process lives
  fs::create_directories(tmp + "/" + live);
  fs::create_directories(tmp + "/kestrune-run-notanumber-abcdef");
  fs::create_directories(dir + "/elsewhere");
  std::ofstream(dir + "/elsewhere/keep.txt") << "mine";
  // A link named as a dead run's folder: it is not a folder of ours, and what it points at stays.
  fs::create_directory_symlink(dir + "/elsewhere", tmp + "/kestrune-run-999999999-abcdef");
  const std::set<std::string> kept = {live, "kestrune-run-notanumber-abcdef", "kestrune-run-999999999-abcdef"};

  const pid_t child = SpawnProgram({kProgram, "--disc", kDisc, "--headless", "--frames", "0"}, dir + "/err.txt",
                                   dir, env);
  ASSERT_GT(child, 0);
  const std::string prefix = "kestrune-run-" + std::to_string(child) + "-";
  std::string made;
  for (int i = 0; i < 3000 && made.empty(); ++i) {
    for (const auto& e : fs::directory_iterator(tmp))
      if (e.path().filename().string().rfind(prefix, 0) == 0 && fs::exists(e.path() / "backup.bin"))
        made = e.path().string();
    if (made.empty()) usleep(10000);
  }
  kill(child, SIGKILL);
  int status = 0;
  waitpid(child, &status, 0);
  ASSERT_FALSE(made.empty()) << Slurp(dir + "/err.txt");
  EXPECT_EQ(fs::status(made).permissions() & fs::perms::all, fs::perms::owner_all);
  ASSERT_TRUE(fs::exists(made)) << "a killed run cannot clear up after itself";

  const ProgramResult next = RunProgram({kProgram, "--disc", kDisc, "--headless", "--frames", "2"}, dir, env);
  EXPECT_EQ(next.status, 0) << next.err;
  std::set<std::string> left;
  for (const auto& e : fs::directory_iterator(tmp)) left.insert(e.path().filename().string());
  EXPECT_EQ(left, kept);
  EXPECT_TRUE(fs::exists(dir + "/elsewhere/keep.txt"));
}

// Without --headless the run is for a window: with no display to show it on (none set, or one that
// does not answer) the start fails at once with one line that names the display.
TEST(GameProgram, NoDisplayIsAFailedStart) {
  const std::string dir = Scratch("nodisplay");
  const struct {
    const char* name;
    std::vector<std::string> env;
    std::string named;
  } cases[] = {
      {"no display set", {"DISPLAY=", "WAYLAND_DISPLAY=", "SDL_VIDEODRIVER="}, "(none: DISPLAY and WAYLAND_DISPLAY are not set)"},
      {"a display nobody serves", {"DISPLAY=:4093", "WAYLAND_DISPLAY=", "SDL_VIDEODRIVER="}, "':4093'"},
      {"X11 asked for where there is none", {"DISPLAY=:4093", "WAYLAND_DISPLAY=", "SDL_VIDEODRIVER=x11"}, "':4093'"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    std::vector<std::string> env = c.env;
    env.push_back("TMPDIR=" + dir);
    const ProgramResult r = RunProgram({kProgram, "--disc", kDisc, "--frames", "600"}, dir, env);
    EXPECT_EQ(r.status, 1) << r.err;
    EXPECT_NE(r.err.find("window: no window can be opened on the display " + c.named + ": "), std::string::npos) << r.err;
    EXPECT_EQ(r.err.find("video: "), std::string::npos) << "no frame ran: " << r.err;
    EXPECT_TRUE(std::filesystem::is_empty(dir));
  }
}
