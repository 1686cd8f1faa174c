// The software picture through SDL's 2D renderer: one streaming texture for the picture, remade
// only when its size changes, and one for the touch overlay.
#include <cstring>

#include "console/game_side/features.h"
#include "port/window/presenter.h"

namespace port {

namespace {

class RendererPresenter : public Presenter {
 public:
  ~RendererPresenter() override { Close(); }
  PresenterKind Kind() const override { return PresenterKind::kRenderer; }

  bool Open(SDL_Window* window, std::string& error) override {
    Close();
    renderer_ = recomp::sdl::CreateRenderer(window);
    if (!renderer_) {
      error = SDL_GetError();
      return false;
    }
    recomp::sdl::SetRenderVSync(renderer_, 0);
    return true;
  }

  void Close() override {
    DropTextures();
    if (renderer_) SDL_DestroyRenderer(renderer_);
    renderer_ = nullptr;
  }

  void SetPaced(bool paced) override {
    if (renderer_) recomp::sdl::SetRenderVSync(renderer_, paced ? 1 : 0);
  }

  bool OutputSize(int& width, int& height) override {
    return renderer_ && recomp::sdl::CurrentRenderOutputSize(renderer_, width, height);
  }

  void Show(const uint32_t* pixels, int width, int height, bool changed, const SDL_FRect& rect, bool) override {
    if (!renderer_) return;
    if (pixels && width > 0 && height > 0 && (changed || !picture_ || width != pictureWidth_ || height != pictureHeight_)) {
      if (!picture_ || width != pictureWidth_ || height != pictureHeight_) {
        if (picture_) SDL_DestroyTexture(picture_);
        picture_ = SDL_CreateTexture(renderer_, SDL_PIXELFORMAT_XBGR8888, SDL_TEXTUREACCESS_STREAMING, width, height);
        pictureWidth_ = width;
        pictureHeight_ = height;
      }
      if (picture_) SDL_UpdateTexture(picture_, nullptr, pixels, width * 4);
    }
    SDL_SetRenderDrawColor(renderer_, 0, 0, 0, 255);
    SDL_RenderClear(renderer_);
    if (picture_ && pixels) {
      recomp::sdl::SetTextureScaleMode(
          picture_, nemrecomp::FeatureValue("display_scaling") == 2 ? SDL_ScaleModeLinear : SDL_ScaleModeNearest);
      recomp::sdl::RenderTexture(renderer_, picture_, nullptr, &rect);
    }
    if (overlay_) recomp::sdl::RenderTexture(renderer_, overlay_, nullptr, nullptr);
    if (keep_) Keep();
    SDL_RenderPresent(renderer_);
  }

  void SetOverlay(const uint32_t* pixels, int width, int height) override {
    if (overlay_) SDL_DestroyTexture(overlay_);
    overlay_ = nullptr;
    if (!renderer_ || !pixels || width <= 0 || height <= 0) return;
    overlay_ = SDL_CreateTexture(renderer_, SDL_PIXELFORMAT_ABGR8888, SDL_TEXTUREACCESS_STATIC, width, height);
    if (!overlay_) return;
    if (recomp::sdl::SetPremultipliedBlend(overlay_)) {
      SDL_UpdateTexture(overlay_, nullptr, pixels, width * 4);
    } else {
      std::vector<uint32_t> plain(pixels, pixels + size_t(width) * height);
      recomp::sdl::Unpremultiply(plain.data(), plain.size());
      SDL_SetTextureBlendMode(overlay_, SDL_BLENDMODE_BLEND);
      SDL_UpdateTexture(overlay_, nullptr, plain.data(), width * 4);
    }
  }

  void SetKeep(bool keep) override { keep_ = keep; }

  bool ReadBack(std::vector<uint32_t>& pixels, int& width, int& height) override {
    if (kept_.empty()) return false;
    pixels = kept_;
    width = keptWidth_;
    height = keptHeight_;
    return true;
  }

 private:
  // The drawn output before it is shown: after the swap its contents are undefined.
  void Keep() {
    int w = 0, h = 0;
    if (!OutputSize(w, h) || w <= 0 || h <= 0) return;
    kept_.resize(size_t(w) * h);
    if (SDL_RenderReadPixels(renderer_, nullptr, SDL_PIXELFORMAT_ABGR8888, kept_.data(), w * 4) != 0) {
      kept_.clear();
      return;
    }
    keptWidth_ = w;
    keptHeight_ = h;
  }

  void DropTextures() {
    if (picture_) SDL_DestroyTexture(picture_);
    if (overlay_) SDL_DestroyTexture(overlay_);
    picture_ = overlay_ = nullptr;
    pictureWidth_ = pictureHeight_ = 0;
  }

  SDL_Renderer* renderer_ = nullptr;
  SDL_Texture* picture_ = nullptr;
  SDL_Texture* overlay_ = nullptr;
  int pictureWidth_ = 0, pictureHeight_ = 0;
  bool keep_ = false;
  std::vector<uint32_t> kept_;
  int keptWidth_ = 0, keptHeight_ = 0;
};

}  // namespace

std::unique_ptr<Presenter> MakeRendererPresenter() { return std::make_unique<RendererPresenter>(); }

}  // namespace port
