// The 2D renderer's calls whose shapes changed, and premultiplied blending.
#include "shared/sdl/compat.h"

namespace recomp::sdl {

SDL_Renderer* CreateRenderer(SDL_Window* window) { return SDL_CreateRenderer(window, -1, 0); }

bool SetRenderVSync(SDL_Renderer* renderer, int interval) {
  return SDL_RenderSetVSync(renderer, interval) == 0;
}

bool RenderTexture(SDL_Renderer* renderer, SDL_Texture* texture, const SDL_FRect* source,
                   const SDL_FRect* target) {
  if (!source) return SDL_RenderCopyF(renderer, texture, nullptr, target) == 0;
  // Source rectangles are whole texels here.
  const SDL_Rect whole{int(source->x), int(source->y), int(source->w), int(source->h)};
  return SDL_RenderCopyF(renderer, texture, &whole, target) == 0;
}

bool CurrentRenderOutputSize(SDL_Renderer* renderer, int& w, int& h) {
  return SDL_GetRendererOutputSize(renderer, &w, &h) == 0;
}

bool SetTextureScaleMode(SDL_Texture* texture, SDL_ScaleMode mode) {
  return SDL_SetTextureScaleMode(texture, mode) == 0;
}

bool SetPremultipliedBlend(SDL_Texture* texture) {
  static const SDL_BlendMode premultiplied = SDL_ComposeCustomBlendMode(
      SDL_BLENDFACTOR_ONE, SDL_BLENDFACTOR_ONE_MINUS_SRC_ALPHA, SDL_BLENDOPERATION_ADD,
      SDL_BLENDFACTOR_ONE, SDL_BLENDFACTOR_ONE_MINUS_SRC_ALPHA, SDL_BLENDOPERATION_ADD);
  return SDL_SetTextureBlendMode(texture, premultiplied) == 0;
}

void Unpremultiply(uint32_t* pixels, size_t count) {
  for (size_t i = 0; i < count; ++i) {
    const uint32_t p = pixels[i];
    const uint32_t alpha = p >> 24;
    if (alpha == 0 || alpha == 255) continue;
    uint32_t out = alpha << 24;
    for (int shift = 0; shift < 24; shift += 8) {
      const uint32_t channel = ((p >> shift & 0xFF) * 255 + alpha / 2) / alpha;
      out |= (channel > 255 ? 255 : channel) << shift;
    }
    pixels[i] = out;
  }
}

}  // namespace recomp::sdl
