// The software picture through the platform layer's 2D renderer: one streaming texture for the
// picture, remade only when its size changes, and one for the touch overlay.
#include <cstring>

#include "console/game_side/features.h"
#include "port/window/presenter.h"

namespace port {

namespace {

namespace sdl = recomp::sdl;

// Draws a frame in layers: black, the picture in rect, then the overlay over the whole output.
// Open has to come first, as the drawing calls do nothing without a renderer. Close drops the
// textures with the renderer that made them, while the kept picture and keep_ outlive it.
class RendererPresenter : public Presenter {
 public:
  ~RendererPresenter() override { Close(); }
  PresenterKind Kind() const override { return PresenterKind::kRenderer; }

  bool Open(sdl::Window* window, std::string& error) override {
    // Lets Open be called again on a presenter already in use without leaking the old renderer and
    // its textures.
    Close();
    renderer_ = sdl::CreateRenderer(window);
    if (!renderer_) {
      error = sdl::LastError();
      return false;
    }
    sdl::SetRenderVSync(renderer_, 0);
    return true;
  }

  void Close() override {
    // The textures go first: destroying an SDL renderer frees its textures too, and the handles
    // here would then dangle.
    DropTextures();
    if (renderer_) sdl::DestroyRenderer(renderer_);
    renderer_ = nullptr;
  }

  void SetPaced(bool paced) override {
    if (renderer_) sdl::SetRenderVSync(renderer_, paced ? 1 : 0);
  }

  bool OutputSize(int& width, int& height) override {
    return renderer_ && sdl::CurrentRenderOutputSize(renderer_, width, height);
  }

  void Show(const uint32_t* pixels, int width, int height, bool changed, const sdl::FRect& rect, bool) override {
    if (!renderer_) return;
    // An unchanged picture skips the upload and the texture from the last call is drawn again. A
    // missing texture or a new size forces the upload even when changed is false.
    if (pixels && width > 0 && height > 0 && (changed || !picture_ || width != pictureWidth_ || height != pictureHeight_)) {
      if (!picture_ || width != pictureWidth_ || height != pictureHeight_) {
        if (picture_) sdl::DestroyTexture(picture_);
        // The X format ignores the top byte, so the picture is opaque whatever that byte holds;
        // the overlay's format reads it as alpha.
        picture_ = sdl::CreateTexture(renderer_, sdl::kPixelFormatXbgr8888, sdl::kTextureStreaming, width, height);
        pictureWidth_ = width;
        pictureHeight_ = height;
      }
      if (picture_) sdl::UpdateTexture(picture_, pixels, width * 4);
    }
    sdl::SetRenderDrawColor(renderer_, 0, 0, 0, 255);
    sdl::RenderClear(renderer_);
    if (picture_ && pixels) {
      sdl::SetTextureScaleMode(
          picture_, nemrecomp::FeatureValue("display_scaling") == 2 ? sdl::kScaleLinear : sdl::kScaleNearest);
      sdl::RenderTexture(renderer_, picture_, nullptr, &rect);
    }
    if (overlay_) sdl::RenderTexture(renderer_, overlay_, nullptr, nullptr);
    if (keep_) Keep();
    sdl::RenderPresent(renderer_);
  }

  void SetOverlay(const uint32_t* pixels, int width, int height) override {
    // The overlay is rebuilt on each call, even at the same size, so null pixels or an empty size
    // simply end with none.
    if (overlay_) sdl::DestroyTexture(overlay_);
    overlay_ = nullptr;
    if (!renderer_ || !pixels || width <= 0 || height <= 0) return;
    overlay_ = sdl::CreateTexture(renderer_, sdl::kPixelFormatAbgr8888, sdl::kTextureStatic, width, height);
    if (!overlay_) return;
    if (sdl::SetPremultipliedBlend(overlay_)) {
      sdl::UpdateTexture(overlay_, pixels, width * 4);
    } else {
      // Without premultiplied blending the colours are divided back by their alpha, in a copy
      // because the caller's pixels are const.
      std::vector<uint32_t> plain(pixels, pixels + size_t(width) * height);
      sdl::Unpremultiply(plain.data(), plain.size());
      sdl::SetAlphaBlend(overlay_);
      sdl::UpdateTexture(overlay_, plain.data(), width * 4);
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
    if (!sdl::RenderReadPixels(renderer_, sdl::kPixelFormatAbgr8888, kept_.data(), w * 4)) {
      // An empty buffer is what ReadBack takes for no picture, so a failed read must not leave
      // half-filled rows.
      kept_.clear();
      return;
    }
    keptWidth_ = w;
    keptHeight_ = h;
  }

  void DropTextures() {
    if (picture_) sdl::DestroyTexture(picture_);
    if (overlay_) sdl::DestroyTexture(overlay_);
    picture_ = overlay_ = nullptr;
    pictureWidth_ = pictureHeight_ = 0;
  }

  sdl::Renderer* renderer_ = nullptr;
  sdl::Texture* picture_ = nullptr;
  sdl::Texture* overlay_ = nullptr;
  int pictureWidth_ = 0, pictureHeight_ = 0;
  bool keep_ = false;
  std::vector<uint32_t> kept_;
  int keptWidth_ = 0, keptHeight_ = 0;
};

}  // namespace

std::unique_ptr<Presenter> MakeRendererPresenter() { return std::make_unique<RendererPresenter>(); }

}  // namespace port
