// The shader presets' presenter: the window's side of port::Shading. With the GPU path it takes the
// device's context, so the window still carries one GL context.
#include "console/video/gpu.h"
#include "port/window/presenter.h"
#include "port/window/shading.h"

namespace port {

namespace {

// Forwards the window's calls to the Shading it owns, adding only the record of whether that is
// open. The device is borrowed and not freed here.
class ShadingPresenter : public Presenter {
 public:
  explicit ShadingPresenter(nemrecomp::video::GpuDevice* shared) : shared_(shared) {}
  ~ShadingPresenter() override { Close(); }
  PresenterKind Kind() const override { return PresenterKind::kOpenGl; }

  bool Open(recomp::sdl::Window* window, std::string& error) override {
    if (!shading_.Open(window, error, shared_)) return false;
    open_ = true;
    return true;
  }
  void Close() override {
    // The flag makes a repeated call do nothing, such as the destructor's after an explicit Close.
    // It is also still false after a failed Open.
    if (open_) shading_.Close();
    open_ = false;
  }
  bool Load(const std::string& preset, std::string& error) override { return shading_.Load(preset, error); }
  void SetPaced(bool paced) override { shading_.SetSwapInterval(paced ? 1 : 0); }
  bool OutputSize(int& width, int& height) override {
    // Before Open the outputs stay untouched; with an open window they are written even when a
    // zero side makes the result false.
    if (!open_) return false;
    shading_.Size(width, height);
    return width > 0 && height > 0;
  }
  void Show(const uint32_t* pixels, int width, int height, bool, const recomp::sdl::FRect& rect, bool shade) override {
    shading_.Show(pixels, width, height, rect, shade);
  }
  void SetOverlay(const uint32_t* pixels, int width, int height) override { shading_.SetOverlay(pixels, width, height); }
  void SetKeep(bool keep) override { shading_.keep = keep; }
  bool ReadBack(std::vector<uint32_t>& pixels, int& width, int& height) override {
    return shading_.ReadBack(pixels, width, height);
  }

 private:
  nemrecomp::video::GpuDevice* shared_;
  Shading shading_;
  bool open_ = false;
};

}  // namespace

std::unique_ptr<Presenter> MakeShadingPresenter(nemrecomp::video::Gpu* gpu) {
  // Without the GPU path the device is null, and Shading then makes a context of its own.
  return std::make_unique<ShadingPresenter>(gpu ? gpu->device : nullptr);
}

}  // namespace port
