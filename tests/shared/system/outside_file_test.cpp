// Opening files from outside: regular files are read whole, everything else is refused at once with
// a line that names the path and what it is.
#include "shared/system/outside_file.h"

#include <gtest/gtest.h>
#include <unistd.h>

#include <fstream>

#include "tests/support/special_files.h"

namespace {

namespace fs = std::filesystem;
using Status = recomp::OutsideFile::Status;

// Runs the outside-file readers against real files in a scratch folder that is made before each
// test and removed after it. Tests put regular files, links and special files there, then compare
// status, bytes and error text. One test opens a file without reading it whole and checks the
// descriptor's flags and its handover on a move.
class OutsideFile : public ::testing::Test {
 protected:
  void SetUp() override {
    // A socket's name must fit 108 bytes, so the folder is short and under /tmp.
    dir_ = fs::path("/tmp") / ("outside-file-" + std::to_string(::getpid()));
    fs::create_directories(dir_);
  }
  void TearDown() override {
    // With an error code, a failed removal is ignored instead of throwing out of the teardown.
    std::error_code ec;
    fs::remove_all(dir_, ec);
  }
  fs::path Write(const std::string& name, const std::string& bytes) {
    // The temporary stream closes at the end of this statement, so the bytes are in the file
    // before its path is returned.
    std::ofstream(dir_ / name, std::ios::binary) << bytes;
    return dir_ / name;
  }
  fs::path dir_;
};

TEST_F(OutsideFile, SpecialFilesAreRefusedNamingPathAndKind) {
  for (const SpecialFile& special : SpecialFiles()) {
    SCOPED_TRACE(special.what);
    const fs::path path = dir_ / special.what;
    // A failure here ends the whole test, so the kinds after it are not tried.
    ASSERT_TRUE(MakeSpecialFile(special.what, path));
    const recomp::OutsideFile read = recomp::ReadOutsideFile(path, {1 << 20});
    EXPECT_EQ(read.status, Status::kRefused);
    EXPECT_TRUE(read.bytes.empty());
    EXPECT_NE(read.error.find(path.string()), std::string::npos) << read.error;
    EXPECT_NE(read.error.find(special.reason), std::string::npos) << read.error;
    EXPECT_EQ(read.error.find('\n'), std::string::npos) << read.error;
    // The check without reading must give the very same line as the read.
    EXPECT_EQ(recomp::CheckOutsideFile(path, {1 << 20}), read.error);
  }
}

TEST_F(OutsideFile, RegularFilesLinksAndBounds) {
  const fs::path small = Write("small.ini", "a=1\n");
  const fs::path empty = Write("empty.ini", "");
  fs::create_symlink(small, dir_ / "link.ini");
  fs::create_symlink(dir_ / "nowhere", dir_ / "dangling.ini");
  struct Case {
    const char* name;
    fs::path path;
    recomp::OutsideFileRules rules;
    Status status;
    std::string bytes;
    const char* reason;
  };
  // The bound is inclusive: the four bytes of "a=1\n" pass with 4 and are refused with 3, and an
  // empty file passes with 0.
  const Case cases[] = {
      {"whole file", small, {4}, Status::kRead, "a=1\n", ""},
      {"empty file", empty, {0}, Status::kRead, "", ""},
      {"one byte over the bound", small, {3}, Status::kRefused, "", "larger than the 3 bytes"},
      {"link followed", dir_ / "link.ini", {64}, Status::kRead, "a=1\n", ""},
      {"link refused", dir_ / "link.ini", {64, recomp::Links::kRefuse}, Status::kRefused, "", "a link"},
      {"dangling link", dir_ / "dangling.ini", {64}, Status::kMissing, "", "No such file"},
      {"missing", dir_ / "none.ini", {64}, Status::kMissing, "", "No such file"},
      {"under a file", small / "x", {64}, Status::kMissing, "", "Not a directory"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    const recomp::OutsideFile read = recomp::ReadOutsideFile(c.path, c.rules);
    EXPECT_EQ(read.status, c.status);
    EXPECT_EQ(read.bytes, c.bytes);
    // An empty reason is found in any text, so for successful cases only the next check demands an
    // empty error.
    EXPECT_NE(read.error.find(c.reason), std::string::npos) << read.error;
    EXPECT_EQ(read.ok(), read.error.empty());
  }
}

TEST_F(OutsideFile, OpenedFileReadsBlockingFromTheStart) {
  const fs::path path = Write("data.bin", std::string(5000, 'x'));
  recomp::OutsideFile::Status status;
  std::string error;
  recomp::OutsideFd file = recomp::OpenOutsideFile(path, {5000}, &status, &error);
  ASSERT_TRUE(file.valid()) << error;
  EXPECT_EQ(status, Status::kRead);
  EXPECT_EQ(file.size(), 5000u);
  EXPECT_EQ(::fcntl(file.fd(), F_GETFL) & O_NONBLOCK, 0);
  EXPECT_NE(::fcntl(file.fd(), F_GETFD) & FD_CLOEXEC, 0);
  // Noted before the move, which leaves the source invalid; the new owner must hold this same
  // descriptor, not a duplicate.
  const int fd = file.fd();
  recomp::OutsideFd moved = std::move(file);
  EXPECT_FALSE(file.valid());
  EXPECT_EQ(moved.fd(), fd);
}

}  // namespace
