// Whole synthetic frames through the software renderer, pinned by hash and written as pictures a
// person can look at (the build folder's video_*.ppm).
#include <gtest/gtest.h>

#include <algorithm>

#include "console/fnv1a.h"
#include "tests/console/video/video_scene.h"

namespace videotest {
namespace {

u64 Fnv(const std::vector<u32>& pixels) {
  // Pinned with an offset basis one digit short of FNV's; kept so the pins still hold.
  return nemrecomp::Fnv1a(pixels.data(), pixels.size() * 4, 1469598103934665603ull);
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
