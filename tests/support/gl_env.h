// OpenGL for tests: an offscreen EGL context unless the test runs on a display, always Mesa's
// software renderer, so every machine draws the same pictures. Without GL a test is skipped, but
// fails when RECOMP_TEST_REQUIRE_GL=1 (continuous integration), which must never pass without GL.
#pragma once

#include <gtest/gtest.h>

#include <string>

#include "shared/sdl/compat.h"

namespace testsupport {

// Chooses the video driver and the GL renderer through the environment, before SDL starts: the
// offscreen driver when neither DISPLAY nor SDL_VIDEODRIVER is set.
void ChooseTestVideo();

bool GlRequired();

// A hidden window with a current GL 3.3 core context.
struct GlEnv {
  SDL_Window* window = nullptr;
  SDL_GLContext context = nullptr;
  GlEnv() = default;
  GlEnv(const GlEnv&) = delete;
  GlEnv& operator=(const GlEnv&) = delete;
  ~GlEnv();
};

// Starts SDL's video and opens env; empty on success, else why not.
std::string OpenGl(GlEnv& env);

}  // namespace testsupport

// In a test body: opens env or skips (fails when GL is required) the test.
#define RECOMP_REQUIRE_GL(env)                                    \
  do {                                                            \
    const std::string gl_missing_ = ::testsupport::OpenGl(env);   \
    if (!gl_missing_.empty()) {                                   \
      if (::testsupport::GlRequired()) FAIL() << gl_missing_;     \
      GTEST_SKIP() << gl_missing_;                                \
    }                                                             \
  } while (0)
