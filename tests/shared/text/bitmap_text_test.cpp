#include "shared/text/bitmap_text.h"

#include <gtest/gtest.h>

#include <cstring>
#include <string>
#include <vector>

#include "shared/text/bitmap_font.h"

namespace {

using port::GlyphBits;
using port::PixelView;

constexpr uint32_t kWhite = 0xFFFFFFFF;

struct Canvas {
  Canvas(int w, int h) : pixels(size_t(w) * size_t(h), 0), view{pixels.data(), w, h} {}
  uint32_t At(int x, int y) const { return pixels[size_t(y) * size_t(view.width) + size_t(x)]; }
  bool Lit(int x, int y) const { return At(x, y) != 0; }
  int Covered() const {
    int n = 0;
    for (uint32_t p : pixels) n += p != 0;
    return n;
  }
  int Rightmost() const {
    int r = -1;
    for (int y = 0; y < view.height; ++y)
      for (int x = 0; x < view.width; ++x)
        if (Lit(x, y)) r = std::max(r, x);
    return r;
  }
  std::vector<uint32_t> pixels;
  PixelView view;
};

void Draw(Canvas& c, const std::string& text, float x, float y, float scale, uint32_t colour = kWhite) {
  port::DrawTextRun(c.view, text.data(), text.size(), colour, x, y, scale);
}

bool SameGlyph(uint32_t a, uint32_t b) {
  const port::Glyph ga = GlyphBits(a), gb = GlyphBits(b);
  return std::memcmp(ga.bytes, gb.bytes, sizeof ga.bytes) == 0;
}

TEST(BitmapFont, TellingGlyphsAndAccents) {
  struct Case {
    uint32_t cp;
    uint8_t bytes[10];
  };
  const Case cases[] = {
      {'0', {0x3E, 0x51, 0x49, 0x45, 0x3E}},
      {'g', {0x18, 0xA4, 0xA4, 0xA4, 0x7C}},
      {'i', {0x00, 0x44, 0x7D, 0x40, 0x00}},
      {'~', {0x08, 0x04, 0x08, 0x10, 0x08}},
      {0x00BF, {0x30, 0x48, 0x45, 0x40, 0x20}},
      {0x2192, {0x08, 0x08, 0x2A, 0x1C, 0x08}},
      // Capital E acute: the letter alone in the cell, the accent in the two rows above it.
      {0x00C9, {0x7F, 0x49, 0x49, 0x49, 0x41, 0x00, 0x00, 0x02, 0x01, 0x00}},
      // Small e acute: the accent in rows 0 and 1 of the cell.
      {0x00E9, {0x38, 0x54, 0x56, 0x55, 0x18}},
      // Small i diaeresis: the stem without its dot, two dots in row 1.
      {0x00EF, {0x00, 0x46, 0x7C, 0x42, 0x00}},
      // Cedillas hang in the descender row.
      {0x00E7, {0x38, 0x44, 0xC4, 0xC4, 0x20}},
      {0x00C7, {0x3E, 0x41, 0xC1, 0xC1, 0x22}},
      // Capital N tilde: both rows above the cell.
      {0x00D1, {0x7F, 0x04, 0x08, 0x10, 0x7F, 0x02, 0x01, 0x01, 0x02, 0x01}},
  };
  for (const Case& c : cases) {
    const port::Glyph g = GlyphBits(c.cp);
    EXPECT_EQ(std::memcmp(g.bytes, c.bytes, 10), 0) << std::hex << c.cp;
  }
  // No glyph: a question mark.
  for (uint32_t cp : {0x0Au, 0x09u, 0x7Fu, 0xC5u, 0xDFu, 0xF7u, 0xA9u, 0x20ACu, 0x1F600u})
    EXPECT_TRUE(SameGlyph(cp, '?')) << std::hex << cp;
}

TEST(BitmapText, Utf8Decoding) {
  struct Case {
    std::string bytes;
    uint32_t codePoint;
    size_t length;
  };
  const Case cases[] = {
      {"A", 'A', 1},
      {"\xC3\xA9", 0xE9, 2},
      {"\xE2\x80\xA6", 0x2026, 3},
      {"\xF0\x9F\x98\x80", 0x1F600, 4},
      {"\xC3", '?', 1},           // cut short at the end
      {"\xC3(", '?', 1},          // not followed by 10xxxxxx: the next byte starts anew
      {"\x80", '?', 1},           // a continuation byte alone
      {"\xE2\x80", '?', 1},       // three expected, two left
      {"\xC1\x81", 0x41, 2},      // over-long forms keep their value
      {"\xE0\x81\x81", 0x41, 3},
      {"\xED\xA0\x80", 0xD800, 3},  // a surrogate keeps its value
  };
  for (const Case& c : cases) {
    const port::Utf8Char ch = port::DecodeUtf8(c.bytes.data(), 0, c.bytes.size());
    EXPECT_EQ(ch.codePoint, c.codePoint) << c.bytes;
    EXPECT_EQ(ch.length, c.length) << c.bytes;
  }
}

TEST(BitmapText, RunAdvanceScaleAndAccentPlacement) {
  Canvas one(64, 16);
  Draw(one, "IIIII", 0, 0, 1);
  // The I's stem is column 2 of each cell, 6 pixels apart.
  EXPECT_EQ(one.Rightmost(), 4 * 6 + 3);
  EXPECT_TRUE(one.Lit(2, 0) && one.Lit(8, 6) && !one.Lit(2, 7));

  Canvas two(64, 20);
  Draw(two, "!!", 0, 0, 2);
  // "!" is column 2, rows 0-4 and 6: 2 x 2 blocks, 12 pixels a character.
  EXPECT_TRUE(two.Lit(4, 0) && two.Lit(5, 1) && two.Lit(16, 9) && !two.Lit(6, 0) && !two.Lit(4, 10));
  EXPECT_EQ(two.Covered(), 2 * 6 * 4);

  // Capital E acute at y = 2: the accent stands in rows -2 and -1 above the cell.
  Canvas accent(8, 12);
  Draw(accent, "\xC3\x89", 0, 2, 1);
  EXPECT_TRUE(accent.Lit(3, 0));
  EXPECT_TRUE(accent.Lit(2, 1));
  EXPECT_TRUE(accent.Lit(0, 2));
  // The cedilla's two pixels are row 7.
  Canvas cedilla(8, 8);
  Draw(cedilla, "\xC3\xA7", 0, 0, 1);
  EXPECT_TRUE(cedilla.Lit(2, 7) && cedilla.Lit(3, 7) && !cedilla.Lit(1, 7));

  // A byte that starts no whole character is a "?" and still advances the pen.
  Canvas bad(32, 8), asked(32, 8);
  Draw(bad, "\xC3(", 0, 0, 1);
  Draw(asked, "?(", 0, 0, 1);
  EXPECT_EQ(bad.pixels, asked.pixels);
}

TEST(BitmapText, BlendAndClipping) {
  Canvas c(6, 8);
  for (uint32_t& p : c.pixels) p = 0x00204080;
  // Alpha 0 keeps the colour bytes and makes covered pixels opaque.
  Draw(c, "I", 0, 0, 1, 0x00FFFFFF);
  EXPECT_EQ(c.At(2, 0), 0xFF204080u);
  EXPECT_EQ(c.At(0, 0), 0x00204080u);
  // Alpha 255 writes the colour; a half alpha rounds down.
  Draw(c, "I", 0, 0, 1, 0xFF0000FF);
  EXPECT_EQ(c.At(2, 1), 0xFF0000FFu);
  Canvas half(6, 8);
  Draw(half, "I", 0, 0, 1, 0x80FFFFFF);
  EXPECT_EQ(half.At(2, 0), 0xFF808080u);

  // Partly outside: only what lies inside is drawn, negative positions clip without wrapping.
  Canvas small(4, 4);
  Draw(small, "W", -2, -3, 1);
  // W's column 2 (0x38, rows 3-5) lands at x 0, rows 0-2.
  EXPECT_TRUE(small.Lit(0, 0) && small.Lit(0, 2) && !small.Lit(0, 3));
  Canvas empty(4, 4);
  Draw(empty, "W", 100, 100, 1);
  Draw(empty, "W", -100, -100, 1);
  EXPECT_EQ(empty.Covered(), 0);
}

// The lines DrawTextLines draws, as texts: each line is compared against a run of that text.
std::vector<std::string> Lines(const char* text, float maxWidth, float scale = 1) {
  Canvas c(400, 200);
  const int n = port::DrawTextLines(c.view, kWhite, text, 0, 0, scale, maxWidth);
  // Split the canvas into bands of 10 rows and read each back by matching candidate prefixes.
  std::vector<std::string> lines;
  std::string rest = text;
  for (int line = 0; line < n; ++line) {
    while (!rest.empty() && rest[0] == ' ' && line > 0) rest.erase(0, 1);
    std::string best;
    for (size_t len = 1; len <= rest.size(); ++len) {
      Canvas probe(400, 200);
      port::DrawTextRun(probe.view, rest.data(), len, kWhite, 0, float(line * 10) * scale, scale);
      bool same = true;
      for (int y = int(float(line * 10) * scale); y < int(float(line * 10 + 10) * scale) && same; ++y)
        for (int x = 0; x < 400 && same; ++x) same = probe.Lit(x, y) == c.Lit(x, y);
      if (same) best = rest.substr(0, len);
    }
    rest.erase(0, best.size());
    while (!best.empty() && best.back() == ' ') best.pop_back();
    lines.push_back(best);
  }
  return lines;
}

TEST(BitmapText, Wrapping) {
  struct Case {
    const char* text;
    float maxWidth;
    std::vector<std::string> lines;
  };
  const Case cases[] = {
      {"ab cd ef", 30, {"ab cd", "ef"}},
      {"ab cd ef", 24, {"ab", "cd", "ef"}},
      {"abcdefgh", 18, {"abc", "def", "gh"}},
      {"ab cd ef", 0, {"ab cd ef"}},
      {"abc", 5, {"a", "b", "c"}},
  };
  for (const Case& c : cases) EXPECT_EQ(Lines(c.text, c.maxWidth), c.lines) << c.text << " " << c.maxWidth;

  Canvas c(10, 10);
  EXPECT_EQ(port::DrawTextLines(c.view, kWhite, "", 0, 0, 1, 30), 0);
  EXPECT_EQ(port::DrawTextLines(c.view, kWhite, "ab cd ef", 0, 0, 1, 0), 1);
  // The second line lies 10 scaled pixels below the first.
  Canvas tall(20, 60);
  EXPECT_EQ(port::DrawTextLines(tall.view, kWhite, "I I", 0, 0, 2, 12), 2);
  EXPECT_TRUE(tall.Lit(4, 20) && !tall.Lit(4, 16));
}

}  // namespace
