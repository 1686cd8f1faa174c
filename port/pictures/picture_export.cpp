/*
 * Lets the game's picture hook push items into two sinks, which count them and write files into a
 * single folder. One sink turns raw 16-bit pixels into PNG, the other stores bytes as they are; a
 * bad item raises the failed count and the export goes on.
 */
#include "port/pictures/picture_export.h"

#include <filesystem>
#include <vector>

#include "console/game_side/features.h"
#include "console/game_side/game_definition.h"
#include "shared/png/png.h"
#include "shared/settings/file_replace.h"

namespace port {

std::string PicturesFolder() {
  const std::string folder = nemrecomp::DataFilePath("pictures");
  return folder.empty() ? "pictures" : folder;
}

std::string CleanFileName(const std::string& name) {
  if (name.empty()) return "picture";
  std::string clean = name;
  for (char& c : clean) {
    const bool kept = (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || (c >= '0' && c <= '9') || c == '-' ||
                      c == '.' || c == '_';
    // Path separators go too, so a name cannot lead into another folder; "a b" and "a/b" both
    // become "a-b".
    if (!kept) c = '-';
  }
  return clean;
}

int ExportPictures(const std::string& folder, std::string& error) {
  const nemrecomp::Game* game = nemrecomp::TheGame();
  if (!game->exportPictures) {
    error = "This game has no pictures to export.";
    return -1;
  }
  std::error_code ec;
  std::filesystem::create_directories(folder, ec);
  if (ec) {
    error = "Cannot make the folder " + folder + ": " + ec.message();
    return -1;
  }
  int written = 0, failed = 0;
  const std::filesystem::path base(folder);
  auto count = [&](bool ok) { ++(ok ? written : failed); };

  nemrecomp::PictureExport sinks;
  sinks.picture = [&](const std::string& name, const uint8_t* pixels, int width, int height, int stride) {
    if (width <= 0 || height <= 0 || stride < width) {
      count(false);
      return;
    }
    std::vector<uint8_t> rgb(size_t(width) * size_t(height) * 3);
    uint8_t* out = rgb.data();
    for (int y = 0; y < height; ++y)
      for (int x = 0; x < width; ++x) {
        // stride counts pixels, not bytes, and each pixel is two bytes with the high one first.
        const uint8_t* p = pixels + 2 * (size_t(y) * size_t(stride) + size_t(x));
        const unsigned v = (unsigned(p[0]) << 8) | p[1];
        for (int shift : {0, 5, 10}) {
          // Five bits widen to the full range: 31 gives 248 + 7 = 255, 16 gives 132 and 0 stays 0.
          const unsigned c = (v >> shift) & 31;
          *out++ = uint8_t(c * 8 + c / 4);
        }
      }
    const std::vector<uint8_t> png = EncodePng(rgb.data(), uint32_t(width), uint32_t(height));
    count(!png.empty() && recomp::ReplaceFile((base / (CleanFileName(name) + ".png")).string(), png));
  };
  sinks.file = [&](const std::string& name, const std::vector<uint8_t>& bytes, const std::string& extension) {
    count(!bytes.empty() &&
          recomp::ReplaceFile((base / (CleanFileName(name) + "." + CleanFileName(extension))).string(), bytes));
  };
  // The sinks hold references to this call's locals, so the hook must be done with them when it
  // returns.
  game->exportPictures(sinks);

  // Files already written stay in the folder even when the result is -1.
  if (failed) {
    error = std::to_string(failed) + " could not be written to " + folder + ".";
    return -1;
  }
  return written;
}

}  // namespace port
