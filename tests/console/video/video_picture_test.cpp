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

// A frame's composed rows are made opaque as they are composed, the others at the frame's end: a
// frame that composes only some rows hands over every dot opaque, its composed rows as a whole
// frame gives them and the others' colours as they were.
TEST(VideoPicture, RowsAFrameDidNotComposeAreMadeOpaqueAtItsEnd) {
  Rig whole, part;
  BuildLayers(whole, 20.0);
  BuildLayers(part, 20.0);
  RunFrame(whole);
  const u32 w = part.r.displayWidth, h = part.r.displayHeight;
  std::vector<u32>& picture = part.r.PictureToWrite();
  for (size_t i = 0; i < size_t(w) * h; ++i) picture[i] = u32(i * 2654435761u) & 0x00FFFFFF;
  const std::vector<u32> before(picture.begin(), picture.begin() + size_t(w) * h);
  part.r.BeginFrame();
  for (u32 line = 0; line < h; ++line) {
    part.r.hiddenFrame = line % 3 == 1;  // a row left alone: only the layers' state moves on
    part.r.RenderLine(line);
  }
  part.r.hiddenFrame = false;
  part.r.EndFrame();
  ASSERT_EQ(whole.shown.size(), part.shown.size());
  for (u32 y = 0; y < h; ++y)
    for (u32 x = 0; x < w; ++x) {
      const size_t i = size_t(y) * w + x;
      const u32 expected = y % 3 == 1 ? (before[i] | 0xFF000000) : whole.shown[i];
      ASSERT_EQ(expected, part.shown[i]) << "row " << y << " dot " << x;
    }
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

  // Whatever the pin says: the same layers without the sprites differ from this picture only
  // where a sprite's corners (a few dots round them for the skew) reach.
  Rig plain;
  BuildLayers(plain, 20.0);
  BuildSprites(plain, 0, 7);
  DrawSprites(plain, 0);
  plain.r.SwapFramebuffer();
  RunFrame(plain);
  ASSERT_EQ(plain.shown.size(), rig.shown.size());
  std::vector<bool> covered(size_t(rig.shownWidth) * rig.shownHeight, false);
  auto word = [&](u32 at) { return u16(rig.vdp1[at] << 8 | rig.vdp1[at + 1]); };
  auto coordinate = [&](u32 at) { return s32(s16(u16(word(at) << 3)) >> 3); };
  for (u32 i = 0; i < 60; ++i) {
    const u32 at = 32 * i;
    s32 x0 = coordinate(at + 12), y0 = coordinate(at + 14), x1 = x0, y1 = y0;
    if ((word(at) & 15) == 2) {
      for (u32 v = 1; v < 4; ++v) {
        x0 = std::min(x0, coordinate(at + 12 + 4 * v)), x1 = std::max(x1, coordinate(at + 12 + 4 * v));
        y0 = std::min(y0, coordinate(at + 14 + 4 * v)), y1 = std::max(y1, coordinate(at + 14 + 4 * v));
      }
    } else {
      x1 = x0 + ((word(at + 10) >> 8) & 0x3F) * 8 - 1;
      y1 = y0 + (word(at + 10) & 0xFF) - 1;
    }
    for (s32 y = std::max(0, y0 - 2); y <= std::min(s32(rig.shownHeight) - 1, y1 + 2); ++y)
      for (s32 x = std::max(0, x0 - 2); x <= std::min(s32(rig.shownWidth) - 1, x1 + 2); ++x)
        covered[size_t(y) * rig.shownWidth + size_t(x)] = true;
  }
  size_t outsideDiffers = 0, insideDiffers = 0;
  for (size_t i = 0; i < covered.size(); ++i)
    (covered[i] ? insideDiffers : outsideDiffers) += rig.shown[i] != plain.shown[i];
  EXPECT_EQ(outsideDiffers, 0u) << "a sprite changed the picture away from every sprite";
  EXPECT_GT(insideDiffers, 1000u) << "the sprites show";
}

}  // namespace
}  // namespace videotest
