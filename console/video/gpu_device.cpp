// The hidden window, the context and moving it between windows.
#include "console/video/gpu_device.h"

#include <cstdio>
#include <string>

#include "shared/sdl/compat.h"

namespace nemrecomp::video {
namespace {

// Makes an OpenGL context on a hidden 1 by 1 window, makes it current on a game window when asked,
// and takes it back. CreateDevice builds in a fixed order (attributes, window, context, function
// table); when the context or a function cannot be had, it tears down through DestroyDevice and
// returns null. Claim and Release record which window has the context, while AcquireWindow makes
// it current for a picture and Swap then shows it.
void APIENTRY PrintDebugMessage(GLenum, GLenum, GLuint, GLenum, GLsizei, const GLchar* message, const void*) {
  std::fprintf(stderr, "video: gl: %s\n", message);
}

}  // namespace

GpuDevice* CreateDevice(bool debug) {
  recomp::sdl::SetGlAttributes(debug);
  auto* device = new GpuDevice;
  device->debug = debug;
  device->hidden = recomp::sdl::CreateWindow("gpu", 1, 1, recomp::sdl::kWindowOpenGl | recomp::sdl::kWindowHidden);
  if (device->hidden) device->context = recomp::sdl::CreateGlContext(device->hidden);
  if (!device->context) {
    // Copied before the teardown, because SDL_GetError points into SDL's own buffer and the SDL
    // calls in DestroyDevice may overwrite it.
    const std::string why = SDL_GetError();
    DestroyDevice(device);
    SDL_SetError("no OpenGL 3.3 core context: %s", why.c_str());
    return nullptr;
  }
  const std::vector<std::string> missing = Load(device->gl, GpuDeviceFunctions());
  if (!missing.empty()) {
    std::string names;
    for (const std::string& name : missing) names += (names.empty() ? "" : " ") + name;
    DestroyDevice(device);
    SDL_SetError("OpenGL lacks %s", names.c_str());
    return nullptr;
  }
  if (debug && device->gl.DebugMessageCallback) {
    device->gl.Enable(GL_DEBUG_OUTPUT);
    device->gl.Enable(GL_DEBUG_OUTPUT_SYNCHRONOUS);
    device->gl.DebugMessageCallback(PrintDebugMessage, nullptr);
  }
  return device;
}

void DestroyDevice(GpuDevice* device) {
  if (!device) return;
  if (device->context) {
    // Finish acts on the current context, so this one is made current first, on the hidden window
    // that lives as long as the device.
    if (device->hidden) recomp::sdl::MakeGlCurrent(device->hidden, device->context);
    // Null when CreateDevice gives up on a function table that lacks it.
    if (device->gl.Finish) device->gl.Finish();
    recomp::sdl::DestroyGlContext(device->context);
  }
  if (device->hidden) recomp::sdl::DestroyWindow(device->hidden);
  delete device;
}

bool GpuDevice::Claim(SDL_Window* window) {
  if (!window || !recomp::sdl::MakeGlCurrent(window, context)) return false;
  claimed = window;
  return true;
}

void GpuDevice::Release(SDL_Window* window) {
  // A window that does not hold the claim is ignored, so a second release in a row does nothing.
  if (!window || window != claimed) return;
  gl.Finish();
  recomp::sdl::MakeGlCurrent(hidden, context);
  claimed = nullptr;
}

bool GpuDevice::SetSwapInterval(int interval) {
  if (SDL_GL_SetSwapInterval(interval) == 0) return true;
  // Many drivers refuse one interval or the other, and the window paces itself either way: said only
  // for a device made for diagnosis (NEMRECOMP_GPU_DEBUG).
  if (debug && !intervalRefusalNoted) {
    std::fprintf(stderr, "video: swap interval %d refused: %s\n", interval, SDL_GetError());
    intervalRefusalNoted = true;
  }
  return false;
}

bool GpuDevice::AcquireWindow(SDL_Window* window, int* width, int* height) {
  *width = *height = 0;
  if (!window || (recomp::sdl::WindowFlags(window) & recomp::sdl::kWindowMinimized)) return false;
  if (!recomp::sdl::MakeGlCurrent(window, context)) return false;
  SDL_GL_GetDrawableSize(window, width, height);
  return *width > 0 && *height > 0;
}

void GpuDevice::Swap(SDL_Window* window) {
  if (beforeSwap) beforeSwap();
  SDL_GL_SwapWindow(window);
}

}  // namespace nemrecomp::video
