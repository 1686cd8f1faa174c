/*
 * Checks how a pad's player slot travels from the settings file to the choice of pads. A temporary
 * file feeds ReadControllerSlots, WriteControllerSlots has to leave settings that read back the
 * same, PadIdentity tells equal pads apart, and ChoosePlayerPads turns slots and open pads into
 * one pad index per player. The file counts players from 1 and the code from 0; -1 means any free
 * player and -2 a pad kept out.
 */
#include "shared/input/controller_slots.h"

#include <gtest/gtest.h>
#include <unistd.h>

#include <array>
#include <cstdlib>
#include <filesystem>
#include <fstream>

namespace fs = std::filesystem;

namespace {

class SlotsFile : public ::testing::Test {
 protected:
  void SetUp() override {
    const char* tmp = std::getenv("TEST_TMPDIR");
    // The process id and the test's name keep tests that run at the same time from sharing a file.
    path_ = fs::path(tmp ? tmp : fs::temp_directory_path().string()) /
            ("slots_" + std::to_string(::getpid()) + "_" +
             ::testing::UnitTest::GetInstance()->current_test_info()->name() + ".ini");
  }
  void TearDown() override { fs::remove(path_); }
  void Write(const std::string& bytes) const { std::ofstream(path_, std::ios::binary) << bytes; }

  fs::path path_;
};

// Only keys of [controllers] count, and the first of two equal keys wins, so twice gives 2. Text
// after the number is dropped ("4 players" gives 3), and an unknown word such as x means any
// player without a warning.
TEST_F(SlotsFile, ValuesReadAsSlots) {
  Write("[gamepad1]\nkept-out = 1\n"
        "[controllers]\n"
        "auto-pad = auto\n"
        "zero-pad = 0\n"
        "seven-pad = 7\n"
        "letter-pad = x\n"
        "none-pad = none\n"
        "two-pad = 2\n"
        "four-pad = 4 players\n"
        "negative-pad = -1\n"
        "twice = 3\n"
        "twice = 1\n"
        " = 1\n"
        "long = " + std::string(300, '1') + "\n"
        "[features]\nafter = 1\n");
  ::testing::internal::CaptureStderr();
  const recomp::ControllerSlots slots = recomp::ReadControllerSlots(path_.string());
  const std::string warnings = ::testing::internal::GetCapturedStderr();
  const recomp::ControllerSlots expected = {
      {"auto-pad", -1}, {"letter-pad", -1}, {"none-pad", -2}, {"two-pad", 1}, {"four-pad", 3}, {"twice", 2}};
  EXPECT_EQ(slots, expected);
  // "0", "7", "-1" and the over-long line.
  EXPECT_EQ(std::count(warnings.begin(), warnings.end(), '\n'), 4) << warnings;
  EXPECT_EQ(warnings.rfind("bindings: ", 0), 0u);
}

TEST_F(SlotsFile, WrittenSlotsReadBack) {
  Write("; pads\n[controllers]\nold = 3\n");
  recomp::Ini settings(path_);
  settings.load();
  // The file already says old = 3; since the first of equal keys wins, appending a second old line
  // instead of replacing it would read back as 2.
  const recomp::ControllerSlots slots = {{"old", 0}, {"fresh", -2}, {"any", -1}, {"last", 3}};
  recomp::WriteControllerSlots(settings, slots);
  ASSERT_TRUE(settings.save());
  EXPECT_EQ(recomp::ReadControllerSlots(path_.string()), slots);
  EXPECT_TRUE(recomp::ReadControllerSlots(std::string()).empty());
}

TEST(PadIdentity, FurtherPadsOfOneGuidAreNumbered) {
  const std::vector<std::string> guids = {"aa", "bb", "aa", "aa", "bb"};
  const char* const expected[] = {"aa", "bb", "aa-2", "aa-3", "bb-2"};
  for (size_t i = 0; i < guids.size(); ++i) EXPECT_EQ(recomp::PadIdentity(guids, i), expected[i]);
  EXPECT_EQ(recomp::PadIdentity(guids, 5), "");
}

// Expected values are indexes into open. With d held for player 4, pads 1, 2 and 3 fill the first
// three players and e is left over.
TEST(ChoosePlayerPads, SlotsFirstThenFreePadsInOrder) {
  const struct {
    const char* what;
    recomp::ControllerSlots slots;
    std::vector<std::string> open;
    int players;
    std::array<int, 4> expected;
  } kCases[] = {
      {"no slots: in order", {}, {"a", "b", "c"}, 2, {0, 1, -1, -1}},
      {"the second pad named for player 1", {{"g-2", 0}}, {"g", "g-2"}, 2, {1, 0, -1, -1}},
      {"a pad kept out is never used", {{"a", -2}}, {"a", "b"}, 2, {1, -1, -1, -1}},
      {"a slot beyond the players is any free one", {{"a", 2}}, {"b", "a"}, 2, {0, 1, -1, -1}},
      {"two pads for one player: the later one is free", {{"a", 1}, {"b", 1}}, {"a", "b"}, 2, {1, 0, -1, -1}},
      {"an empty identity is free", {{"", 0}}, {"", "b"}, 2, {0, 1, -1, -1}},
      {"four players", {{"d", 3}}, {"d", "a", "b", "c", "e"}, 4, {1, 2, 3, 0}},
      {"more than four players counts four", {}, {"a", "b", "c", "d", "e"}, 9, {0, 1, 2, 3}},
      {"no players", {}, {"a"}, 0, {-1, -1, -1, -1}},
  };
  for (const auto& c : kCases) {
    SCOPED_TRACE(c.what);
    // The 7s expose any entry the call leaves unwritten, because a player without a pad must get
    // -1.
    std::array<int, 4> pads{7, 7, 7, 7};
    recomp::ChoosePlayerPads(c.slots, c.open, c.players, pads.data());
    EXPECT_EQ(pads, c.expected);
  }
}

}  // namespace
