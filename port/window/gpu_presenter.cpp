// The GPU path's own presenter: its device's one GL context moves onto the game window, the GPU
// path draws its output picture there (or a screen that replaces the game, as its overlay), with the
// touch controls as its window layer, and swaps.
#include <cstring>

#include "console/video/gpu.h"
#include "console/video/gpu_device.h"
#include "port/window/presenter.h"

namespace port {

namespace {

class GpuPresenter : public Presenter {
 public:
  explicit GpuPresenter(nemrecomp::video::Gpu& gpu) : gpu_(gpu) {}
  ~GpuPresenter() override { Close(); }
  PresenterKind Kind() const override { return PresenterKind::kGpu; }

  bool Open(recomp::sdl::Window* window, std::string& error) override {
    if (!gpu_.device || !gpu_.device->Claim(window)) {
      error = gpu_.device ? recomp::sdl::LastError() : "the GPU path has no device";
      return false;
    }
    window_ = window;
    // The window's own deadline paces the frames; the display's sync only while it paces them.
    gpu_.device->SetSwapInterval(0);
    return true;
  }

  void Close() override {
    if (window_ && gpu_.device) gpu_.device->Release(window_);
    window_ = nullptr;
  }

  void SetPaced(bool paced) override {
    if (gpu_.device) gpu_.device->SetSwapInterval(paced ? 1 : 0);
  }

  bool OutputSize(int& width, int& height) override {
    if (!window_) return false;
    recomp::sdl::GlDrawableSize(window_, width, height);
    return width > 0 && height > 0;
  }

  void Show(const uint32_t* pixels, int width, int height, bool, const recomp::sdl::FRect&, bool shade) override {
    if (!window_) return;
    if (!shade && pixels && width > 0 && height > 0) gpu_.SetOverlay(pixels, uint32_t(width), uint32_t(height));
    gpu_.Present(window_);
  }

  void SetOverlay(const uint32_t* pixels, int width, int height) override {
    gpu_.SetWindowLayer(pixels, uint32_t(width > 0 ? width : 0), uint32_t(height > 0 ? height : 0));
  }

 private:
  nemrecomp::video::Gpu& gpu_;
  recomp::sdl::Window* window_ = nullptr;
};

}  // namespace

std::unique_ptr<Presenter> MakeGpuPresenter(nemrecomp::video::Gpu& gpu) { return std::make_unique<GpuPresenter>(gpu); }

}  // namespace port
