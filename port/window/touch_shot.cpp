/*
 * Lays a premultiplied overlay over flat grey and writes the opaque result as a PNG.
 */
#include "port/window/touch_shot.h"

#include <algorithm>

#include "shared/png/png.h"

namespace port {

std::vector<uint32_t> TouchShotPixels(const std::vector<uint32_t>& overlay) {
  std::vector<uint32_t> out(overlay.size());
  for (size_t i = 0; i < overlay.size(); ++i) {
    const uint32_t p = overlay[i];
    // (255 - alpha) * 90 / 255, rounded down, without a division a pixel.
    const uint32_t grey = ((255 - (p >> 24)) * 2960730u) >> 23;
    uint32_t result = 0xFF000000u;
    // Premultiplied channels add straight onto the grey: at alpha 128 it is 127 * 90 / 255 = 44,
    // so a channel of 64 becomes 108. The cap stops a channel larger than its alpha from carrying
    // into the next.
    for (int shift = 0; shift < 24; shift += 8)
      result |= std::min<uint32_t>(255, ((p >> shift) & 0xFF) + grey) << shift;
    out[i] = result;
  }
  return out;
}

bool WriteTouchShot(const std::string& path, const std::vector<uint32_t>& overlay, int width, int height) {
  // WritePng gets a bare pointer, so the pixel count must match the size here.
  if (overlay.empty() || width <= 0 || height <= 0 || overlay.size() != size_t(width) * size_t(height)) return false;
  const std::vector<uint32_t> shot = TouchShotPixels(overlay);
  return WritePng(path, shot.data(), uint32_t(width), uint32_t(height));
}

}  // namespace port
