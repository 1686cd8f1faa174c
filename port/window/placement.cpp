/*
 * Works out where the console picture lies in the window, turns mouse events into menu kinds and
 * menu coordinates, and resizes the picture behind the menu. The functions keep no state of their
 * own: FitRule reads its feature values at call time, and the two resizers replace the caller's
 * pixels and size together, or leave all three as they were.
 */
#include "port/window/placement.h"

#include <algorithm>

#include "console/game_side/features.h"
#include "console/video/gpu_rules.h"

namespace port {

namespace {
constexpr float kDisplayAspect = 1.3333334f;
}

recomp::sdl::FRect FitRule(int outputWidth, int outputHeight, float pictureWidth, float pictureHeight, bool crtLook) {
  const nemrecomp::video::Placement p = nemrecomp::video::FitPicture(
      outputWidth, outputHeight, pictureWidth, pictureHeight, kDisplayAspect,
      nemrecomp::FeatureValue("display_scaling"), crtLook ? 3 : nemrecomp::FeatureValue("display_shape"));
  return {p.x, p.y, p.width, p.height};
}

int MenuPointerKind(const recomp::sdl::Event& event) {
  namespace sdl = recomp::sdl;
  if (event.mouse.which == sdl::kTouchMouseId) return -1;
  switch (event.type) {
    case sdl::kEventMouseMotion:
      return 0;
    case sdl::kEventMouseButtonDown:
      if (event.mouse.button == sdl::kMouseButtonLeft) return 1;
      if (event.mouse.button == sdl::kMouseButtonRight) return 2;
      return -1;
    case sdl::kEventMouseWheel: {
      float amount = event.mouse.wheelY;
      if (amount == 0) return -1;
      // A flipped wheel reports the opposite sign, so a flipped 2 counts as -2 and gives kind 4.
      if (event.mouse.flipped) amount = -amount;
      return amount > 0 ? 3 : 4;
    }
    default:
      return -1;
  }
}

void MenuPointerPoint(const recomp::sdl::Event& event, float density, const recomp::sdl::FRect& rect, int menuWidth,
                      int menuHeight, float& x, float& y) {
  // Written as a negation so that a NaN density also falls back to 1.
  if (!(density > 0)) density = 1;
  const float px = event.mouse.x * density, py = event.mouse.y * density;
  // With density 2, a mouse at 210, rect.x 100, rect.w 640 and a menu 320 wide, x is (420 - 100) *
  // 320 / 640 = 160. Nothing is clamped: a place left of the rect gives a negative x.
  x = (px - rect.x) * float(menuWidth) / rect.w;
  y = (py - rect.y) * float(menuHeight) / rect.h;
}

void ShrinkForCrt(std::vector<uint32_t>& pixels, uint32_t& width, uint32_t& height, uint32_t screenWidth) {
  const uint32_t w = width, h = height;
  const uint32_t H = h > 300 ? h / 2 : h;
  if (w == 0 || screenWidth == 0 || H == 0 || !(h > 300 || screenWidth < w)) return;
  if (pixels.size() < size_t(w) * h) return;
  const uint32_t W = std::min(w, screenWidth);
  std::vector<uint32_t> out(size_t(W) * H);
  for (uint32_t i = 0; i < H; ++i) {
    const uint32_t y0 = uint32_t(uint64_t(h) * i / H);
    const uint32_t y1 = std::max(uint32_t(uint64_t(h) * (i + 1) / H), y0 + 1);
    for (uint32_t j = 0; j < W; ++j) {
      // A box ends where the next begins, so no column is lost: 640 columns onto 512 give
      // one-column boxes and, at j = 3, a box of columns 3 and 4.
      const uint32_t x0 = uint32_t(uint64_t(w) * j / W);
      const uint32_t x1 = std::max(uint32_t(uint64_t(w) * (j + 1) / W), x0 + 1);
      uint64_t sum[4] = {0, 0, 0, 0};
      for (uint32_t y = y0; y < y1; ++y)
        for (uint32_t x = x0; x < x1; ++x) {
          const uint32_t p = pixels[size_t(y) * w + x];
          for (int b = 0; b < 4; ++b) sum[b] += (p >> (8 * b)) & 0xFF;
        }
      const uint64_t n = uint64_t(y1 - y0) * (x1 - x0);
      uint32_t mean = 0;
      for (int b = 0; b < 4; ++b) mean |= uint32_t(sum[b] / n) << (8 * b);
      out[size_t(i) * W + j] = mean;
    }
  }
  pixels.swap(out);
  width = W;
  height = H;
}

void EnlargeToScreen(std::vector<uint32_t>& pixels, uint32_t& width, uint32_t& height, uint32_t screenWidth,
                     uint32_t screenHeight) {
  const uint32_t w = width, h = height, T = screenWidth, B = screenHeight;
  // Both sides must be smaller than the screen's; a picture that reaches it in one of them stays
  // as it is.
  if (!(w < T && h < B) || pixels.size() != size_t(w) * h) return;
  std::vector<uint32_t> out(size_t(T) * B);
  for (uint32_t i = 0; i < B; ++i) {
    const uint32_t* row = pixels.data() + size_t(uint64_t(h) * i / B) * w;
    for (uint32_t j = 0; j < T; ++j) out[size_t(i) * T + j] = row[uint64_t(w) * j / T];
  }
  pixels.swap(out);
  width = T;
  height = B;
}

}  // namespace port
