// ISO 9660 files of a console disc: the test disc in each of its images, and the naming and walking
// rules on small made-up file systems.
#include "shared/disc/disc_files.h"

#include <gtest/gtest.h>

#include <cstring>
#include <functional>

#include "tests/support/disc_test_util.h"

using disctest::Built;
using disctest::IsoBuilder;
using disctest::IsoRecord;
using disctest::Load;
using port::DiscFiles;

namespace {

// ISO 9660 names a directory's own record with a single 0 byte and its parent's with a single 1
// byte. The length is given explicitly because a string made from the literal "\0" would be empty.
const std::string kSelf(1, '\0'), kParent(1, '\1');

class TestDiscFiles : public ::testing::TestWithParam<const char*> {};

TEST_P(TestDiscFiles, BootAreaFirstFileAndFiles) {
  const auto boot = Load(std::string(KESTRUNE_BINARY_DIR) + "/console-programs/sh2/testdisc_boot.bin");
  const auto program = Load(std::string(KESTRUNE_BINARY_DIR) + "/console-programs/sh2/testdisc_program.bin");
  ASSERT_EQ(boot.size(), 0x1000u);
  DiscFiles disc;
  ASSERT_TRUE(disc.Open(Built(GetParam())));
  // The system area is the 16 blocks of 2048 bytes before the volume descriptor; the boot program
  // fills just the first 4096 bytes of it.
  ASSERT_EQ(disc.systemArea.size(), 32768u);
  EXPECT_EQ(0, std::memcmp(disc.systemArea.data(), boot.data(), boot.size()));
  // Bytes 240 to 243 hold the load address, high byte first.
  const uint8_t* load = &disc.systemArea[240];
  EXPECT_EQ(uint32_t(load[0]) << 24 | load[1] << 16 | load[2] << 8 | load[3], 0x06004000u);
  std::vector<uint8_t> bytes;
  ASSERT_TRUE(disc.ReadFirstFile(bytes));
  EXPECT_EQ(bytes, program);
  // Lookup ignores case, and the first file can also be read by its name.
  ASSERT_TRUE(disc.Read("0program.bin", bytes));
  EXPECT_EQ(bytes, program);
  ASSERT_TRUE(disc.Read("ABOUT.TXT", bytes));
  EXPECT_EQ(std::string(bytes.begin(), bytes.end()).rfind("Kestrune port test disc.", 0), 0u);
  EXPECT_TRUE(disc.Read("NOTE.TXT", bytes));
  // Files are found by bare name alone, so a path does not match.
  EXPECT_FALSE(disc.Read("DATA/NOTE.TXT", bytes));
  std::vector<std::string> names;
  for (const auto& [name, file] : disc.files) names.push_back(name);
  EXPECT_EQ(names, (std::vector<std::string>{"0PROGRAM.BIN", "ABOUT.TXT", "NOTE.TXT"}));
}

INSTANTIATE_TEST_SUITE_P(Images, TestDiscFiles, ::testing::Values("testdisc.iso", "testdisc.cue", "testdisc.chd"));

TEST(DiscFiles, AudioTracksOfTheTestDisc) {
  const auto track2 = Load(Built("testdisc (Track 2).bin"));
  DiscFiles disc;
  ASSERT_TRUE(disc.Open(Built("testdisc.chd")));
  // A data track and a track that does not exist both count 0 audio sectors, so the count alone
  // does not tell them apart.
  EXPECT_EQ(disc.AudioSectors(1), 0u);
  EXPECT_EQ(disc.AudioSectors(2), 750u);
  EXPECT_EQ(disc.AudioSectors(3), 0u);
  uint8_t sector[2352];
  ASSERT_TRUE(disc.ReadAudioSector(2, 749, sector));
  // The track's file begins with 150 sectors that come before the track's sector 0, so sector 749
  // is found at sector 899 of the file.
  EXPECT_EQ(0, std::memcmp(sector, &track2[(150 + 749) * 2352], 2352));
  EXPECT_FALSE(disc.ReadAudioSector(2, 750, sector));
  EXPECT_FALSE(disc.ReadAudioSector(1, 0, sector));
  uint8_t block[2048];
  ASSERT_TRUE(disc.ReadSector(16, block));
  // Block 16 is the volume descriptor: a type byte, then the identifier at offset 1.
  EXPECT_EQ(0, std::memcmp(block + 1, "CD001", 5));
}

TEST(DiscFiles, AudioSectorsOfALongTrack) {
  disctest::Scratch dir("files-audio");
  // 60000 sectors come to about 141 MB, which a sparse file need not take up on the disk.
  disctest::SparseFile(dir / "d.bin", 2352ull * 60000);
  disctest::SaveText(dir / "d.cue", "FILE d.bin BINARY\nTRACK 01 MODE1/2352\nINDEX 01 00:00:00\n"
                                    "TRACK 02 AUDIO\nINDEX 01 10:00:00\n");
  DiscFiles disc;
  // Open fails, yet the tracks it has read by then stay in `disc` and can be queried.
  EXPECT_FALSE(disc.Open((dir / "d.cue").string()));  // no file system on it
  // Ten minutes at 75 sectors a second are 45000 sectors, plus 150. The last track runs to the end
  // of the file: 60000 - 45000 = 15000.
  EXPECT_EQ(disc.image.tracks[1].start, 45150u);
  EXPECT_EQ(disc.AudioSectors(2), 15000u);
}

// Opens `iso` written to a scratch file.
bool OpenIso(DiscFiles& disc, const IsoBuilder& iso, const std::string& test) {
  // Numbers the folders, so that a test calling this in a loop gets a new one each time.
  static int n = 0;
  disctest::Scratch* dir = new disctest::Scratch("files-" + test + std::to_string(n++));
  disctest::Save(*dir / "d.iso", iso.image);
  const bool ok = disc.Open((*dir / "d.iso").string());
  delete dir;  // the image keeps its file open; the name may go
  return ok;
}

TEST(DiscFiles, NamesAreBareAndUpperCase) {
  IsoBuilder iso(40);
  iso.Root(20, 2048);
  iso.Directory(20, {{kSelf, 20, 2048, true}, {kParent, 20, 2048, true}, {"0.BIN;1", 30, 5000},
                     {"DATA", 21, 2048, true}, {"abs.txt;1", 33, 0}, {"README.;1", 34, 10}});
  iso.Directory(21, {{kSelf, 21, 2048, true}, {kParent, 20, 2048, true}, {"STAGE.BIN;1", 35, 100}});
  std::vector<uint8_t> content(5000);
  for (size_t i = 0; i < content.size(); ++i) content[i] = uint8_t(i * 31);
  iso.File(30, content);
  DiscFiles disc;
  ASSERT_TRUE(OpenIso(disc, iso, "names"));
  // The records for the directory itself and its parent come first but are no files, so the first
  // file is the one at block 30.
  EXPECT_EQ(disc.firstFile.lba, 30u);
  EXPECT_EQ(disc.firstFile.size, 5000u);
  std::vector<std::string> names;
  for (const auto& [name, file] : disc.files) names.push_back(name);
  // The version ";1" is dropped, letters become upper case, and the final dot of "README." stays.
  // DATA is missing because it is a directory, while its STAGE.BIN is listed without the folder.
  EXPECT_EQ(names, (std::vector<std::string>{"0.BIN", "ABS.TXT", "README.", "STAGE.BIN"}));
  std::vector<uint8_t> bytes;
  for (const char* name : {"0.bin", "0.BIN", "0.Bin"}) {
    ASSERT_TRUE(disc.Read(name, bytes)) << name;
    EXPECT_EQ(bytes, content);
  }
  // A version, a path, a name without its final dot and a directory all fail to match.
  for (const char* name : {"0.BIN;1", "DATA/STAGE.BIN", "README", "DATA"}) EXPECT_FALSE(disc.Read(name, bytes)) << name;
  EXPECT_TRUE(disc.Read("readme.", bytes));
  // Filled beforehand, so that reading the empty file has to clear the old bytes.
  bytes.assign(3, 1);
  ASSERT_TRUE(disc.Read("ABS.TXT", bytes));
  EXPECT_TRUE(bytes.empty());
  ASSERT_TRUE(disc.ReadFirstFile(bytes));
  EXPECT_EQ(bytes.size(), 5000u);
}

// The start block shows which copy won: 30 is the one in the root, 31 the one in A and 32 the one
// in B. A root file wins wherever its record stands; between two subdirectories the one listed
// first wins, so swapping A and B turns 31 into 32.
TEST(DiscFiles, WhichOfTwoFilesOfOneNameWins) {
  struct Case {
    const char* name;
    std::vector<IsoRecord> root;
    uint32_t want;
  };
  const Case cases[] = {
      {"root file behind the subdirectory", {{"A", 21, 2048, true}, {"X.BIN;1", 30, 1}}, 30},
      {"root file before the subdirectory", {{"X.BIN;1", 30, 1}, {"A", 21, 2048, true}}, 30},
      {"first subdirectory walked", {{"A", 21, 2048, true}, {"B", 22, 2048, true}, {"Y.BIN;1", 33, 1}}, 31},
      {"first subdirectory walked, other order", {{"B", 22, 2048, true}, {"A", 21, 2048, true}, {"Y.BIN;1", 33, 1}}, 32},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    IsoBuilder iso(40);
    iso.Root(20, 2048);
    iso.Directory(20, c.root);
    iso.Directory(21, {{"X.BIN;1", 31, 1}});
    iso.Directory(22, {{"X.BIN;1", 32, 1}});
    DiscFiles disc;
    ASSERT_TRUE(OpenIso(disc, iso, "wins"));
    EXPECT_EQ(disc.files.at("X.BIN").lba, c.want);
  }
}

TEST(DiscFiles, DirectoriesBelowEightLevelsAreNotRead) {
  IsoBuilder iso(60);
  iso.Root(20, 2048);
  iso.Directory(20, {{"TOP.BIN;1", 50, 1}, {"D1", 21, 2048, true}});
  // Directory number n sits in block 20 + n and holds Fn and the next directory, so D8 is in block
  // 28 and D9 in block 29. D9 is skipped without making Open fail.
  for (uint32_t level = 1; level <= 9; ++level) {
    std::vector<IsoRecord> records = {{"F" + std::to_string(level) + ";1", 50, 1}};
    if (level < 9) records.push_back({"D" + std::to_string(level + 1), 21 + level, 2048, true});
    iso.Directory(20 + level, records);
  }
  DiscFiles disc;
  ASSERT_TRUE(OpenIso(disc, iso, "depth"));
  EXPECT_EQ(disc.files.count("F8"), 1u);
  EXPECT_EQ(disc.files.count("F9"), 0u);
}

TEST(DiscFiles, RecordsSpanningBlocksAndLoops) {
  // A directory of two blocks whose first block ends early, and a subdirectory that lists the root
  // and itself again: the walk goes on in the next block and ends.
  IsoBuilder iso(40);
  iso.Root(20, 4096);
  std::vector<IsoRecord> many;
  // An ISO 9660 record takes 33 bytes plus the name, padded to an even length: 44 bytes for FILE0
  // to FILE9 and 46 for the rest. That is 2740 in all, more than one block, and a record may not
  // cross into the next block.
  for (int i = 0; i < 60; ++i) many.push_back({"FILE" + std::to_string(i) + ".BIN;1", 30, 1});
  many.push_back({"SUB1", 23, 2048, true});
  iso.Directory(20, many);
  iso.Directory(24, {{"LOOP", 24, 2048, true}, {"UP", 20, 4096, true}, {"DEEP.BIN;1", 31, 1}});
  iso.Directory(23, {{"LAST.BIN;1", 30, 1}, {"SUB", 24, 2048, true}});
  // The first block's unused tail starts with a zero length byte: the walk goes on in the second.
  DiscFiles disc;
  ASSERT_TRUE(OpenIso(disc, iso, "blocks"));
  // FILE59 lies in the second block. DEEP.BIN is listed after the two records that loop back, so
  // the walk must carry on past them.
  EXPECT_EQ(disc.files.count("FILE59.BIN"), 1u);
  EXPECT_EQ(disc.files.count("LAST.BIN"), 1u);
  EXPECT_EQ(disc.files.count("DEEP.BIN"), 1u);
}

TEST(DiscFiles, RefusedDiscs) {
  struct Case {
    const char* name;
    // Runs on a finished, valid image, so each case differs from a disc that opens by one thing. A
    // Directory call in here replaces the one built before it.
    std::function<void(IsoBuilder&)> damage;
    bool opens;
  };
  const Case cases[] = {
      {"valid", [](IsoBuilder&) {}, true},
      {"other identifier", [](IsoBuilder& i) { i.image[0] = 'X'; }, false},
      {"volume descriptor type 2", [](IsoBuilder& i) { i.Block(16)[0] = 2; }, true},
      {"no CD001", [](IsoBuilder& i) { i.Block(16)[3] = 'X'; }, false},
      {"root of directories only", [](IsoBuilder& i) { i.Directory(20, {{"SUB", 21, 2048, true}}); }, false},
      {"root beyond the image", [](IsoBuilder& i) { i.Root(5000, 2048); }, false},
      {"root of four gigabytes", [](IsoBuilder& i) { i.Root(20, 0xFFFFFFFFu); }, false},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    IsoBuilder iso(40);
    iso.Root(20, 2048);
    iso.Directory(20, {{"A.BIN;1", 30, 10}});
    iso.Directory(21, {{"B.BIN;1", 31, 10}});
    c.damage(iso);
    DiscFiles disc;
    EXPECT_EQ(OpenIso(disc, iso, "refused"), c.opens);
    // The disc is refused because its root has no first file, but the walk has already entered the
    // subdirectory's file in the table.
    if (std::string(c.name) == "root of directories only") {
      EXPECT_EQ(disc.files.count("B.BIN"), 1u);
    }
  }
  IsoBuilder iso(17);
  DiscFiles disc;
  // The blocks kept are 0 to 15, and the descriptor would be block 16.
  iso.image.resize(16 * 2048);  // ends before the volume descriptor
  EXPECT_FALSE(OpenIso(disc, iso, "short"));
}

}  // namespace
