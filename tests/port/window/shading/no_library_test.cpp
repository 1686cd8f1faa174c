// The shader presenter on a machine without the presets library: nothing beside the program and an
// empty library search path. Every entry point gives the same reason and draws nothing.
#include <gtest/gtest.h>

#include <string>

#include "port/window/shading.h"
#include "shared/sdl/compat.h"

namespace port {
namespace {

TEST(NoPresetsLibrary, EveryEntryPointSaysItIsMissing) {
  std::string error;
  EXPECT_FALSE(Shading::Available(error));
  // The loader's own reason is the first candidate's: the library beside the program.
  const std::string first = recomp::sdl::BasePath() + "librashader.so";
  const std::string lead = "no librashader.so beside the game (" + first + ": ";
  EXPECT_EQ(error.compare(0, lead.size(), lead), 0) << error;
  EXPECT_NE(error.find("No such file"), std::string::npos) << error;
  EXPECT_EQ(error.back(), ')') << error;
  EXPECT_EQ(error.find('\n'), std::string::npos) << error;

  const std::string reason = error;
  Shading shading;
  std::string opened = "stale";
  EXPECT_FALSE(shading.Open(nullptr, opened));
  EXPECT_EQ(opened, reason);
  std::string loaded = "stale";
  EXPECT_FALSE(shading.Load("any.slangp", loaded));
  EXPECT_EQ(loaded, reason);
  EXPECT_EQ(shading.context, nullptr);

  // Without the library nothing is drawn and nothing is kept.
  const uint32_t pixel = 0xFF0000FFu;
  shading.keep = true;
  shading.Show(&pixel, 1, 1, recomp::sdl::FRect{0, 0, 1, 1}, false);
  std::vector<uint32_t> kept;
  int w = -1, h = -1;
  EXPECT_FALSE(shading.ReadBack(kept, w, h));

  // The verdict is taken once: asking again gives the same text.
  std::string again;
  EXPECT_FALSE(Shading::Available(again));
  EXPECT_EQ(again, reason);
}

}  // namespace
}  // namespace port
