// What puts frames on the window. Exactly one presenter serves a window: the GPU path's own, the
// shader presets' over OpenGL, or SDL's 2D renderer for the software picture without a preset.
#pragma once

#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "shared/sdl/compat.h"

namespace nemrecomp::video {
class Gpu;
}

namespace port {

enum class PresenterKind { kGpu, kOpenGl, kRenderer };

const char* PresenterName(PresenterKind kind);

class Presenter {
 public:
  virtual ~Presenter() = default;
  virtual PresenterKind Kind() const = 0;
  // Takes the window; false with why.
  virtual bool Open(recomp::sdl::Window* window, std::string& error) = 0;
  // Gives the window back; the presenter may be opened again on another window.
  virtual void Close() = 0;
  // Loads a shader preset (OpenGL presenter only); false with why, the old preset kept.
  virtual bool Load(const std::string& preset, std::string& error) {
    (void)preset;
    error = "this presenter takes no shader preset";
    return false;
  }
  // Vertical sync on while the display paces the frames.
  virtual void SetPaced(bool paced) = 0;
  // The drawable's size in pixels; false when unknown.
  virtual bool OutputSize(int& width, int& height) = 0;
  // Shows one picture placed in rect (output pixels). changed says the pixels differ from the last
  // call's; shade is off for the screens that replace the game. Null pixels show black.
  virtual void Show(const uint32_t* pixels, int width, int height, bool changed, const recomp::sdl::FRect& rect,
                    bool shade) = 0;
  // The touch overlay over the whole output (premultiplied, red in the low byte); null removes it.
  virtual void SetOverlay(const uint32_t* pixels, int width, int height) = 0;
  // Keeps each shown window picture readable, for scripted screenshots of the window.
  virtual void SetKeep(bool keep) { (void)keep; }
  // The last shown window picture kept; false when there is none.
  virtual bool ReadBack(std::vector<uint32_t>& pixels, int& width, int& height) {
    (void)pixels, (void)width, (void)height;
    return false;
  }
};

// Makes the presenters the window may choose from, so that tests can put stand-ins in place of the
// ones this machine cannot run.
class PresenterMaker {
 public:
  virtual ~PresenterMaker() = default;
  // Whether shader presets can be shown at all; false with why.
  virtual bool ShadingAvailable(std::string& error) = 0;
  // Null when this build has no such presenter. gpu: the port's GPU path, null in software.
  virtual std::unique_ptr<Presenter> Make(PresenterKind kind, nemrecomp::video::Gpu* gpu) = 0;
};

// The presenters of this build.
PresenterMaker& SystemPresenters();

// The SDL 2D renderer with a streaming picture texture and a static overlay texture.
std::unique_ptr<Presenter> MakeRendererPresenter();

// The GPU path drawing into the window itself, on its device's one GL context.
std::unique_ptr<Presenter> MakeGpuPresenter(nemrecomp::video::Gpu& gpu);

// Shader presets through the presets library over OpenGL; with the GPU path (gpu not null) on its
// device's context.
std::unique_ptr<Presenter> MakeShadingPresenter(nemrecomp::video::Gpu* gpu);

}  // namespace port
