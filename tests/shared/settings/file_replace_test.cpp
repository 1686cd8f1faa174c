/*
 * Checks that a file is replaced as a whole or not at all, and that temporary files are created
 * under names that differ between calls. The failure cases force a write to stop partway and aim
 * at a folder that does not exist.
 */
#include "shared/settings/file_replace.h"

#include <gtest/gtest.h>
#include <sys/stat.h>

#include <filesystem>
#include <fstream>

#include "tests/support/file_size_limit.h"

namespace fs = std::filesystem;

namespace {
std::string Slurp(const fs::path& p) {
  std::ifstream in(p, std::ios::binary);
  return {std::istreambuf_iterator<char>(in), {}};
}
}  // namespace

TEST(ReplaceFile, ReplacesWholeFileOrNothing) {
  fs::path dir = fs::temp_directory_path() / ("replace-test-" + std::to_string(::getpid()));
  fs::remove_all(dir);
  fs::create_directories(dir);
  const std::string path = (dir / "f.bin").string();
  std::vector<uint8_t> small(10, 'a'), big(100000, 'b');
  std::string error;
  ASSERT_TRUE(recomp::ReplaceFile(path, small, &error)) << error;
  EXPECT_EQ(Slurp(path), std::string(10, 'a'));
  struct stat st {};
  ASSERT_EQ(::stat(path.c_str(), &st), 0);
  // Either read bit, group or others, is enough. A file made by mkstemp has mode 0600 and would
  // fail here if it were moved into place unchanged.
  EXPECT_NE(st.st_mode & 0044, 0u) << "a replaced file keeps the usual permissions";
  {
    // 100000 bytes cannot fit under the limit of 4096, so the write fails partway. The block ends
    // the limit object's life before the later checks.
    FileSizeLimit limit(4096);
    EXPECT_FALSE(recomp::ReplaceFile(path, big, &error));
  }
  EXPECT_NE(error.find("f.bin"), std::string::npos);
  EXPECT_EQ(Slurp(path), std::string(10, 'a'));
  // The single entry is the old file; a leftover temporary file would make it two.
  EXPECT_EQ(std::distance(fs::directory_iterator(dir), fs::directory_iterator{}), 1);
  EXPECT_FALSE(recomp::ReplaceFile((dir / "missing" / "f.bin").string(), small, &error));
  fs::remove_all(dir);
}

// The file already exists when the name is returned, and removing it is up to the caller. An empty
// name means failure.
TEST(MakeTemporaryFile, NamesAreUnpredictableAndExist) {
  std::string a = recomp::MakeTemporaryFile("nemrecomp-backup-");
  std::string b = recomp::MakeTemporaryFile("nemrecomp-backup-");
  ASSERT_FALSE(a.empty());
  EXPECT_NE(a, b);
  EXPECT_NE(fs::path(a).filename().string().find("nemrecomp-backup-"), std::string::npos);
  EXPECT_TRUE(fs::exists(a));
  fs::remove(a);
  fs::remove(b);
}

TEST(MakeTemporaryFile, KeepsItsSuffix) {
  const std::string a = recomp::MakeTemporaryFile("nemrecomp-backup-1-", ".bin");
  ASSERT_FALSE(a.empty());
  EXPECT_EQ(a.substr(a.size() - 4), ".bin");
  std::filesystem::remove(a);
}
