// port/pictures: PNG files, screenshots, the export of the game's pictures, and the HUD drawn with the
// bitmap font.
//
// PNG files written by the game program's own encoder (zlib compresses): screenshots, the kept
// picture, pictures at chosen frames and the game's exported pictures.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

namespace port {

// The whole PNG file of an RGB picture (three bytes a pixel, rows from the top), or an empty
// vector when compression fails.
std::vector<uint8_t> EncodePng(const uint8_t* rgb, uint32_t width, uint32_t height);

// Writes a 32-bit picture (red in the low byte) as a PNG file, through a temporary file and a
// rename; false when the file could not be written whole (the old file is then kept).
bool WritePng(const std::string& path, const uint32_t* pixels, uint32_t width, uint32_t height);

}  // namespace port
