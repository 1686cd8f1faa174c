// The files carried inside the launcher's program image, by name: the two typefaces ("font_regular",
// "font_semibold") and the flag atlas ("flags"); and the launcher's own icon.
#pragma once

#include <cstddef>
#include <cstdint>
#include <span>
#include <string>
#include <string_view>

struct Blob {
  const uint8_t* data = nullptr;
  size_t size = 0;
};

// No data and size 0 for a name that is not one of the embedded files.
Blob blob(std::string_view name);

// The build's source revision; empty when the build was given none.
std::string source_revision();

namespace launcher {

// The launcher's window icon, a PNG file.
std::span<const uint8_t> icon_png();
inline const std::span<const uint8_t> kIconPng = icon_png();

}  // namespace launcher
