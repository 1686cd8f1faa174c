// The presenters this build has.
#include "port/window/presenter.h"
#include "port/window/shading.h"

namespace port {

namespace {

class SystemMaker : public PresenterMaker {
 public:
  bool ShadingAvailable(std::string& error) override { return Shading::Available(error); }
  std::unique_ptr<Presenter> Make(PresenterKind kind, nemrecomp::video::Gpu* gpu) override {
    if (kind == PresenterKind::kRenderer) return MakeRendererPresenter();
    // This kind needs a Gpu and falls through to null without one, while the OpenGL kind below
    // also takes a null gpu.
    if (kind == PresenterKind::kGpu && gpu) return MakeGpuPresenter(*gpu);
    if (kind == PresenterKind::kOpenGl) return MakeShadingPresenter(gpu);
    return nullptr;
  }
};

}  // namespace

const char* PresenterName(PresenterKind kind) {
  // Leaving out a default lets compilers warn about a kind without a name.
  switch (kind) {
    case PresenterKind::kGpu: return "GPU";
    case PresenterKind::kOpenGl: return "OpenGL";
    case PresenterKind::kRenderer: return "SDL renderer";
  }
  return "?";
}

PresenterMaker& SystemPresenters() {
  // Built on the first call and shared by later ones; callers must not delete it.
  static SystemMaker maker;
  return maker;
}

}  // namespace port
