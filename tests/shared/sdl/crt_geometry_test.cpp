// crt.ini: its place under the user's folder, the round trip, how forgiving its reader is, and the
// two functions that turn the geometry into a size and a shift.
#include "shared/sdl/crt_geometry.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <optional>
#include <string>

#include "tests/support/special_files.h"

namespace fs = std::filesystem;
namespace rs = recomp::sdl;

namespace {

std::string Slurp(const fs::path& p) {
  std::ifstream in(p, std::ios::binary);
  return {std::istreambuf_iterator<char>(in), {}};
}

// Points HOME at a fresh folder for one test (the per-user folder lives under it) and puts the old
// environment back afterwards.
class TemporaryHome {
 public:
  TemporaryHome() {
    const char* base = std::getenv("TEST_TMPDIR");
    folder_ = fs::path(base ? base : fs::temp_directory_path().string()) /
              ("crt-home-" + std::to_string(::getpid()) + "-" +
               ::testing::UnitTest::GetInstance()->current_test_info()->name());
    fs::remove_all(folder_);
    fs::create_directories(folder_);
    Keep("HOME", home_);
    Keep("XDG_DATA_HOME", data_);
    setenv("HOME", folder_.c_str(), 1);
    unsetenv("XDG_DATA_HOME");
  }
  ~TemporaryHome() {
    Put("HOME", home_);
    Put("XDG_DATA_HOME", data_);
    fs::remove_all(folder_);
  }
  const fs::path& Folder() const { return folder_; }

 private:
  static void Keep(const char* name, std::optional<std::string>& into) {
    if (const char* v = std::getenv(name)) into = v;
  }
  static void Put(const char* name, const std::optional<std::string>& value) {
    if (value)
      setenv(name, value->c_str(), 1);
    else
      unsetenv(name);
  }
  fs::path folder_;
  std::optional<std::string> home_, data_;
};

}  // namespace

TEST(CrtGeometryFile, RoundTripsUnderTheUsersFolder) {
  TemporaryHome home;
  const std::string path = rs::CrtGeometryPath();
  ASSERT_FALSE(path.empty());
  EXPECT_EQ(path.rfind(home.Folder().string(), 0), 0u) << path;
  EXPECT_NE(path.find("/recomp/CRT/crt.ini"), std::string::npos) << path;

  EXPECT_EQ(rs::LoadCrtGeometry(), rs::CrtGeometry{}) << "no file yet";
  rs::SaveCrtGeometry({2, -1, 0});
  EXPECT_EQ(Slurp(path),
            "# The CRT picture's size and place, for every recomp port on this machine (steps of 10 either way)\n"
            "width = 2\nacross = -1\ndown = 0\n");
  EXPECT_EQ(rs::LoadCrtGeometry(), (rs::CrtGeometry{2, -1, 0}));
  rs::SaveCrtGeometry({-10, 10, 7});
  EXPECT_EQ(rs::LoadCrtGeometry(), (rs::CrtGeometry{-10, 10, 7}));
  // Written through a temporary file: nothing else is left in the folder.
  EXPECT_EQ(std::distance(fs::directory_iterator(fs::path(path).parent_path()), fs::directory_iterator{}), 1);
}

TEST(CrtGeometryFile, AFailedSaveSaysSoAndLeavesTheOldFile) {
  TemporaryHome home;
  const std::string path = rs::CrtGeometryPath();
  rs::SaveCrtGeometry({1, 2, 3});
  const std::string blocked = (home.Folder() / "no-such-folder" / "crt.ini").string();
  ::testing::internal::CaptureStderr();
  EXPECT_FALSE(rs::SaveCrtGeometryTo(blocked, {4, 4, 4}));
  EXPECT_EQ(::testing::internal::GetCapturedStderr(), "crt picture: " + blocked + " could not be written\n");
  EXPECT_EQ(rs::LoadCrtGeometry(), (rs::CrtGeometry{1, 2, 3}));
}

// The window opens after this read: a crt.ini that is no file must be passed over at once.
TEST(CrtGeometryFile, SpecialFilesReadAsNoFileWithOneLine) {
  TemporaryHome home;
  const fs::path path = fs::path("/tmp") / ("crt-" + std::to_string(::getpid()) + ".ini");
  for (const SpecialFile& special : SpecialFiles()) {
    SCOPED_TRACE(special.what);
    ASSERT_TRUE(MakeSpecialFile(special.what, path));
    ::testing::internal::CaptureStderr();
    EXPECT_EQ(rs::LoadCrtGeometryFrom(path.string()), rs::CrtGeometry{});
    const std::string said = ::testing::internal::GetCapturedStderr();
    EXPECT_EQ(said.rfind("crt picture: " + path.string() + ": ", 0), 0u) << said;
    EXPECT_NE(said.find(special.reason), std::string::npos) << said;
    EXPECT_EQ(said.find('\n'), said.size() - 1) << said;
  }
  std::error_code ec;
  fs::remove_all(path, ec);
  // Larger than any crt.ini is refused whole rather than read in part.
  std::ofstream(path) << "width = 3\n" << std::string(64 * 1024, '#') << "\n";
  ::testing::internal::CaptureStderr();
  EXPECT_EQ(rs::LoadCrtGeometryFrom(path.string()), rs::CrtGeometry{});
  EXPECT_NE(::testing::internal::GetCapturedStderr().find("larger than"), std::string::npos);
  fs::remove(path, ec);
}

TEST(CrtGeometryFile, ReaderBoundsValuesAndPassesOverLinesItDoesNotKnow) {
  struct Case {
    const char* text;
    rs::CrtGeometry want;
  } cases[] = {
      {"width = 15\nacross = -12\n", {10, -10, 0}},
      {"down=4\n  width   =  -3\nacross\t= 2\n", {-3, 2, 4}},
      {"# comment\n[crt]\nwidth = 1\nother = 9\ndown = -2\n", {1, 0, -2}},
      {"WIDTH = 3\nWidth = 3\n", {0, 0, 0}},
      {"width = 1\nwidth = 6\n", {6, 0, 0}},
      {"width = 99999999999999999999\nacross = -99999999999999999999\n", {10, -10, 0}},
      {"width = abc\nacross = -\ndown = = 3\nwidth\n", {0, 0, 0}},
      {"width = 4\r\nacross = 5\r\n", {4, 5, 0}},
      {"", {0, 0, 0}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.text);
    EXPECT_EQ(rs::ParseCrtGeometry(c.text), c.want);
  }
  // A line longer than the reader's pieces is read in pieces, so a setting after 127 characters of
  // padding on the same line still counts, as it always has.
  EXPECT_EQ(rs::ParseCrtGeometry(std::string(127, 'x') + "down = 2\n"), (rs::CrtGeometry{0, 0, 2}));
}

TEST(CrtGeometryFile, SizeAndShift) {
  EXPECT_DOUBLE_EQ(rs::CrtHSize({}), 1.0);
  EXPECT_DOUBLE_EQ(rs::CrtHSize({5, 0, 0}), 1.1);
  EXPECT_DOUBLE_EQ(rs::CrtHSize({-10, 0, 0}), 0.8);
  EXPECT_EQ(rs::CrtHShift({}, 640, 320), 0);
  EXPECT_EQ(rs::CrtHShift({0, 3, 0}, 640, 320), 12);
  EXPECT_EQ(rs::CrtHShift({0, 3, 0}, 640, 0), 6);
  EXPECT_EQ(rs::CrtHShift({0, -3, 0}, 0, 0), -6);
  EXPECT_EQ(rs::CrtHShift({0, 1, 0}, 1920, 320), 12);
}
