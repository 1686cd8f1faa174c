// The window's OpenGL presenter: draws each frame's picture into a rectangle of the window, plainly or
// through a RetroArch shader preset run by the presets library, with the touch overlay on top.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "console/video/gl_api.h"
#include "console/video/gpu_device.h"
#include "port/window/shading_library.h"
#include "shared/sdl/compat.h"

namespace port {

class Shading {
 public:
  // Makes the presenter's context current on its window for one operation; with hand-off on it
  // leaves no context current afterwards.
  class Using {
   public:
    explicit Using(Shading& shading);
    ~Using();
    Using(const Using&) = delete;
    Using& operator=(const Using&) = delete;

   private:
    Shading& shading_;
  };

  Shading() = default;
  ~Shading();
  Shading(const Shading&) = delete;
  Shading& operator=(const Shading&) = delete;

  // Whether the presets library can be used; loads it on the first call in the process. error gets
  // why not (empty when it can).
  static bool Available(std::string& error);

  // Makes a context on the window (made for OpenGL) and fetches the GL functions. With the GPU
  // path's device the presenter adopts its context instead, so the window has only one.
  bool Open(recomp::sdl::Window* window, std::string& error, nemrecomp::video::GpuDevice* shared = nullptr);
  // Builds a filter chain for the preset; on success it replaces the current one, on failure the
  // current one keeps drawing.
  bool Load(const std::string& path, std::string& error);
  // One window frame: pixels (bytes red, green, blue, alpha; rows top first, width words each) into
  // target (window pixels, origin top left), through the chain when shade is set and one is loaded;
  // then the overlay; then the keep and the swap.
  void Show(const uint32_t* pixels, int width, int height, const recomp::sdl::FRect& target, bool shade);
  // The full-window overlay (premultiplied alpha); null pixels remove it.
  void SetOverlay(const uint32_t* pixels, int width, int height);
  // The window picture last kept, rows top first; false when nothing was kept.
  bool ReadBack(std::vector<uint32_t>& pixels, int& width, int& height) const;
  // The window's size in pixels.
  void Size(int& width, int& height) const;
  // 0 off, 1 vertical sync.
  void SetSwapInterval(int interval);
  void HandOff(bool on);
  // Frees the chain and every GL object; destroys the context, or gives an adopted one back to the
  // device's hidden window.
  void Close();

  bool keep = false;
  bool handOff = true;
  // The output ratio last sent to the preset's aspect parameters: 0 after a load, -1 after the
  // library refused them (not tried again until the next load).
  float lastAspect = 0.0f;
  recomp::sdl::Window* window = nullptr;
  recomp::sdl::GlContext context = nullptr;
  presets::Chain chain = nullptr;
  std::string presetPath;
  GLuint pictureTexture = 0, pictureFramebuffer = 0;
  GLuint outputTexture = 0, outputFramebuffer = 0;
  int pictureWidth = 0, pictureHeight = 0;
  int outputWidth = 0, outputHeight = 0;
  uint64_t frameCount = 0;
  std::vector<uint32_t> keptPixels;
  int keptWidth = 0, keptHeight = 0;
  GLuint overlayTexture = 0;
  GLuint overlayProgram = 0, overlayVertexArray = 0;
  GLuint blitProgram = 0, blitVertexArray = 0;
  int overlayWidth = 0, overlayHeight = 0;
  // The GPU path's device whose context was adopted; null when the presenter made its own.
  nemrecomp::video::GpuDevice* shared = nullptr;
  nemrecomp::video::GlApi gl;

 private:
  // Draws the texture's rectangle (x0, y0)-(x1, y1) in texels into the window rectangle given
  // bottom-up in window pixels; linear blends only where the copy is not one to one.
  void Copy(GLuint texture, float fromX0, float fromY0, float fromX1, float fromY1, float toX0, float toY0,
            float toX1, float toY1, bool linear);
  void DrawOverlay(int windowWidth, int windowHeight);
  void Keep(int windowWidth, int windowHeight);
  void MakeCurrent();
  void Release();
  // Sets the state the window draws rely on, whatever the GPU path or the library left behind.
  void ResetDrawState();
  void MakeTexture(GLuint& texture, GLuint& framebuffer, int width, int height, GLint filter);
  void DeleteTexture(GLuint& texture, GLuint& framebuffer);
  void SwapWindow();
};

}  // namespace port
