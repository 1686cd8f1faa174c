// Reads the PNG files the game program writes with a second library (libpng), so the encoder is
// never checked against itself. Programs that use it link libpng.
#pragma once

#include <png.h>

#include <cstdint>
#include <vector>

namespace testsupport {

// RGB bytes, three a pixel; false when libpng refuses the file.
inline bool DecodePngRgb(const std::vector<uint8_t>& file, uint32_t& w, uint32_t& h, std::vector<uint8_t>& rgb) {
  png_image image{};
  image.version = PNG_IMAGE_VERSION;
  if (!png_image_begin_read_from_memory(&image, file.data(), file.size())) return false;
  image.format = PNG_FORMAT_RGB;
  w = image.width;
  h = image.height;
  rgb.resize(PNG_IMAGE_SIZE(image));
  return png_image_finish_read(&image, nullptr, rgb.data(), 0, nullptr) != 0;
}

}  // namespace testsupport
