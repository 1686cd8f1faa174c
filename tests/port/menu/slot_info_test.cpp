// A save slot as the menu reads it from the state file and its two side files: which side files
// are believed, and which thumbnails are read.
#include <gtest/gtest.h>
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <ctime>
#include <filesystem>
#include <fstream>
#include <optional>

#include "port/menu/slot_info.h"
#include "tests/support/special_files.h"

namespace {

namespace fs = std::filesystem;

std::string Thumb(int width, int height, size_t pixelBytes, const char* magic = "RCTHUMB1") {
  std::string t = magic;
  t += char(width & 0xFF);
  t += char(width >> 8);
  t += char(height & 0xFF);
  t += char(height >> 8);
  for (size_t i = 0; i < pixelBytes; ++i) t += char(i * 7 + 1);
  return t;
}

std::string Local(int64_t seconds) {
  const std::time_t t = std::time_t(seconds);
  std::tm local{};
  localtime_r(&t, &local);
  char text[64];
  return std::string(text, std::strftime(text, sizeof text, "%b %d %H:%M", &local));
}

class SlotInfoTest : public testing::Test {
 protected:
  void SetUp() override {
    dir = testing::TempDir() + "slot-info-" + std::to_string(::getpid()) + "-" +
          testing::UnitTest::GetInstance()->current_test_info()->name();
    fs::remove_all(dir);
    fs::create_directories(dir);
    state = dir + "/state1.bin";
  }
  void TearDown() override { fs::remove_all(dir); }

  // The state file, written at the given time (seconds of the system clock).
  void State(int64_t modified) {
    std::ofstream(state, std::ios::binary) << "TSRS";
    const auto sys = std::chrono::system_clock::time_point(std::chrono::seconds(modified));
    fs::last_write_time(state, std::chrono::file_clock::from_sys(sys));
  }
  void Side(const std::string& suffix, const std::string& bytes) {
    std::ofstream(state + suffix, std::ios::binary) << bytes;
  }

  std::string dir, state;
};

constexpr int64_t kSaved = 1900000000;

TEST_F(SlotInfoTest, WithAndWithoutSideFiles) {
  EXPECT_FALSE(port::ReadSlotInfo(state).used) << "no state file";
  fs::create_directories(state + ".dir");
  EXPECT_FALSE(port::ReadSlotInfo(state + ".dir").used) << "a folder is no state";

  State(kSaved);
  recomp::MenuSlotInfo bare = port::ReadSlotInfo(state);
  EXPECT_TRUE(bare.used);
  EXPECT_EQ(bare.when, Local(kSaved)) << "without side files the state file's own time";
  EXPECT_EQ(bare.where, "");
  EXPECT_TRUE(bare.thumbnail.empty());

  const struct {
    int64_t sideBefore;  // how long before the state file the side files were written
    bool believed;
  } kCases[] = {{0, true}, {5, true}, {6, false}, {-100, true}};
  Side(".thumb", Thumb(2, 1, 6));
  for (const auto& c : kCases) {
    Side(".info", "note=x\r\nwhen=" + std::to_string(kSaved - c.sideBefore) + " rest\r\nwhere=Stage 2, round 1\r\n");
    const recomp::MenuSlotInfo info = port::ReadSlotInfo(state);
    EXPECT_TRUE(info.used);
    EXPECT_EQ(info.when, Local(c.believed ? kSaved - c.sideBefore : kSaved)) << c.sideBefore;
    EXPECT_EQ(info.where, c.believed ? "Stage 2, round 1" : "") << c.sideBefore;
    EXPECT_EQ(info.thumbnail.size(), c.believed ? 2u : 0u) << c.sideBefore;
  }

  // A later line of a kind wins; an ".info" without "when=" is not believed.
  Side(".info", "where=one\nwhen=" + std::to_string(kSaved) + "\nwhere=two\n");
  EXPECT_EQ(port::ReadSlotInfo(state).where, "two");
  Side(".info", "where=alone\n");
  const recomp::MenuSlotInfo noWhen = port::ReadSlotInfo(state);
  EXPECT_EQ(noWhen.where, "");
  EXPECT_EQ(noWhen.when, Local(kSaved));
  // A "when=" far beyond any clock must not overflow the comparison.
  Side(".info", "when=9223372036854775807\nwhere=far\n");
  EXPECT_EQ(port::ReadSlotInfo(state).where, "far");
}

// A side file that is no file is passed over with one line naming it: the slot shows as without it,
// and the menu never waits on a FIFO or reads /dev/zero.
TEST_F(SlotInfoTest, SpecialSideFiles) {
  State(kSaved);
  for (const char* suffix : {".info", ".thumb"}) {
    for (const SpecialFile& special : SpecialFiles()) {
      SCOPED_TRACE(std::string(suffix) + " " + special.what);
      fs::remove_all(state + ".info");
      fs::remove_all(state + ".thumb");
      Side(".info", "when=" + std::to_string(kSaved) + "\nwhere=Roof\n");
      Side(".thumb", Thumb(2, 1, 6));
      ASSERT_TRUE(MakeSpecialFile(special.what, state + suffix));
      testing::internal::CaptureStderr();
      const recomp::MenuSlotInfo info = port::ReadSlotInfo(state);
      const std::string said = testing::internal::GetCapturedStderr();
      EXPECT_TRUE(info.used);
      EXPECT_EQ(info.when, Local(kSaved));
      EXPECT_EQ(info.where, std::string(suffix) == ".info" ? "" : "Roof");
      EXPECT_EQ(info.thumbnail.size(), std::string(suffix) == ".info" ? 0u : 0u);
      EXPECT_EQ(said.rfind("menu: " + state + suffix + ": ", 0), 0u) << said;
      EXPECT_NE(said.find(special.reason), std::string::npos) << said;
      EXPECT_EQ(std::count(said.begin(), said.end(), '\n'), 1) << said;
    }
  }
}

TEST_F(SlotInfoTest, Thumbnails) {
  State(kSaved);
  Side(".info", "when=" + std::to_string(kSaved) + "\nwhere=here\n");
  const struct {
    std::string bytes;
    int width, height;  // 0: no thumbnail
  } kCases[] = {
      {Thumb(2, 1, 6), 2, 1},
      {Thumb(1024, 1, 1024 * 3), 1024, 1},
      {Thumb(1, 1024, 1024 * 3 + 10), 1, 1024},
      {Thumb(0, 10, 30), 0, 0},
      {Thumb(10, 0, 30), 0, 0},
      {Thumb(1025, 10, 1025 * 30), 0, 0},
      {Thumb(2, 2, 11), 0, 0},         // cut short by one byte
      {Thumb(1024, 1024, 100), 0, 0},  // a large picture announced over a small file
      {Thumb(2, 1, 6, "RCTHUMB2"), 0, 0},
      {"RCTHUMB1\x02", 0, 0},
  };
  for (const auto& c : kCases) {
    Side(".thumb", c.bytes);
    const recomp::MenuSlotInfo info = port::ReadSlotInfo(state);
    EXPECT_EQ(info.where, "here") << "a damaged thumbnail leaves the rest of the slot";
    EXPECT_EQ(info.width, c.width) << c.bytes.size();
    EXPECT_EQ(info.height, c.height) << c.bytes.size();
    EXPECT_EQ(info.thumbnail.size(), size_t(c.width) * size_t(c.height)) << c.bytes.size();
  }

  Side(".thumb", Thumb(2, 1, 0) + std::string("\x10\x20\x30\xA0\xB0\xC0", 6));
  const recomp::MenuSlotInfo info = port::ReadSlotInfo(state);
  ASSERT_EQ(info.thumbnail.size(), 2u);
  EXPECT_EQ(info.thumbnail[0], 0xFF302010u) << "the bytes in red, green, blue order, opaque";
  EXPECT_EQ(info.thumbnail[1], 0xFFC0B0A0u);
}

}  // namespace
