#include <gtest/gtest.h>

#include <cstdio>

#include "tests/support/gl_env.h"

namespace {

// A current context of at least 3.3 in the core profile, from the attribute set both presenters use.
void ExpectCoreContext() {
  using GetInteger = void (*)(unsigned, int*);
  auto getInteger = reinterpret_cast<GetInteger>(SDL_GL_GetProcAddress("glGetIntegerv"));
  ASSERT_NE(getInteger, nullptr);
  int major = 0, minor = 0, profile = 0;
  getInteger(0x821B, &major);  // GL_MAJOR_VERSION
  getInteger(0x821C, &minor);  // GL_MINOR_VERSION
  getInteger(0x9126, &profile);  // GL_CONTEXT_PROFILE_MASK
  EXPECT_GE(major * 10 + minor, 33);
  EXPECT_TRUE(profile & 0x1) << "not a core profile";
  int attribute = 0;
  SDL_GL_GetAttribute(SDL_GL_CONTEXT_PROFILE_MASK, &attribute);
  EXPECT_EQ(attribute, SDL_GL_CONTEXT_PROFILE_CORE);
}

TEST(OpenGl, CoreContextOpensWithTheSharedAttributes) {
  testsupport::GlEnv env;
  RECOMP_REQUIRE_GL(env);
  ExpectCoreContext();
  EXPECT_TRUE(recomp::sdl::MakeGlCurrent(env.window, env.context));
}

// The same under the X server that ctest starts for the whole-window tests.
TEST(UnderXOpenGl, CoreContextOpensOnTheServer) {
  testsupport::GlEnv env;
  RECOMP_REQUIRE_GL(env);
  EXPECT_STREQ(SDL_GetCurrentVideoDriver(), "x11");
  ExpectCoreContext();
}

}  // namespace
