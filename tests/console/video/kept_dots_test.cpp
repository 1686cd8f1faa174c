// A kept line laid over the row buffer, held to the dot-by-dot rule on random lines of every
// length around the vector width, with flags mostly zero, mostly set, or mixed, and at every
// misalignment of the buffers.
#include <gtest/gtest.h>

#include <random>
#include <vector>

#include "console/video/kept_dots.h"

namespace nemrecomp::video {
namespace {

TEST(KeptDots, LayingMatchesTheDotByDotRule) {
  std::mt19937 random(20270103);
  for (int round = 0; round < 3000; ++round) {
    const u32 n = u32(random() % 720), shift = u32(random() % 4);
    const u32 zeroChance = u32(random() % 3) * 45 + 5;  // 5, 50 or 95 in a hundred
    std::vector<u32> keptColors(n + 4), buffer(n + 4), want;
    std::vector<u8> keptFlags(n + 4), flags(n + 4, 0xEE), wantFlags;
    for (u32 i = 0; i < n + 4; ++i) {
      keptColors[i] = u32(random()), buffer[i] = u32(random());
      keptFlags[i] = random() % 100 < zeroChance ? 0 : u8(1 + random() % 255);
    }
    want = buffer, wantFlags = flags;
    for (u32 i = 0; i < n; ++i) {
      if (keptFlags[i + shift]) want[i + shift] = keptColors[i + shift];
      wantFlags[i + shift] = keptFlags[i + shift];
    }
    LayKeptDots(buffer.data() + shift, flags.data() + shift, keptColors.data() + shift, keptFlags.data() + shift, n);
    ASSERT_EQ(want, buffer) << "round " << round << " n " << n;
    ASSERT_EQ(wantFlags, flags) << "round " << round << " n " << n;
  }
}

}  // namespace
}  // namespace nemrecomp::video
