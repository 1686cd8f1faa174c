// The 2D renderer: its calls whose shapes changed, textures, premultiplied blending.
#include "shared/sdl/compat.h"

namespace recomp::sdl {

// The -1 lets SDL take the first rendering driver that fits the flags, and no flags are asked for.
SDL_Renderer* CreateRenderer(SDL_Window* window) { return SDL_CreateRenderer(window, -1, 0); }

void DestroyRenderer(SDL_Renderer* renderer) { SDL_DestroyRenderer(renderer); }

SDL_Texture* CreateTexture(SDL_Renderer* renderer, uint32_t format, int access, int w, int h) {
  return SDL_CreateTexture(renderer, format, access, w, h);
}

void DestroyTexture(SDL_Texture* texture) { SDL_DestroyTexture(texture); }

// SDL answers 0 for success, which the wrappers here turn into true. The null rectangle updates
// the whole texture.
bool UpdateTexture(SDL_Texture* texture, const void* pixels, int pitch) {
  return SDL_UpdateTexture(texture, nullptr, pixels, pitch) == 0;
}

bool SetAlphaBlend(SDL_Texture* texture) { return SDL_SetTextureBlendMode(texture, SDL_BLENDMODE_BLEND) == 0; }

bool SetRenderDrawColor(SDL_Renderer* renderer, uint8_t r, uint8_t g, uint8_t b, uint8_t a) {
  return SDL_SetRenderDrawColor(renderer, r, g, b, a) == 0;
}

bool RenderClear(SDL_Renderer* renderer) { return SDL_RenderClear(renderer) == 0; }

void RenderPresent(SDL_Renderer* renderer) { SDL_RenderPresent(renderer); }

bool RenderReadPixels(SDL_Renderer* renderer, uint32_t format, void* pixels, int pitch) {
  return SDL_RenderReadPixels(renderer, nullptr, format, pixels, pitch) == 0;
}

bool SetRenderVSync(SDL_Renderer* renderer, int interval) {
  return SDL_RenderSetVSync(renderer, interval) == 0;
}

bool RenderTexture(SDL_Renderer* renderer, SDL_Texture* texture, const SDL_FRect* source,
                   const SDL_FRect* target) {
  if (!source) return SDL_RenderCopyF(renderer, texture, nullptr, target) == 0;
  // Source rectangles are whole texels here.
  const SDL_Rect whole{int(source->x), int(source->y), int(source->w), int(source->h)};
  // The fractions are cut, not rounded: a source x of 10.9 reads from texel 10.
  return SDL_RenderCopyF(renderer, texture, &whole, target) == 0;
}

bool CurrentRenderOutputSize(SDL_Renderer* renderer, int& w, int& h) {
  return SDL_GetRendererOutputSize(renderer, &w, &h) == 0;
}

bool SetTextureScaleMode(SDL_Texture* texture, SDL_ScaleMode mode) {
  return SDL_SetTextureScaleMode(texture, mode) == 0;
}

bool SetPremultipliedBlend(SDL_Texture* texture) {
  // Composed once, on first use. The colour already carries its alpha, so the source counts in
  // full: 64 at alpha 128 over 200 gives 64 + 200 * 127/255, about 164.
  static const SDL_BlendMode premultiplied = SDL_ComposeCustomBlendMode(
      SDL_BLENDFACTOR_ONE, SDL_BLENDFACTOR_ONE_MINUS_SRC_ALPHA, SDL_BLENDOPERATION_ADD,
      SDL_BLENDFACTOR_ONE, SDL_BLENDFACTOR_ONE_MINUS_SRC_ALPHA, SDL_BLENDOPERATION_ADD);
  return SDL_SetTextureBlendMode(texture, premultiplied) == 0;
}

void Unpremultiply(uint32_t* pixels, size_t count) {
  for (size_t i = 0; i < count; ++i) {
    const uint32_t p = pixels[i];
    const uint32_t alpha = p >> 24;
    // Alpha 0 would divide by zero, and at 255 the channels are already what they should be.
    if (alpha == 0 || alpha == 255) continue;
    uint32_t out = alpha << 24;
    for (int shift = 0; shift < 24; shift += 8) {
      // Adding half of alpha rounds to the nearest: 64 at alpha 128 gives 16384 / 128 = 128. A
      // channel above its alpha, such as 200 at 128, would give 398 and spill into the next
      // channel, hence the limit of 255.
      const uint32_t channel = ((p >> shift & 0xFF) * 255 + alpha / 2) / alpha;
      out |= (channel > 255 ? 255 : channel) << shift;
    }
    pixels[i] = out;
  }
}

}  // namespace recomp::sdl
