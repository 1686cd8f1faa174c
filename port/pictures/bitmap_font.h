// The built-in bitmap font's ASCII glyphs: 5 columns by 8 rows, bit r of a column byte is row r
// from the top (row 7 is the descender row).
#pragma once

#include <cstdint>

namespace port {

// The five column bytes of a code point from 0x20 to 0x7E; any other code point gets "?".
const uint8_t* AsciiGlyph(uint32_t codePoint);

}  // namespace port
