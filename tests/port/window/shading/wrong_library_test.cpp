// The shader presenter with a presets library of another interface version beside the program and a
// good one on the library search path: the first copy that opens decides, so the good one is never
// reached.
#include <gtest/gtest.h>

#include <string>

#include "port/window/shading.h"
#include "tests/support/fake_presets_log.h"

namespace port {
namespace {

TEST(WrongPresetsLibrary, TheFirstCopyDecidesAndIsRefused) {
  testsupport::FakePresetsLog log("wrong-library");
  std::string error;
  EXPECT_FALSE(Shading::Available(error));
  EXPECT_EQ(error, "librashader.so is not the version the game was made for (or has no OpenGL)");

  // Only the copy beside the program was asked its version; the good one would have said 2.
  const std::vector<std::string> lines = log.Take();
  EXPECT_EQ(lines, std::vector<std::string>{"abi 3"});

  Shading shading;
  std::string opened;
  EXPECT_FALSE(shading.Open(nullptr, opened));
  EXPECT_EQ(opened, error);
  std::string loaded;
  EXPECT_FALSE(shading.Load("copy.slangp", loaded));
  EXPECT_EQ(loaded, error);
  EXPECT_TRUE(log.Take().empty()) << "the refused copy is never called again";
}

}  // namespace
}  // namespace port
