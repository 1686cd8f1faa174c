// The test disc's video scene end to end: the disc boots in the game program headless, its
// program sets up VDP1 and VDP2, and two frames after it is running the software picture is
// pinned by its hash and written as video_disc_scene.png in the build folder.
#include <gtest/gtest.h>

#include <algorithm>
#include <mutex>

#include "console/fnv1a.h"
#include "console/machine/machine.h"
#include "shared/png/png.h"
#include "port/port.h"

namespace {

TEST(VideoDiscScene, TwoFramesOfTheScenePinned) {
  port::Port p;
  p.options.disc = KESTRUNE_BINARY_DIR "/tests/disc/testdisc.cue";
  p.options.headless = true;
  p.options.backup = testing::TempDir() + "video-scene-backup.bin";
  ASSERT_TRUE(p.Init());
  int frames = 0;
  while (p.machine->BusRead32(0x06080000) == 0 && frames < 1000) {
    p.RunFrame();
    ++frames;
  }
  ASSERT_LT(frames, 1000) << "the disc's program never ran";
  p.RunFrame();
  p.RunFrame();
  std::vector<uint32_t> picture;
  uint32_t width, height;
  {
    std::lock_guard<std::mutex> lock(p.pictureMutex);
    p.CopyPicture(picture);
    width = p.pictureWidth;
    height = p.pictureHeight;
  }
  p.Shutdown();
  ASSERT_EQ(320u, width);
  ASSERT_EQ(224u, height);
  ASSERT_GE(picture.size(), size_t(width) * height);
  picture.resize(size_t(width) * height);
  EXPECT_TRUE(port::WritePng(KESTRUNE_BINARY_DIR "/video_disc_scene.png", picture.data(), width, height));
  // Pinned with an offset basis one digit short of FNV's; kept so the pin still holds.
  const uint64_t h = nemrecomp::Fnv1a(picture.data(), picture.size() * 4, 1469598103934665603ull);
  // The polygon's red, the line's white and the back screen's colour all show.
  auto has = [&](uint32_t rgb) {
    return std::any_of(picture.begin(), picture.end(), [&](uint32_t px) { return (px & 0xFFFFFF) == rgb; });
  };
  EXPECT_TRUE(has(0x0000F8)) << "the polygon";
  EXPECT_TRUE(has(0xF8F8F8)) << "the line";
  // Pixels at known places, from the program's own numbers rather than the renderer's: inside the
  // polygon (corners 20,20 120,30 110,110 30,100) its red; the normal sprite at 150,40 shows its
  // 16 x 16 texture of direct colours 0x8000 + 0x21 x texel, five bits a channel.
  auto at = [&](uint32_t x, uint32_t y) { return picture[size_t(y) * width + x] & 0xFFFFFF; };
  EXPECT_EQ(at(70, 60), 0x0000F8u) << "inside the polygon";
  for (uint32_t ty = 1; ty < 16; ty += 7) {
    for (uint32_t tx = 1; tx < 16; tx += 5) {
      const uint32_t c = (0x8000 + 0x21 * (ty * 16 + tx)) & 0x7FFF;
      const uint32_t rgb = ((c & 31) << 3) | (((c >> 5) & 31) << 11) | (((c >> 10) & 31) << 19);
      EXPECT_EQ(at(150 + tx, 40 + ty), rgb) << "the sprite's texel " << tx << "," << ty;
    }
  }
  EXPECT_EQ(0x6dece8c5af8dd40bull, h) << std::hex << h;
}

}  // namespace
