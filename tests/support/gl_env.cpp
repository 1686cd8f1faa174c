/*
 * Opens a hidden GL window for a test in steps: environment, SDL video, window, context. Each step
 * needs the one before, and a failure returns its reason at once, leaving GlEnv's destructor to
 * release whatever was made.
 */
#include "tests/support/gl_env.h"

#include <cstdlib>
#include <cstring>

namespace testsupport {

void ChooseTestVideo() {
  if (!std::getenv("DISPLAY") && !std::getenv("SDL_VIDEODRIVER")) setenv("SDL_VIDEODRIVER", "offscreen", 1);
  // The final 0 keeps a value the caller's environment already has.
  setenv("GALLIUM_DRIVER", "llvmpipe", 0);
  setenv("LIBGL_ALWAYS_SOFTWARE", "1", 0);
}

bool GlRequired() {
  const char* value = std::getenv("RECOMP_TEST_REQUIRE_GL");
  return value && std::strcmp(value, "1") == 0;
}

GlEnv::~GlEnv() {
  // The context goes before the window it was made for.
  if (context) recomp::sdl::DestroyGlContext(context);
  if (window) recomp::sdl::DestroyWindow(window);
  SDL_QuitSubSystem(SDL_INIT_VIDEO);
}

std::string OpenGl(GlEnv& env) {
  ChooseTestVideo();
  if (!recomp::sdl::Init(recomp::sdl::kInitVideo)) return std::string("no video: ") + SDL_GetError();
  recomp::sdl::SetGlAttributes(false);
  env.window = recomp::sdl::CreateWindow("gl test", 64, 64, recomp::sdl::kWindowOpenGl | recomp::sdl::kWindowHidden);
  if (!env.window) return std::string("no GL window: ") + SDL_GetError();
  env.context = recomp::sdl::CreateGlContext(env.window);
  if (!env.context) return std::string("no GL 3.3 core context: ") + SDL_GetError();
  return "";
}

}  // namespace testsupport
