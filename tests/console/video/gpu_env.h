// A GPU device for tests on Mesa's software renderer (offscreen unless a display is set), and an
// initialised Gpu on it. Without GL the test is skipped, or fails when GL is required.
#pragma once

#include <gtest/gtest.h>

#include <string>

#include "console/video/gpu.h"
#include "tests/support/gl_env.h"

namespace gputest {

struct DeviceEnv {
  nemrecomp::video::GpuDevice* device = nullptr;
  DeviceEnv() = default;
  DeviceEnv(const DeviceEnv&) = delete;
  DeviceEnv& operator=(const DeviceEnv&) = delete;
  ~DeviceEnv() {
    nemrecomp::video::DestroyDevice(device);
    SDL_QuitSubSystem(SDL_INIT_VIDEO);
  }
  // Empty on success, else why not.
  std::string Open(bool debug) {
    testsupport::ChooseTestVideo();
    if (!recomp::sdl::Init(recomp::sdl::kInitVideo)) return std::string("no video: ") + SDL_GetError();
    device = nemrecomp::video::CreateDevice(debug);
    if (!device) return std::string("no GPU device: ") + SDL_GetError();
    return "";
  }
};

}  // namespace gputest

#define GPUTEST_REQUIRE_DEVICE(env, debug)                     \
  do {                                                         \
    const std::string gpu_missing_ = (env).Open(debug);        \
    if (!gpu_missing_.empty()) {                               \
      if (::testsupport::GlRequired()) FAIL() << gpu_missing_; \
      GTEST_SKIP() << gpu_missing_;                            \
    }                                                          \
  } while (0)

namespace gputest {

// A device with an initialised Gpu; each test body begins with GPUTEST_OPEN().
class GpuTest : public ::testing::Test {
 protected:
  DeviceEnv env;
  nemrecomp::video::Gpu gpu;
  void TearDown() override { gpu.Shutdown(); }
  const nemrecomp::video::GlApi& gl() const { return env.device->gl; }
};

}  // namespace gputest

#define GPUTEST_OPEN()                       \
  do {                                       \
    GPUTEST_REQUIRE_DEVICE(env, false);      \
    ASSERT_TRUE(gpu.Init(env.device));       \
  } while (0)
