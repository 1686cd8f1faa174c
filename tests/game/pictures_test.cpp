/*
 * Feeds made-up disc files to the picture export and records what it hands to its two sinks.
 * Program and Data build a program file with a table of screens and the data file it points into,
 * and StoredEntry builds entries for the bonus archive. Export installs the files as readers,
 * registers the pictures, runs the export and takes the readers away again, so no test sees
 * another's files.
 */
#include <gtest/gtest.h>

#include <map>
#include <string>
#include <vector>

#include "console/game_side/game_definition.h"
#include "console/runtime/host_callbacks.h"
#include "game/lzh.h"
#include "game/registration.h"

using namespace nemrecomp;

namespace {

// A screen is 112 sectors of 2048 bytes, 0x38000 in all.
constexpr size_t kScreen = 0x38000, kSector = 2048;

// A program file whose table of (112, sector) units starts at byte `at`, `count` screens from
// `first` on, with noise around it.
std::vector<u8> Program(size_t at, size_t count, u16 first = 0) {
  // The 0x11 filler cannot pass for an entry, whose first two bytes are 00 70, or 112.
  std::vector<u8> p(at + 4 * count + 64, 0x11);
  for (size_t i = 0; i < count; ++i) {
    // Each screen starts where the one before it ends: from 0 the sectors are 0, 112, 224 and so
    // on, stored with the high byte first.
    const u16 sector = u16(first + 112 * i);
    p[at + 4 * i] = 0x00;
    p[at + 4 * i + 1] = 0x70;
    p[at + 4 * i + 2] = u8(sector >> 8);
    p[at + 4 * i + 3] = u8(sector);
  }
  return p;
}

// A data file holding `screens` screens, each filled with its number plus `seed`.
std::vector<u8> Data(size_t screens, u8 seed = 0) {
  std::vector<u8> d(screens * kScreen);
  for (size_t i = 0; i < screens; ++i) std::fill_n(d.begin() + i * kScreen, kScreen, u8(i + seed));
  return d;
}

// Takes the CRC from the caller so that a test can store a wrong one.
std::vector<u8> StoredEntry(const std::string& name, const std::vector<u8>& data, u16 crc) {
  std::vector<u8> h = {u8(22 + name.size()), 0, '-', 'l', 'h', '0', '-'};
  auto u32le = [&](u32 v) {
    for (int i = 0; i < 4; ++i) h.push_back(u8(v >> (8 * i)));
  };
  u32le(u32(data.size()));
  u32le(u32(data.size()));
  u32le(0);
  h.push_back(0x20);
  h.push_back(0);  // level 0
  h.push_back(u8(name.size()));
  h.insert(h.end(), name.begin(), name.end());
  h.push_back(u8(crc));
  h.push_back(u8(crc >> 8));
  h.insert(h.end(), data.begin(), data.end());
  return h;
}

std::vector<u8> StoredEntry(const std::string& name, const std::vector<u8>& data) {
  return StoredEntry(name, data, lzh::Crc16(data.data(), data.size()));
}

struct Exported {
  std::vector<std::string> pictures;
  std::map<std::string, u8> firstPixel;
  std::vector<std::string> files;  // name "." extension
};

Exported Export(std::map<std::string, std::vector<u8>> main, std::map<std::string, std::vector<u8>> extra) {
  // The readers keep references to these maps, so the maps must not end with this call while a
  // reader is still installed.
  static std::map<std::string, std::vector<u8>> mainFiles, extraFiles;
  mainFiles = std::move(main);
  extraFiles = std::move(extra);
  auto reader = [](std::map<std::string, std::vector<u8>>& files) {
    return [&files](const std::string& name, std::vector<u8>& bytes) {
      auto it = files.find(name);
      if (it == files.end()) return false;
      bytes = it->second;
      return true;
    };
  };
  // Both readers have to be in place before the export runs, as it gets the files through them.
  SetDiscFileReader(reader(mainFiles));
  SetExtraDiscFileReader(reader(extraFiles));
  RegisterPictures();
  Exported out;
  PictureExport sinks;
  sinks.picture = [&](const std::string& name, const u8* pixels, int width, int height, int stride) {
    EXPECT_EQ(width, 352);
    EXPECT_EQ(height, 224);
    EXPECT_EQ(stride, 512);
    out.pictures.push_back(name);
    // Every byte of a screen has the same value, so one pixel tells which screen was exported.
    out.firstPixel[name] = pixels[0];
  };
  sinks.file = [&](const std::string& name, const std::vector<u8>&, const std::string& extension) {
    out.files.push_back(name + "." + extension);
  };
  TheGame()->exportPictures(sinks);
  SetDiscFileReader(nullptr);
  SetExtraDiscFileReader(nullptr);
  return out;
}

}  // namespace

TEST(Pictures, TheTableNeedsEightScreensInARow) {
  // Seven entries are too few. The eight in the next case start at byte 102, which is no multiple
  // of 4, so the search cannot go in whole entries. Names count from 1 and fill values from 0,
  // hence ending-05 with a 4.
  EXPECT_TRUE(Export({{"1ST_READ.DAT", Program(100, 7)}, {"KRN_DATA.DAT", Data(8)}}, {}).pictures.empty());
  const Exported eight = Export({{"1ST_READ.DAT", Program(102, 8)}, {"KRN_DATA.DAT", Data(8)}}, {});
  ASSERT_EQ(eight.pictures.size(), 8u);
  EXPECT_EQ(eight.pictures.front(), "ending-01");
  EXPECT_EQ(eight.pictures.back(), "ending-08");
  EXPECT_EQ(eight.firstPixel.at("ending-05"), 4);
}

TEST(Pictures, NamesPastNineAndScreensBeyondTheData) {
  // Table of 11 screens starting at sector 112: screen 11 lies past the data file's end.
  std::vector<u8> data = Data(12);
  // One byte short of twelve screens. The table starts at sector 112, so its eleventh entry is the
  // twelfth screen of the file and is cut off, while ending-01 shows fill value 1.
  data.resize(11 * kScreen + kScreen - 1);
  const Exported e = Export({{"1ST_READ.DAT", Program(0, 11, 112)}, {"KRN_DATA.DAT", data}}, {});
  ASSERT_EQ(e.pictures.size(), 10u);
  EXPECT_EQ(e.pictures[8], "ending-09");
  EXPECT_EQ(e.pictures[9], "ending-10");
  EXPECT_EQ(e.firstPixel.at("ending-01"), 1);
}

TEST(Pictures, TheOtherReleaseGivesOnlyScreensThatDiffer) {
  std::vector<u8> other = Data(9);
  // The ninth screen has no counterpart in the main release, so it counts as different as well.
  std::fill_n(other.begin() + 2 * kScreen, kScreen, u8(0x77));  // screen 3 differs
  const Exported e = Export({{"1ST_READ.DAT", Program(0, 8)}, {"KRN_DATA.DAT", Data(8)}},
                            {{"1ST_READ.DAT", Program(2, 9)}, {"KRN_DATA.DAT", other}});
  EXPECT_EQ(std::vector<std::string>(e.pictures.begin() + 8, e.pictures.end()),
            (std::vector<std::string>{"ending-03-japan", "ending-09-japan"}));
}

TEST(Pictures, BonusFilesKeepTheirExtensionsAndSafeNames) {
  std::vector<u8> archive;
  // BAD.BIN goes for its wrong CRC and ".." for its name. The others lose their slashes or drive
  // prefix and stay in archive order.
  for (const auto& entry : {StoredEntry("ABC", {1}), StoredEntry("A.B.TXT", {2, 3}), StoredEntry("BAD.BIN", {4}, 0x1234),
                            StoredEntry("..\\..\\EVIL.TXT", {5}), StoredEntry("..", {6}), StoredEntry("C:PIC.PNG", {7})})
    archive.insert(archive.end(), entry.begin(), entry.end());
  const Exported e = Export({{"OMAKE___.LZH", archive}}, {});
  EXPECT_EQ(e.files, (std::vector<std::string>{"bonus-ABC.bin", "bonus-A.B.TXT", "bonus-....EVIL.TXT", "bonus-PIC.PNG"}));
  EXPECT_TRUE(e.pictures.empty());
}
