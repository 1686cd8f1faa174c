// UTF-8 text drawn with the built-in bitmap font into a 32-bit picture: one run on a line, or lines
// wrapped at blanks. A character is 6 scaled pixels wide, a line 10 scaled pixels high.
#pragma once

#include <cstddef>
#include <cstdint>

namespace port {

// Pixels with red in bits 0-7 and alpha in bits 24-31, rows one after the other; not owned.
struct PixelView {
  uint32_t* pixels = nullptr;
  int width = 0;
  int height = 0;
};

// One character of a UTF-8 text: its code point ("?" for a byte that starts no whole sequence) and
// the bytes it takes. Over-long forms and surrogates decode to their value.
struct Utf8Char {
  uint32_t codePoint;
  size_t length;
};
Utf8Char DecodeUtf8(const char* text, size_t at, size_t size);

// Draws the bytes as one line, the top left of the first cell at (x, y). The colour's alpha says
// how much of it covers the pixels beneath; covered pixels become opaque.
void DrawTextRun(PixelView& view, const char* text, size_t size, uint32_t colour, float x, float y, float scale);

// Draws a zero-terminated text, wrapped at blanks to maxWidth when that is above 0 (a longer word is
// broken), and returns the number of lines drawn.
int DrawTextLines(PixelView& view, uint32_t colour, const char* text, float x, float y, float scale, float maxWidth);

}  // namespace port
