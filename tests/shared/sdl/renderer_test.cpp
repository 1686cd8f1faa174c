/*
 * Checks the conversion from premultiplied to straight alpha on single pixels, then draws through
 * SDL's software renderer and reads the result back. That renderer refuses premultiplied blending,
 * which is why the conversion is needed as a fallback.
 */
#include <gtest/gtest.h>

#include <vector>

#include "shared/sdl/compat.h"
#include "tests/support/gl_env.h"

namespace {

namespace rs = recomp::sdl;

// Each colour becomes colour * 255 / alpha, rounded and held to 255. For 0x40402010 alpha is 64:
// 64 gives 255, 32 gives 127.5 and so 128 (0x80), 16 gives 63.75 and so 64 (0x40).
TEST(Unpremultiply, DividesColoursByAlphaAndKeepsOpaqueAndClearPixels) {
  struct Case {
    uint32_t in, out;
  };
  const std::vector<Case> cases = {
      {0xFF102030, 0xFF102030},  // opaque
      {0x00000000, 0x00000000},  // clear
      {0x00FFFFFF, 0x00FFFFFF},  // clear, colour left alone
      {0x80404040, 0x80808080},  // half: 64 * 255 / 128 rounds to 128
      {0x40402010, 0x40FF8040},
      {0x10FFFFFF, 0x10FFFFFF},  // colours above alpha are clamped
  };
  std::vector<uint32_t> pixels;
  for (const Case& c : cases) pixels.push_back(c.in);
  // Works in place, so the inputs are copied out of the cases first.
  rs::Unpremultiply(pixels.data(), pixels.size());
  for (size_t i = 0; i < cases.size(); ++i) EXPECT_EQ(pixels[i], cases[i].out) << std::hex << cases[i].in;
}

TEST(SoftwareRenderer, RefusesPremultipliedBlendingAndDrawsFloatRectangles) {
  testsupport::ChooseTestVideo();
  // Has to be set before the renderer is created, which is when SDL picks the driver.
  setenv("SDL_RENDER_DRIVER", "software", 1);
  ASSERT_TRUE(rs::Init(rs::kInitVideo)) << SDL_GetError();
  SDL_Window* window = rs::CreateWindow("renderer", 32, 16, rs::kWindowHidden);
  ASSERT_NE(window, nullptr) << SDL_GetError();
  SDL_Renderer* renderer = rs::CreateRenderer(window);
  ASSERT_NE(renderer, nullptr) << SDL_GetError();
  EXPECT_TRUE(rs::SetRenderVSync(renderer, 0));
  int w = 0, h = 0;
  ASSERT_TRUE(rs::CurrentRenderOutputSize(renderer, w, h));
  EXPECT_EQ(w, 32);
  EXPECT_EQ(h, 16);

  SDL_Texture* texture = SDL_CreateTexture(renderer, SDL_PIXELFORMAT_XBGR8888, SDL_TEXTUREACCESS_STREAMING, 2, 1);
  ASSERT_NE(texture, nullptr) << SDL_GetError();
  EXPECT_FALSE(rs::SetPremultipliedBlend(texture));  // the fallback path is the one this renderer takes
  EXPECT_TRUE(rs::SetTextureScaleMode(texture, SDL_ScaleModeNearest));
  const uint32_t texels[2] = {0x000000FF, 0x0000FF00};  // red, green
  // 8 is the pitch: two texels of four bytes.
  ASSERT_EQ(SDL_UpdateTexture(texture, nullptr, texels, 8), 0);
  SDL_SetRenderDrawColor(renderer, 0, 0, 0, 255);
  SDL_RenderClear(renderer);
  // Picks the green texel alone and stretches it over the right half of the window, x from 16 to
  // 31.
  const SDL_FRect right{1, 0, 1, 1};
  const SDL_FRect target{16.0f, 0.0f, 16.0f, 16.0f};
  ASSERT_TRUE(rs::RenderTexture(renderer, texture, &right, &target));
  std::vector<uint32_t> pixels(32 * 16);
  ASSERT_EQ(SDL_RenderReadPixels(renderer, nullptr, SDL_PIXELFORMAT_ABGR8888, pixels.data(), 32 * 4), 0);
  // The left half keeps the black of the clear; the mask leaves alpha out.
  EXPECT_EQ(pixels[0] & 0xFFFFFF, 0u);
  // The pixel at x 20, y 8, inside the target.
  EXPECT_EQ(pixels[20 + 8 * 32] & 0xFFFFFF, 0x00FF00u);
  // The texture goes before its renderer, and the renderer before its window.
  SDL_DestroyTexture(texture);
  SDL_DestroyRenderer(renderer);
  rs::DestroyWindow(window);
  SDL_Quit();
}

}  // namespace
