// The rollback test and the frame-scheduled diagnostics as a developer runs them: the built game
// program on the test disc, its standard error and the files it writes.
#include <gtest/gtest.h>
#include <unistd.h>

#include <filesystem>
#include <fstream>
#include <regex>
#include <sstream>

#include "tests/support/run_program.h"

namespace {

const std::string kProgram = KESTRUNE_BINARY_DIR "/bin/kestrune";
const std::string kDisc = KESTRUNE_BINARY_DIR "/tests/disc/testdisc.cue";

// Each test gets an empty folder that its runs share, so a later run can read what an earlier one
// wrote, such as a recorded movie.
class GameProgramRun : public testing::Test {
 protected:
  void SetUp() override {
    // One folder per process: other worktrees run these tests at the same time.
    dir = testing::TempDir() + "program-" + testing::UnitTest::GetInstance()->current_test_info()->name() + "-" +
          std::to_string(getpid());
    // A folder left by an earlier process with the same id would otherwise leak its files into the
    // exists checks.
    std::filesystem::remove_all(dir);
    std::filesystem::create_directories(dir);
  }
  void TearDown() override { std::filesystem::remove_all(dir); }

  ProgramResult Run(const std::string& frames, std::vector<std::string> extra, const std::vector<std::string>& env = {}) {
    std::vector<std::string> args = {kProgram, "--disc", kDisc, "--headless", "--frames", frames,
                                     "--backup", dir + "/backup.bin"};
    args.insert(args.end(), extra.begin(), extra.end());
    ProgramResult r = RunProgram(args, dir, env);
    // Every run must exit with 0, even when a scheduled item fails. The check is not fatal, so the
    // result is still returned.
    EXPECT_EQ(r.status, 0) << r.err;
    return r;
  }

  // The state hash of the hash log's line for `frame`.
  std::string HashAt(const std::string& log, uint64_t frame) {
    // The space after the number keeps frame 14 from matching the line of frame 141. A frame
    // without a line gives an empty string.
    for (const std::string& line : Lines(Slurp(log)))
      if (line.rfind(std::to_string(frame) + " ", 0) == 0) return line.substr(line.find(' ') + 1);
    return "";
  }

  std::string dir;
};

}  // namespace

TEST_F(GameProgramRun, RollbacksReproduceTheRun) {
  // A rollback every 10 frames makes 300 / 10 = 30 of them. The log must still hold one line per
  // frame, so replayed frames add none.
  const ProgramResult rolled = Run("300", {"--rollback-test", "10:3", "--hash-log", dir + "/a.txt"});
  EXPECT_NE(rolled.err.find("rollback test: 300 frames, 30 rollbacks of 3 frames\n"), std::string::npos) << rolled.err;
  const ProgramResult plain = Run("300", {"--rollback-test", "0:0", "--hash-log", dir + "/b.txt"});
  EXPECT_NE(plain.err.find("rollback test: 300 frames, 0 rollbacks of 0 frames\n"), std::string::npos) << plain.err;

  const std::string a = Slurp(dir + "/a.txt");
  const std::vector<std::string> lines = Lines(a);
  ASSERT_EQ(lines.size(), 300u);
  EXPECT_EQ(lines.front().substr(0, 2), "1 ");
  for (const std::string& line : lines) EXPECT_TRUE(std::regex_match(line, std::regex("[0-9]+ [0-9a-f]{8}"))) << line;
  // Index 150 is frame 151, as the log starts at 1. Dropping four characters, three digits and a
  // space, leaves only the hashes to compare.
  EXPECT_NE(lines[150].substr(4), lines[299].substr(4)) << "the game moves: the hashes say something";
  EXPECT_EQ(a, Slurp(dir + "/b.txt"));

  // With input: the rollback test plays a movie the same with rollbacks as without, and the movie
  // changes the run.
  Run("300", {"--auto", "3", "--record", dir + "/movie.txt"});
  Run("300", {"--rollback-test", "10:3", "--movie", dir + "/movie.txt", "--hash-log", dir + "/d.txt"});
  Run("300", {"--rollback-test", "0:0", "--movie", dir + "/movie.txt", "--hash-log", dir + "/e.txt"});
  const std::string played = Slurp(dir + "/d.txt");
  EXPECT_EQ(Lines(played).size(), 300u);
  EXPECT_EQ(played, Slurp(dir + "/e.txt"));
  EXPECT_NE(played, a);

  const ProgramResult madeUp = Run("100", {"--rollback-test", "10:3:1", "--shot-every", "40", "--hash-log", dir + "/c.txt"});
  EXPECT_NE(madeUp.err.find("rollback test: 100 frames, 10 rollbacks of 3 frames\n"), std::string::npos) << madeUp.err;
  // Shots start at frame 1 and step by 40, giving 1, 41 and 81 within 100 frames; frame 40 itself
  // gets none.
  for (const char* shot : {"shot_000001.png", "shot_000041.png", "shot_000081.png"})
    EXPECT_TRUE(std::filesystem::exists(dir + "/" + shot)) << shot;
  EXPECT_FALSE(std::filesystem::exists(dir + "/shot_000040.png"));
}

TEST_F(GameProgramRun, StateListsAndResetPoint) {
  // The empty item and the one without a colon are skipped, and the items after them still run.
  const ProgramResult r = Run("160", {"--state-save", "130:" + dir + "/a.bin,,nocolon,130:" + dir + "/b.bin",
                                      "--state-load", "5:" + dir + "/missing.bin,140:" + dir + "/a.bin",
                                      "--hash-log", dir + "/h.txt"});
  // The first place of this message must also be the last place of any "state: " line, so it is
  // the only one. Both searches would also agree if neither found anything, which the next check
  // rules out.
  EXPECT_EQ(r.err.find("state: There is no state in this slot.\n"), r.err.rfind("state: ")) << r.err;
  EXPECT_NE(r.err.find("state: There is no state in this slot.\n"), std::string::npos) << r.err;
  ASSERT_TRUE(std::filesystem::exists(dir + "/a.bin"));
  EXPECT_EQ(Slurp(dir + "/a.bin"), Slurp(dir + "/b.bin")) << "both items of frame 130 are written";
  EXPECT_TRUE(std::filesystem::exists(dir + "/a.bin.info"));
  const std::string h = dir + "/h.txt";
  EXPECT_EQ(HashAt(h, 141), HashAt(h, 131)) << "the state saved before frame 130 ran is loaded before frame 140";
  // Without this, a hash that had stopped changing would pass the check above.
  EXPECT_NE(HashAt(h, 141), HashAt(h, 140));

  const ProgramResult reset = Run("160", {"--reset-test", "130:140", "--hash-log", dir + "/r.txt"});
  EXPECT_EQ(reset.err.find("reset point:"), std::string::npos) << reset.err;
  EXPECT_EQ(Slurp(dir + "/r.txt"), Slurp(h)) << "a reset point works as a state saved and loaded";

  // The return at frame 10 comes before any point is set, and a run of 20 frames never gets to 50.
  const ProgramResult early = Run("20", {"--reset-test", "50:10"});
  EXPECT_NE(early.err.find("reset point: No reset point has been set.\n"), std::string::npos) << early.err;
}

TEST_F(GameProgramRun, PeekAndRamTrace) {
  const ProgramResult r = Run("130", {}, {"NEMRECOMP_PEEK=06080000,0600FFF0", "NEMRECOMP_RAM_TRACE=" + dir + "/t.bin:60:60"});
  const std::vector<std::string> lines = Lines(r.err);
  std::vector<std::string> peeks;
  for (const std::string& line : lines)
    if (line.rfind("peek ", 0) == 0) peeks.push_back(line);
  // At least two lines are needed for the loop below to compare anything, and stopping here keeps
  // peeks[0] in range.
  ASSERT_GE(peeks.size(), 2u) << r.err;
  EXPECT_TRUE(std::regex_match(peeks[0], std::regex("peek      0: [0-9A-F]{8} [0-9A-F]{8}"))) << peeks[0];
  // The first 12 characters are the label, the frame number and the colon. Only the memory words
  // are compared, since the frame number differs anyway.
  for (size_t i = 1; i < peeks.size(); ++i)
    EXPECT_NE(peeks[i].substr(12), peeks[i - 1].substr(12)) << "a line only when a word changed";
  // Each dump is 1048576 bytes. The next one after 120 would fall at 180, past the 130 frames run.
  EXPECT_EQ(std::filesystem::file_size(dir + "/t.bin"), 2u * 1048576u) << "after frames 60 and 120";

  // With no numbers after the path a dump is written every frame, so 3 frames give three.
  Run("3", {}, {"NEMRECOMP_RAM_TRACE=" + dir + "/every.bin"});
  EXPECT_EQ(std::filesystem::file_size(dir + "/every.bin"), 3u * 1048576u);
}

TEST_F(GameProgramRun, ExportPicturesAtAFrame) {
  // The "out" folder doesn't exist yet, so the program has to create both levels.
  const ProgramResult r = Run("8", {"--export-pictures", "5:" + dir + "/out/pictures"});
  EXPECT_TRUE(std::regex_search(r.err, std::regex("(^|\n)export pictures: [0-9]+ written\n"))) << r.err;
  EXPECT_TRUE(std::filesystem::is_directory(dir + "/out/pictures"));
  const ProgramResult never = Run("3", {"--export-pictures", "5:" + dir + "/later"});
  EXPECT_EQ(never.err.find("export pictures"), std::string::npos) << "frame 5 is never reached";
}
