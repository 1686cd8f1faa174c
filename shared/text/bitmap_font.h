// The built-in bitmap font: 5 columns by 8 rows a glyph, bit r of a column byte is row r from the
// top (row 7 is the descender row). Printable ASCII, the accented letters and signs of the
// translations; the HUD, the menu and the touch overlay all draw from these tables.
#pragma once

#include <cstdint>

namespace port {

// The five column bytes of a code point from 0x20 to 0x7E; any other code point gets "?".
const uint8_t* AsciiGlyph(uint32_t codePoint);

// Bytes 0-4 are the column bytes; bytes 5-9 hold, per column, the two pixels above the cell where a
// capital's accent goes (bit 0 the second row above, bit 1 the row just above).
struct Glyph {
  uint8_t bytes[10];
};

// The glyph of any code point: one without a glyph of its own gets "?".
Glyph GlyphBits(uint32_t codePoint);

}  // namespace port
