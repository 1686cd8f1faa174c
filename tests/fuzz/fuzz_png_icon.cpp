// Reads arbitrary bytes as the window's icon picture: a surface of the size the header names, or none.
#include <cstdint>
#include <vector>

#include "shared/sdl/compat.h"
#include "tests/support/fuzz_seeds.h"
#include "tests/support/small_png.h"

std::vector<std::vector<uint8_t>> FuzzSeeds() { return {testsupport::kSmallPng}; }

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  SDL_Surface* icon = recomp::sdl::LoadPng(data, size);
  if (!icon) return 0;
  if (icon->w <= 0 || icon->h <= 0 || icon->w > 4096 || icon->h > 4096 ||
      icon->format->format != SDL_PIXELFORMAT_ABGR8888) {
    __builtin_trap();
  }
  SDL_FreeSurface(icon);
  return 0;
}
