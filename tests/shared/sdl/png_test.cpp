/*
 * Decodes a small built-in PNG and compares its pixels, then damages copies of it in one way each
 * and expects null for all of them.
 */
#include <gtest/gtest.h>

#include <cstring>
#include <string>
#include <vector>

#include "shared/sdl/compat.h"
#include "tests/support/small_png.h"

namespace {

using testsupport::kSmallPng;

TEST(IconPicture, DecodesToAbgr8888WithBytesRedGreenBlueAlpha) {
  SDL_Surface* icon = recomp::sdl::LoadPng(kSmallPng.data(), kSmallPng.size());
  ASSERT_NE(icon, nullptr);
  EXPECT_EQ(icon->format->format, uint32_t(SDL_PIXELFORMAT_ABGR8888));
  ASSERT_EQ(icon->w, 3);
  ASSERT_EQ(icon->h, 2);
  for (int y = 0; y < 2; ++y) {
    // Rows are found by the pitch, which may be wider than the 12 bytes of three pixels; the
    // expected pixels are packed without gaps.
    const auto* row = static_cast<const uint8_t*>(icon->pixels) + y * icon->pitch;
    EXPECT_EQ(std::memcmp(row, testsupport::kSmallPngPixels.data() + y * 12, 12), 0) << "row " << y;
  }
  SDL_FreeSurface(icon);
}

TEST(IconPicture, BadBytesGiveNoIcon) {
  auto with = [](size_t at, uint8_t value) {
    std::vector<uint8_t> bytes = kSmallPng;
    bytes[at] = value;
    return bytes;
  };
  // Width and height are big-endian at bytes 16 and 20 of a PNG: 100000 is written as 00 01 86 A0.
  auto side = [](uint32_t w, uint32_t h) {
    std::vector<uint8_t> bytes = kSmallPng;
    for (int i = 0; i < 4; ++i) {
      bytes[16 + size_t(i)] = uint8_t(w >> (24 - 8 * i));
      bytes[20 + size_t(i)] = uint8_t(h >> (24 - 8 * i));
    }
    return bytes;
  };
  // The signature (8 bytes) and header chunk (25) end at byte 33, so 45 bytes stop inside the next
  // chunk. Byte 33 starts that chunk's length, and 0x7F there claims about 2 GB.
  const std::vector<uint8_t> truncated(kSmallPng.begin(), kSmallPng.begin() + 45);
  const std::vector<uint8_t> headerOnly(kSmallPng.begin(), kSmallPng.begin() + 33);
  const std::string text = "not a picture at all, but long enough to pass a size check";
  const std::vector<std::pair<std::string, std::vector<uint8_t>>> cases = {
      {"empty", {}},
      {"text", std::vector<uint8_t>(text.begin(), text.end())},
      {"signature", with(1, 'Q')},
      {"truncated", truncated},
      {"header only", headerOnly},
      {"colour type", with(25, 5)},
      {"zero width", side(0, 2)},
      {"huge", side(100000, 100000)},
      {"chunk longer than the file", with(33, 0x7F)},
  };
  for (const auto& [name, bytes] : cases) {
    EXPECT_EQ(recomp::sdl::LoadPng(bytes.data(), bytes.size()), nullptr) << name;
  }
  // A null pointer is refused even with a size that isn't 0.
  EXPECT_EQ(recomp::sdl::LoadPng(nullptr, 100), nullptr);
}

}  // namespace
