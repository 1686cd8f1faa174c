// The window's and the menu's icon pictures, decoded from the program's own bytes.
#include "shared/sdl/compat.h"

#include <stb_image.h>

#include <climits>
#include <cstring>

namespace recomp::sdl {

namespace {

constexpr uint8_t kSignature[8] = {0x89, 'P', 'N', 'G', '\r', '\n', 0x1A, '\n'};
// Icons are small; a header claiming more is not worth the memory its decoding would take.
constexpr uint32_t kLargestSide = 4096;

uint32_t BigEndian32(const uint8_t* p) {
  return uint32_t(p[0]) << 24 | uint32_t(p[1]) << 16 | uint32_t(p[2]) << 8 | uint32_t(p[3]);
}

// A PNG signature, its header chunk with sides of a sensible size, and chunks that end with IEND
// inside the bytes given.
bool LooksLikeIcon(const uint8_t* bytes, size_t size) {
  if (size < 33 || std::memcmp(bytes, kSignature, sizeof(kSignature)) != 0) return false;
  if (std::memcmp(bytes + 12, "IHDR", 4) != 0) return false;
  const uint32_t w = BigEndian32(bytes + 16), h = BigEndian32(bytes + 20);
  if (w == 0 || h == 0 || w > kLargestSide || h > kLargestSide) return false;
  // Every chunk must fit in the bytes there are: the decoder sizes its buffers from chunk lengths
  // before it reads them, so one lying length would cost gigabytes.
  size_t at = 8;
  while (at + 12 <= size) {
    const uint32_t length = BigEndian32(bytes + at);
    if (length > size - at - 12) return false;
    if (std::memcmp(bytes + at + 4, "IEND", 4) == 0) return true;
    at += 12 + size_t(length);
  }
  return false;
}

}  // namespace

SDL_Surface* LoadPng(const void* bytes, size_t size) {
  if (!bytes || size > size_t(INT_MAX) || !LooksLikeIcon(static_cast<const uint8_t*>(bytes), size)) {
    return nullptr;
  }
  int w = 0, h = 0, channels = 0;
  stbi_uc* pixels = stbi_load_from_memory(static_cast<const stbi_uc*>(bytes), int(size), &w, &h,
                                          &channels, 4);
  if (!pixels) return nullptr;
  SDL_Surface* surface = SDL_CreateRGBSurfaceWithFormat(0, w, h, 32, SDL_PIXELFORMAT_ABGR8888);
  if (surface) {
    const size_t row = size_t(w) * 4;
    for (int y = 0; y < h; ++y) {
      std::memcpy(static_cast<uint8_t*>(surface->pixels) + size_t(y) * size_t(surface->pitch),
                  pixels + size_t(y) * row, row);
    }
  }
  stbi_image_free(pixels);
  return surface;
}

void FreeSurface(SDL_Surface* surface) { SDL_FreeSurface(surface); }

}  // namespace recomp::sdl
