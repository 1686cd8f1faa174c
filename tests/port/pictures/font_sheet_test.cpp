// The whole bitmap font as a picture in the build folder ("font_sheet.png"), to look at after a
// glyph changes; the test itself checks that every character of the sheet has a glyph of its own.
#include <gtest/gtest.h>

#include <cstring>
#include <string>
#include <vector>

#include "shared/png/png.h"
#include "shared/text/bitmap_font.h"
#include "shared/text/bitmap_text.h"

namespace {

std::string Utf8(uint32_t cp) {
  std::string s;
  if (cp < 0x80) {
    s += char(cp);
  } else if (cp < 0x800) {
    s += char(0xC0 | cp >> 6);
    s += char(0x80 | (cp & 0x3F));
  } else {
    s += char(0xE0 | cp >> 12);
    s += char(0x80 | (cp >> 6 & 0x3F));
    s += char(0x80 | (cp & 0x3F));
  }
  return s;
}

TEST(FontSheet, EveryCharacterOfTheFont) {
  std::vector<uint32_t> codePoints;
  for (uint32_t cp = 0x20; cp <= 0x7E; ++cp) codePoints.push_back(cp);
  const uint32_t signs[] = {0xA1, 0xAA, 0xB0, 0xB7, 0xBA, 0xBF, 0x2013, 0x2014, 0x2018, 0x2019, 0x201C, 0x201D, 0x2026, 0x2192};
  codePoints.insert(codePoints.end(), std::begin(signs), std::end(signs));
  for (uint32_t cp = 0xC0; cp <= 0xFF; ++cp) codePoints.push_back(cp);

  const port::Glyph question = port::GlyphBits('?');
  for (uint32_t cp : codePoints) {
    const port::Glyph g = port::GlyphBits(cp);
    const bool isQuestion = std::memcmp(g.bytes, question.bytes, sizeof g.bytes) == 0;
    // Latin-1 letters the translations do not use keep the question mark.
    const bool none = cp == 0xC5 || cp == 0xC6 || cp == 0xD0 || cp == 0xD7 || cp == 0xD8 || cp == 0xDE ||
                      cp == 0xDF || cp == 0xE5 || cp == 0xE6 || cp == 0xF0 || cp == 0xF7 || cp == 0xF8 || cp == 0xFE;
    EXPECT_EQ(isQuestion, none || cp == '?') << std::hex << cp;
  }

  // Sixteen characters a row, each in a cell of 8 by 12 font pixels (room for a capital's accent)
  // at scale 4, on a grey grid.
  constexpr int kScale = 4, kCellW = 8 * kScale, kCellH = 12 * kScale, kPerRow = 16;
  const int rows = int((codePoints.size() + kPerRow - 1) / kPerRow);
  const int width = kPerRow * kCellW, height = rows * kCellH;
  std::vector<uint32_t> pixels(size_t(width) * size_t(height), 0xFF202020);
  for (int y = 0; y < height; ++y)
    for (int x = 0; x < width; ++x)
      if (x % kCellW == 0 || y % kCellH == 0) pixels[size_t(y) * size_t(width) + size_t(x)] = 0xFF505050;
  port::PixelView view{pixels.data(), width, height};
  for (size_t i = 0; i < codePoints.size(); ++i) {
    const std::string text = Utf8(codePoints[i]);
    const float x = float(int(i % kPerRow) * kCellW + kScale);
    const float y = float(int(i / kPerRow) * kCellH + 3 * kScale);
    port::DrawTextRun(view, text.data(), text.size(), 0xFFFFFFFF, x, y, kScale);
  }
  EXPECT_TRUE(port::WritePng(std::string(KESTRUNE_BINARY_DIR) + "/font_sheet.png", pixels.data(), uint32_t(width),
                             uint32_t(height)));
}

}  // namespace
