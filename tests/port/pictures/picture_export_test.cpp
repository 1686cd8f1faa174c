// The picture export's sinks as the game's pictures hook calls them: file names, the console's
// 16-bit colours as they come out of the PNG files, files written as they are, and the counts.
#include "port/pictures/picture_export.h"

#include <gtest/gtest.h>
#include <unistd.h>

#include <filesystem>
#include <fstream>

#include "console/game_side/game_definition.h"
#include "tests/support/png_decode.h"

namespace {

std::vector<uint8_t> ReadAll(const std::string& path) {
  std::ifstream in(path, std::ios::binary);
  return {std::istreambuf_iterator<char>(in), {}};
}

bool DecodeRgb(const std::string& path, uint32_t& w, uint32_t& h, std::vector<uint8_t>& rgb) {
  return testsupport::DecodePngRgb(ReadAll(path), w, h, rgb);
}

// What the hook of a test hands the sinks.
std::function<void(nemrecomp::PictureExport&)> g_hook;
void Hook(nemrecomp::PictureExport& sinks) { g_hook(sinks); }

class PictureExportTest : public testing::Test {
 protected:
  void SetUp() override {
    kept = nemrecomp::TheGame()->exportPictures;
    nemrecomp::TheGame()->exportPictures = Hook;
    folder = testing::TempDir() + "picture-export-" + std::to_string(::getpid()) + "-" + testing::UnitTest::GetInstance()->current_test_info()->name();
    std::filesystem::remove_all(folder);
  }
  void TearDown() override {
    nemrecomp::TheGame()->exportPictures = kept;
    std::filesystem::remove_all(folder);
  }

  void (*kept)(nemrecomp::PictureExport&) = nullptr;
  std::string folder;
};

}  // namespace

TEST_F(PictureExportTest, PicturesBecomePngFiles) {
  // Three pixels a row in a stride of four: white, black (bit 15 alone), pure red; then blue,
  // mid grey, green. The fourth pixel of each row lies outside the picture.
  const uint8_t pixels[] = {0x7F, 0xFF, 0x80, 0x00, 0x00, 0x1F, 0xEE, 0xEE,
                            0x7C, 0x00, 0x42, 0x10, 0x03, 0xE0, 0xEE, 0xEE};
  g_hook = [&](nemrecomp::PictureExport& sinks) {
    sinks.picture("ending 01/a", pixels, 3, 2, 4);
    sinks.picture("", pixels, 1, 1, 1);
  };
  std::string error;
  for (int round = 0; round < 2; ++round) EXPECT_EQ(port::ExportPictures(folder, error), 2) << error;
  EXPECT_TRUE(std::filesystem::exists(folder + "/picture.png"));

  uint32_t w = 0, h = 0;
  std::vector<uint8_t> rgb;
  ASSERT_TRUE(DecodeRgb(folder + "/ending-01-a.png", w, h, rgb));
  EXPECT_EQ(w, 3u);
  EXPECT_EQ(h, 2u);
  const std::vector<uint8_t> expected = {255, 255, 255, 0, 0, 0,   255, 0, 0,    // white, black, red
                                         0,   0,   255, 132, 132, 132, 0, 255, 0};  // blue, grey 16, green
  EXPECT_EQ(rgb, expected);
}

TEST_F(PictureExportTest, FilesAreWrittenAsTheyAre) {
  g_hook = [](nemrecomp::PictureExport& sinks) {
    sinks.file("notes", {'h', 'i'}, "txt");
    sinks.file("odd name", {1}, "b/n");
  };
  std::string error;
  EXPECT_EQ(port::ExportPictures(folder, error), 2) << error;
  EXPECT_EQ(ReadAll(folder + "/notes.txt"), (std::vector<uint8_t>{'h', 'i'}));
  EXPECT_TRUE(std::filesystem::exists(folder + "/odd-name.b-n"));
}

TEST_F(PictureExportTest, FailuresAreCounted) {
  g_hook = [](nemrecomp::PictureExport& sinks) {
    sinks.file("written", {1, 2}, "bin");
    sinks.file("empty", {}, "bin");
  };
  std::string error;
  EXPECT_EQ(port::ExportPictures(folder, error), -1);
  EXPECT_EQ(error, "1 could not be written to " + folder + ".");
  EXPECT_TRUE(std::filesystem::exists(folder + "/written.bin")) << "files written before a failure stay";
  EXPECT_FALSE(std::filesystem::exists(folder + "/empty.bin"));
}

TEST_F(PictureExportTest, NoHookOrNoFolder) {
  nemrecomp::TheGame()->exportPictures = nullptr;
  std::string error;
  EXPECT_EQ(port::ExportPictures(folder, error), -1);
  EXPECT_EQ(error, "This game has no pictures to export.");
  EXPECT_FALSE(std::filesystem::exists(folder)) << "not even the folder is made";

  nemrecomp::TheGame()->exportPictures = Hook;
  g_hook = [](nemrecomp::PictureExport&) {};
  std::filesystem::create_directories(folder);
  std::ofstream(folder + "/file") << "x";
  const std::string blocked = folder + "/file/pictures";
  EXPECT_EQ(port::ExportPictures(blocked, error), -1);
  EXPECT_EQ(error.rfind("Cannot make the folder " + blocked + ": ", 0), 0u) << error;
  EXPECT_EQ(port::ExportPictures(folder, error), 0) << "a hook that gives nothing writes nothing";
}
