// The presenters this build has. The OpenGL presenter of shader presets is a seam: the window
// chooses it already, and it joins here when the shader chain is part of the build.
#include <dlfcn.h>

#include <filesystem>

#include "port/window/presenter.h"

namespace port {

namespace {

bool LibraryBesideGame() {
  const std::string base = recomp::sdl::BasePath();
  std::error_code ec;
  for (const std::string& candidate : {base + "librashader.so", base + "../lib/librashader.so"})
    if (!base.empty() && std::filesystem::exists(candidate, ec)) return true;
  if (void* library = dlopen("librashader.so", RTLD_LAZY | RTLD_LOCAL)) {
    dlclose(library);
    return true;
  }
  return false;
}

class SystemMaker : public PresenterMaker {
 public:
  bool ShadingAvailable(std::string& error) override {
    if (!LibraryBesideGame())
      error = "no librashader.so beside the game (nor in ../lib or on the library path)";
    else
      error = "this build shows no shader presets yet";
    return false;
  }
  std::unique_ptr<Presenter> Make(PresenterKind kind, nemrecomp::video::Gpu* gpu) override {
    if (kind == PresenterKind::kRenderer) return MakeRendererPresenter();
    if (kind == PresenterKind::kGpu && gpu) return MakeGpuPresenter(*gpu);
    return nullptr;
  }
};

}  // namespace

const char* PresenterName(PresenterKind kind) {
  switch (kind) {
    case PresenterKind::kGpu: return "GPU";
    case PresenterKind::kOpenGl: return "OpenGL";
    case PresenterKind::kRenderer: return "SDL renderer";
  }
  return "?";
}

PresenterMaker& SystemPresenters() {
  static SystemMaker maker;
  return maker;
}

}  // namespace port
