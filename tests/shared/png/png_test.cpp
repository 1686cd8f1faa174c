/*
 * Checks the PNG encoder by decoding its output again, in memory for EncodePng and through a file
 * for WritePng. EncodePng takes three bytes a pixel, WritePng one 32-bit word a pixel with red in
 * the low byte. FilterTypes looks beneath the decoded picture, at the filter byte that leads each
 * row.
 */
#include "shared/png/png.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>

#include "tests/support/file_size_limit.h"
#include "tests/support/png_decode.h"

namespace {

using testsupport::DecodePngRgb;

// The filter type byte of each row, read back by inflating the IDAT with zlib's own reader.
std::vector<uint8_t> FilterTypes(const std::vector<uint8_t>& png, uint32_t width, uint32_t height);

}  // namespace

#include <zlib.h>

namespace {
std::vector<uint8_t> FilterTypes(const std::vector<uint8_t>& png, uint32_t width, uint32_t height) {
  // IDAT follows the signature (8) and IHDR (25).
  const size_t at = 8 + 25;
  // A chunk is a big-endian length, a four-byte type, then the data, hence the 8 skipped below.
  // Only this first IDAT is read, so it has to hold the whole compressed picture.
  const uint32_t len = (uint32_t(png[at]) << 24) | (uint32_t(png[at + 1]) << 16) | (uint32_t(png[at + 2]) << 8) | png[at + 3];
  std::vector<uint8_t> raw((size_t(width) * 3 + 1) * height);
  uLongf rawLen = raw.size();
  EXPECT_EQ(uncompress(raw.data(), &rawLen, png.data() + at + 8, len), Z_OK);
  std::vector<uint8_t> types;
  for (uint32_t y = 0; y < height; ++y) types.push_back(raw[y * (size_t(width) * 3 + 1)]);
  return types;
}
}  // namespace

TEST(Png, OneRedPixelDecodesWithAnotherLibrary) {
  const uint8_t red[3] = {255, 0, 0};
  const auto png = port::EncodePng(red, 1, 1);
  ASSERT_FALSE(png.empty());
  uint32_t w = 0, h = 0;
  std::vector<uint8_t> rgb;
  ASSERT_TRUE(DecodePngRgb(png, w, h, rgb));
  EXPECT_EQ(w, 1u);
  EXPECT_EQ(h, 1u);
  EXPECT_EQ(rgb, (std::vector<uint8_t>{255, 0, 0}));
}

// The first row has nothing above it, so Sub (1) leaves just its first pixel non-zero; from the
// second row on, Up (2) leaves only zeros.
TEST(Png, FlatColourPicksSubThenUp) {
  const uint32_t w = 7, h = 5;
  std::vector<uint8_t> rgb;
  for (uint32_t i = 0; i < w * h; ++i) rgb.insert(rgb.end(), {10, 20, 30});
  const auto png = port::EncodePng(rgb.data(), w, h);
  EXPECT_EQ(FilterTypes(png, w, h), (std::vector<uint8_t>{1, 2, 2, 2, 2}));
  uint32_t dw, dh;
  std::vector<uint8_t> back;
  ASSERT_TRUE(DecodePngRgb(png, dw, dh, back));
  EXPECT_EQ(back, rgb);
}

TEST(Png, GradientRoundTripsAndWritesAtomically) {
  const uint32_t w = 64, h = 48;
  std::vector<uint32_t> pixels(w * h);
  // x * 4 reaches 252, y * 5 reaches 235 and x ^ y reaches 63, so no channel spills into the next.
  for (uint32_t y = 0; y < h; ++y)
    for (uint32_t x = 0; x < w; ++x) pixels[y * w + x] = (x * 4) | ((y * 5) << 8) | (((x ^ y) & 0xFF) << 16) | 0xFF000000u;
  const std::string path = testing::TempDir() + "gradient.png";
  ASSERT_TRUE(port::WritePng(path, pixels.data(), w, h));
  std::ifstream in(path, std::ios::binary);
  std::vector<uint8_t> file{std::istreambuf_iterator<char>(in), {}};
  uint32_t dw, dh;
  std::vector<uint8_t> rgb;
  ASSERT_TRUE(DecodePngRgb(file, dw, dh, rgb));
  ASSERT_EQ(dw, w);
  for (uint32_t i = 0; i < w * h; ++i) {
    ASSERT_EQ(rgb[3 * i], uint8_t(pixels[i])) << i;
    ASSERT_EQ(rgb[3 * i + 2], uint8_t(pixels[i] >> 16)) << i;
  }
  // A write that cannot finish leaves the old file and says so.
  {
    FileSizeLimit limit(64);
    EXPECT_FALSE(port::WritePng(path, pixels.data(), w, h));
  }
  std::ifstream again(path, std::ios::binary);
  // Compared with the bytes read before the failed write, so a truncated or half-replaced file
  // would show.
  EXPECT_EQ(std::vector<uint8_t>(std::istreambuf_iterator<char>(again), {}), file);
}
