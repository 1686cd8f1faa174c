// Whole synthetic frames through the software renderer, pinned by hash and written as pictures a
// person can look at (the build folder's video_*.ppm).
#include <gtest/gtest.h>

#include <algorithm>

#include "tests/console/video_scene.h"

namespace videotest {
namespace {

u64 Fnv(const std::vector<u32>& pixels) {
  u64 h = 1469598103934665603ull;
  for (u32 p : pixels)
    for (int i = 0; i < 4; ++i) h = (h ^ ((p >> (8 * i)) & 0xFF)) * 1099511628211ull;
  return h;
}

TEST(VideoPicture, SpritesOverFourLayersAndARotatedFloor) {
  Rig rig;
  BuildLayers(rig, 20.0);
  BuildSprites(rig, 60, 7);
  DrawSprites(rig, 60);
  rig.r.SwapFramebuffer();  // show what VDP1 drew
  RunFrame(rig);
  ASSERT_EQ(320u, rig.shownWidth);
  ASSERT_EQ(224u, rig.shownHeight);
  const std::string path = rig.WritePpm("video_layers_and_sprites");
  std::printf("picture: %s\n", path.c_str());
  // Every layer shows somewhere: count the distinct colours as a sanity check before the hash.
  std::vector<u32> sorted = rig.shown;
  std::sort(sorted.begin(), sorted.end());
  EXPECT_GT(std::unique(sorted.begin(), sorted.end()) - sorted.begin(), 50);
  EXPECT_EQ(0xf33294509972dfe3ull, Fnv(rig.shown)) << std::hex << Fnv(rig.shown);
}

}  // namespace
}  // namespace videotest
