// Pictures kept as PNG files under tests/shared/golden/ and compared within a small tolerance: at
// most 1 per channel, on at most 0.1% of the pixels. A picture that differs is written beside the
// build's other outputs (golden-new/) so it can be looked at; KESTRUNE_UPDATE_GOLDEN=1 rewrites the
// kept file instead. Programs that use it link libpng.
#pragma once

#include <gtest/gtest.h>
#include <png.h>

#include <cstdint>
#include <cstdlib>
#include <filesystem>
#include <string>
#include <vector>

namespace testsupport {

// Red is the low byte and the top byte is dropped: 0xFF3E2010 becomes 0x10, 0x20, 0x3E. The pixels
// must be w * h values with no padding between rows.
inline std::vector<uint8_t> RgbOf(const uint32_t* pixels, int w, int h) {
  std::vector<uint8_t> rgb(size_t(w) * size_t(h) * 3);
  for (size_t i = 0; i < size_t(w) * size_t(h); ++i) {
    rgb[3 * i] = uint8_t(pixels[i]);
    rgb[3 * i + 1] = uint8_t(pixels[i] >> 8);
    rgb[3 * i + 2] = uint8_t(pixels[i] >> 16);
  }
  return rgb;
}

inline bool WriteRgbPng(const std::string& path, const std::vector<uint8_t>& rgb, int w, int h) {
  png_image image{};
  image.version = PNG_IMAGE_VERSION;
  image.width = png_uint_32(w);
  image.height = png_uint_32(h);
  image.format = PNG_FORMAT_RGB;
  // The zero row stride tells libpng that rows are packed tightly, as RgbOf makes them.
  return png_image_write_to_file(&image, path.c_str(), 0, rgb.data(), 0, nullptr) != 0;
}

inline bool ReadRgbPng(const std::string& path, int& w, int& h, std::vector<uint8_t>& rgb) {
  png_image image{};
  image.version = PNG_IMAGE_VERSION;
  if (!png_image_begin_read_from_file(&image, path.c_str())) return false;
  // Set between the two read calls: the first fills in the file's own format, and this asks the
  // second to convert to three bytes a pixel. PNG_IMAGE_SIZE depends on it, so the buffer is sized
  // afterwards.
  image.format = PNG_FORMAT_RGB;
  w = int(image.width);
  h = int(image.height);
  rgb.resize(PNG_IMAGE_SIZE(image));
  return png_image_finish_read(&image, nullptr, rgb.data(), 0, nullptr) != 0;
}

inline std::string GoldenPath(const std::string& name) {
  return std::string(KESTRUNE_SOURCE_DIR) + "/tests/shared/golden/" + name + ".png";
}

// rgb must hold w * h * 3 bytes, as the loop indexes it by the given size without checking its
// length.
inline ::testing::AssertionResult MatchesGolden(const std::string& name, const std::vector<uint8_t>& rgb, int w,
                                                int h) {
  const std::string kept = GoldenPath(name);
  const char* update = std::getenv("KESTRUNE_UPDATE_GOLDEN");
  // In this mode nothing is compared; the test passes once the file is written.
  if (update && std::string(update) == "1") {
    if (!WriteRgbPng(kept, rgb, w, h)) return ::testing::AssertionFailure() << "cannot write " << kept;
    return ::testing::AssertionSuccess();
  }
  auto failure = [&](const std::string& why) {
    const std::filesystem::path folder = std::filesystem::path(KESTRUNE_BINARY_DIR) / "golden-new";
    std::error_code ec;
    std::filesystem::create_directories(folder, ec);
    const std::string fresh = (folder / (name + ".png")).string();
    WriteRgbPng(fresh, rgb, w, h);
    return ::testing::AssertionFailure() << name << ": " << why << "; the new picture is " << fresh;
  };
  int kw = 0, kh = 0;
  std::vector<uint8_t> want;
  if (!ReadRgbPng(kept, kw, kh, want)) return failure("cannot read " + kept);
  // Must come before the pixel loop, which uses one index for both pictures.
  if (kw != w || kh != h)
    return failure("size " + std::to_string(w) + "x" + std::to_string(h) + ", kept " + std::to_string(kw) + "x" +
                   std::to_string(kh));
  size_t off = 0;
  for (size_t i = 0; i < size_t(w) * size_t(h); ++i) {
    int worst = 0;
    // The largest of the three channel differences, so a pixel that is off in several channels
    // still counts once.
    for (int c = 0; c < 3; ++c) worst = std::max(worst, std::abs(int(rgb[3 * i + c]) - int(want[3 * i + c])));
    // The first pixel past the tolerance, in row order, ends the comparison. In a picture 320
    // wide, index 650 is reported as 10,2.
    if (worst > 1) return failure("pixel " + std::to_string(i % size_t(w)) + "," + std::to_string(i / size_t(w)) + " differs by " + std::to_string(worst));
    if (worst == 1) ++off;
  }
  // Multiplying instead of dividing keeps the limit exact in whole numbers: of 4096 pixels, 4 may
  // differ by 1 (4000), but 5 fail (5000).
  if (off * 1000 > size_t(w) * size_t(h))
    return failure(std::to_string(off) + " pixels differ by 1, more than 0.1%");
  return ::testing::AssertionSuccess();
}

}  // namespace testsupport
