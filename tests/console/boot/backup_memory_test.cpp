/*
 * Drives BackupMemory through a real file in a scratch directory and compares its three views: the
 * image in memory, the list of saves and the file on disk. A save occupies a chain of 64-byte
 * blocks whose numbers are stored in front of its data, and two blocks of the image are taken
 * before any save exists. Open comes first in each test, since it sets the size and loads or
 * creates the file. Import answers 0 when stored, 2 when the name exists and overwriting is off,
 * and 3 when there is no room.
 */
#include "console/boot/backup_memory.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>

#include "tests/support/file_size_limit.h"

using nemrecomp::bup::BackupFile;
using nemrecomp::bup::BackupMemory;
namespace fs = std::filesystem;

namespace {

class BackupMemoryTest : public ::testing::Test {
 protected:
  void SetUp() override {
    // Process id and test name keep tests that run at the same time out of each other's directory.
    dir_ = fs::temp_directory_path() / ("backup-test-" + std::to_string(::getpid()) + "-" +
                                        ::testing::UnitTest::GetInstance()->current_test_info()->name());
    fs::remove_all(dir_);
    fs::create_directories(dir_);
    path_ = (dir_ / "backup.bin").string();
  }
  void TearDown() override { fs::remove_all(dir_); }

  // A file that cannot be opened gives an empty vector, not an error, so a caller that cares must
  // compare the content or size.
  static std::vector<uint8_t> ReadFile(const std::string& p) {
    std::ifstream in(p, std::ios::binary);
    return {std::istreambuf_iterator<char>(in), {}};
  }
  static BackupFile Save(const std::string& name, size_t size, uint8_t fill = 0x11) {
    return BackupFile{name, "comment", 1, 12345, std::vector<uint8_t>(size, fill)};
  }

  fs::path dir_;
  std::string path_;
};

TEST_F(BackupMemoryTest, BlockCountsFollowTheStreamLayout) {
  // The first block has 30 bytes for block numbers and data, later ones 60. The list takes 2 bytes
  // per further block plus a 2-byte end mark. So 28 + 2 fills one block, and 1000 bytes need 18:
  // 30 + 17 * 60 = 1050 holds 1000 + 36, while 17 blocks give only 990.
  struct Case {
    uint32_t size, blocks;
  } cases[] = {{0, 1}, {28, 1}, {29, 2}, {1000, 18}};
  for (const Case& c : cases) {
    EXPECT_EQ(BackupMemory::BlocksFor(c.size), c.blocks) << c.size;
    BackupMemory m;
    m.Open(path_, 32768);
    // All cases share one path and Open keeps a valid image, so without formatting the second
    // import of "S" would be refused with 2.
    m.Format();
    ASSERT_EQ(m.Import(Save("S", c.size), false), 0);
    auto list = m.List();
    ASSERT_EQ(list.size(), 1u);
    EXPECT_EQ(list[0].blockCount, c.blocks) << c.size;
    EXPECT_EQ(m.GetUsedBlocks(), 2 + c.blocks);
    auto back = m.Export("S");
    ASSERT_TRUE(back);
    EXPECT_EQ(back->data.size(), c.size);
  }
}

TEST_F(BackupMemoryTest, ThousandByteSaveListContinuesIntoSecondBlock) {
  BackupMemory m;
  m.Open(path_, 32768);
  BackupFile f = Save("LONGSAVE", 1000);
  for (size_t i = 0; i < f.data.size(); ++i) f.data[i] = uint8_t(i * 7);
  ASSERT_EQ(m.Import(f, false), 0);
  auto entries = m.Scan();
  ASSERT_EQ(entries.size(), 1u);
  EXPECT_EQ(entries[0].blockCount, 18u);
  // The stream offset skips the 4 bytes at the head of each block: 30 bytes of header, then 17
  // block numbers and the end mark, 36 bytes. Only 30 of those fit in the first block, so the last
  // 6 spill into the second.
  EXPECT_EQ(entries[0].dataOffset, 66u);
  EXPECT_EQ(m.Export("LONGSAVE")->data, f.data);
  // The file mirrors the image.
  EXPECT_EQ(ReadFile(path_), m.Image());
}

TEST_F(BackupMemoryTest, ImportOverwriteRules) {
  BackupMemory m;
  m.Open(path_, 64 * 10);  // 8 blocks for saves
  ASSERT_EQ(m.Import(Save("A", 200), false), 0);  // 4 blocks
  const auto before = m.Image();
  EXPECT_EQ(m.Import(Save("A", 10, 0x22), false), 2);
  EXPECT_EQ(m.Image(), before);
  ASSERT_EQ(m.Import(Save("B", 200), false), 0);  // full now
  // Even a one-block save is refused, as A and B hold all 8 blocks.
  EXPECT_EQ(m.Import(Save("C", 10), false), 3);
  // Replacing A may reuse A's own blocks.
  EXPECT_EQ(m.Import(Save("A", 200, 0x33), true), 0);
  EXPECT_EQ(m.Export("A")->data, std::vector<uint8_t>(200, 0x33));
  EXPECT_TRUE(m.Delete("B"));
  EXPECT_FALSE(m.Delete("B"));
  EXPECT_EQ(m.List().size(), 1u);
}

TEST_F(BackupMemoryTest, DamagedChainHidesTheSave) {
  BackupMemory m;
  m.Open(path_, 32768);
  ASSERT_EQ(m.Import(Save("OK", 10), false), 0);
  ASSERT_EQ(m.Import(Save("BROKEN", 100), false), 0);
  auto image = m.Image();
  auto entries = m.Scan();
  ASSERT_EQ(entries.size(), 2u);
  // Point BROKEN's second block number past the image's end.
  const size_t first = entries[1].firstBlock * 64 + 4;
  image[first + 30] = 0x7F;
  image[first + 31] = 0xFF;
  m.SetImage(image, false);
  ASSERT_EQ(m.List().size(), 1u);
  EXPECT_EQ(m.List()[0].name, "OK");
  EXPECT_FALSE(m.Export("BROKEN"));
  // Two reserved blocks plus the one of "OK"; the blocks of the damaged save no longer count as
  // used.
  EXPECT_EQ(m.GetUsedBlocks(), 3u);
}

TEST_F(BackupMemoryTest, OpenKeepsAValidImageAndFormatsAMissingOne) {
  {
    BackupMemory m;
    m.Open(path_, 32768);
    EXPECT_TRUE(m.IsHeaderValid());
    EXPECT_EQ(m.GetUsedBlocks(), 2u);
    ASSERT_EQ(m.Import(Save("KEEP", 5), false), 0);
  }
  BackupMemory again;
  again.Open(path_, 32768);
  EXPECT_TRUE(again.Export("KEEP"));
  EXPECT_FALSE(fs::exists(path_ + ".bak"));
}

TEST_F(BackupMemoryTest, OpenKeepsAForeignFileAside) {
  {
    std::ofstream out(path_, std::ios::binary);
    out << "my own notes, not a backup image";
  }
  BackupMemory m;
  m.Open(path_, 32768);
  EXPECT_TRUE(m.IsHeaderValid());
  ASSERT_TRUE(fs::exists(path_ + ".bak"));
  std::vector<uint8_t> kept = ReadFile(path_ + ".bak");
  EXPECT_EQ(std::string(kept.begin(), kept.end()), "my own notes, not a backup image");
  EXPECT_EQ(ReadFile(path_).size(), 32768u);
}

TEST_F(BackupMemoryTest, FailedWriteKeepsTheOldFile) {
  BackupMemory m;
  m.Open(path_, 32768);
  ASSERT_EQ(m.Import(Save("FIRST", 5), false), 0);
  const auto onDisk = ReadFile(path_);
  {
    // The image is 32768 bytes, so it cannot be written under this limit.
    FileSizeLimit limit(1000);
    EXPECT_EQ(m.Import(Save("SECOND", 5), false), 0);  // the guest is still told it was stored
  }
  EXPECT_EQ(ReadFile(path_), onDisk);
  // The new save lives on in memory although the disk still has the old image.
  EXPECT_TRUE(m.Export("SECOND"));
  for (const auto& entry : fs::directory_iterator(dir_))
    EXPECT_EQ(entry.path().filename(), "backup.bin") << "temporary file left behind";
}

TEST_F(BackupMemoryTest, SetImageIgnoresAnotherSize) {
  BackupMemory m;
  m.Open(path_, 32768);
  const auto before = m.Image();
  m.SetImage(std::vector<uint8_t>(100, 1), true);
  EXPECT_EQ(m.Image(), before);
}

}  // namespace
