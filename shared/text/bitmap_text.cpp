/*
 * Draws text as filled blocks, one for each set bit of a glyph. DrawTextLines splits the text into
 * lines and passes each to DrawTextRun, which decodes characters, fetches their glyphs and blends
 * the blocks into the view. Both step through the text with DecodeUtf8, so they agree on where
 * characters begin.
 */
#include "shared/text/bitmap_text.h"

#include <cstring>

#include "shared/text/bitmap_font.h"

namespace port {

namespace {

// Exact floor(v / 255) for every v a blend can produce.
inline uint32_t Div255(uint32_t v) { return uint32_t((uint64_t(v) * 0x1010102u) >> 32); }

inline uint32_t Blend(uint32_t pixel, uint32_t colour, uint32_t a) {
  uint32_t out = 0xFF000000u;
  for (int shift = 0; shift < 24; shift += 8) {
    const uint32_t c = colour >> shift & 0xFF, p = pixel >> shift & 0xFF;
    out |= Div255(c * a + p * (255 - a)) << shift;
  }
  return out;
}

// Fills x0..x1 and y0..y1, the ends excluded. Clipping comes first because the row pointer and the
// loops rely on coordinates inside the view.
void BlendBlock(PixelView& view, uint32_t colour, int x0, int y0, int x1, int y1) {
  if (x0 < 0) x0 = 0;
  if (y0 < 0) y0 = 0;
  if (x1 > view.width) x1 = view.width;
  if (y1 > view.height) y1 = view.height;
  if (x0 >= x1 || y0 >= y1) return;
  const uint32_t a = colour >> 24;
  for (int y = y0; y < y1; ++y) {
    uint32_t* row = view.pixels + size_t(y) * size_t(view.width);
    int x = x0;
    for (; x + 4 <= x1; x += 4) {
      row[x] = Blend(row[x], colour, a);
      row[x + 1] = Blend(row[x + 1], colour, a);
      row[x + 2] = Blend(row[x + 2], colour, a);
      row[x + 3] = Blend(row[x + 3], colour, a);
    }
    for (; x < x1; ++x) row[x] = Blend(row[x], colour, a);
  }
}

inline int Trunc(float v) { return int(v); }

}  // namespace

// Needs at < size. The bytes C3 A9 give 0x03 << 6 | 0x29 = 0xE9 with length 2. A bad or cut-off
// sequence takes one byte, so callers still advance and try again at the next.
Utf8Char DecodeUtf8(const char* text, size_t at, size_t size) {
  const uint8_t b = uint8_t(text[at]);
  if (b < 0x80) return {b, 1};
  const size_t length = b > 0xEF ? 4 : b > 0xDF ? 3 : b >= 0xC0 ? 2 : 0;
  if (length == 0 || size - at < length) return {'?', 1};
  uint32_t value = b & (0x7Fu >> length);
  for (size_t k = 1; k < length; ++k) {
    const uint8_t c = uint8_t(text[at + k]);
    if ((c & 0xC0) != 0x80) return {'?', 1};
    value = value << 6 | (c & 0x3F);
  }
  return {value, length};
}

void DrawTextRun(PixelView& view, const char* text, size_t size, uint32_t colour, float x, float y, float s) {
  if (size == 0 || !view.pixels) return;
  float pen = x;
  for (size_t at = 0; at < size;) {
    const Utf8Char ch = DecodeUtf8(text, at, size);
    at += ch.length;
    const Glyph g = GlyphBits(ch.codePoint);
    for (int j = 0; j < 5; ++j) {
      // Both edges are truncated from the unrounded position, so blocks stay adjoining at broken
      // scales: at 1.5 from 0 the columns cover 0-1, 1-3 and 3-4.
      const int x0 = Trunc(pen + float(j) * s), x1 = Trunc(pen + float(j) * s + s);
      for (int r = 0; r < 8; ++r)
        if (g.bytes[j] >> r & 1) BlendBlock(view, colour, x0, Trunc(y + float(r) * s), x1, Trunc(y + float(r) * s + s));
      if (g.bytes[5 + j] & 1) BlendBlock(view, colour, x0, Trunc(y - 2 * s), x1, Trunc(y - 2 * s + s));
      if (g.bytes[5 + j] & 2) BlendBlock(view, colour, x0, Trunc(y - s), x1, Trunc(y - s + s));
    }
    // Five columns and an empty one between characters.
    pen += 6 * s;
  }
}

int DrawTextLines(PixelView& view, uint32_t colour, const char* text, float x, float y, float scale, float maxWidth) {
  const size_t size = std::strlen(text);
  if (size == 0) return 0;
  size_t perLine = 0;
  if (maxWidth > 0) {
    // Whole characters that fit: width 100 at scale 2 gives 100 / 12, so 8. A width below one
    // character still gets 1, or the loop below would never advance.
    const float n = maxWidth / (6 * scale);
    perLine = n >= 1 ? size_t(n) : 1;
  } else {
    for (size_t at = 0; at < size; at += DecodeUtf8(text, at, size).length) ++perLine;
  }
  if (perLine < 1) perLine = 1;
  int line = 0;
  size_t start = 0;
  while (start < size) {
    const char* rest = text + start;
    const size_t left = size - start;
    size_t stop = 0;
    // Counts characters but moves stop in bytes.
    for (size_t n = 0; n < perLine && stop < left; ++n) stop += DecodeUtf8(rest, stop, left).length;
    size_t cut = stop;
    if (stop < left) {
      // A blank at the very start is no place to break: the line would be empty.
      for (size_t p = stop; p >= 1; --p)
        if (rest[p] == ' ') {
          // The search starts at stop itself, so a word ending exactly at the limit stays whole:
          // "hello world" at 5 a line cuts at 5. With no blank found, cut stays at stop and the
          // word is split.
          cut = p;
          break;
        }
    }
    DrawTextRun(view, rest, cut, colour, x, y + float(line * 10) * scale, scale);
    ++line;
    start += cut;
    while (start < size && text[start] == ' ') ++start;
  }
  return line;
}

}  // namespace port
