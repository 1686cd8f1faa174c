// The GPU path's device: one OpenGL 3.3 core context that lives on a hidden window of its own until
// a game window claims it, so the GPU path can be made before the game window exists.
#pragma once

#include <SDL.h>

#include <functional>

#include "console/video/gl_api.h"

namespace nemrecomp::video {

struct GpuDevice {
  SDL_Window* hidden = nullptr;
  SDL_GLContext context = nullptr;
  GlApi gl;
  SDL_Window* claimed = nullptr;
  bool debug = false;
  bool intervalRefusalNoted = false;
  // Runs just before a window's picture is swapped in; tests read the window's pixels here.
  std::function<void()> beforeSwap;

  GpuDevice() = default;
  GpuDevice(const GpuDevice&) = delete;
  GpuDevice& operator=(const GpuDevice&) = delete;

  // Moves the context onto a window made with the OpenGL flag; false (SDL's error set) when refused.
  bool Claim(SDL_Window* window);
  // Finishes the window's work and moves the context back onto the hidden window.
  void Release(SDL_Window* window);
  // Present modes: 0 immediate, 1 vsync. A refused interval is noted once and otherwise ignored.
  bool SetSwapInterval(int interval);
  // Makes the context current on the window and gives its drawable size; false when there is
  // nothing to draw into (minimised, size 0, or the context cannot go there).
  bool AcquireWindow(SDL_Window* window, int* width, int* height);
  // Shows what was drawn into the window.
  void Swap(SDL_Window* window);
};

// SDL's video must be running. Null with SDL's error set when no 3.3 core context can be had or a
// function the GPU path needs is missing. debug asks for a debug context whose messages print
// "video: gl: ".
GpuDevice* CreateDevice(bool debug);
void DestroyDevice(GpuDevice* device);

}  // namespace nemrecomp::video
