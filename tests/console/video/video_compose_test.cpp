// The line composition's passes, a layer at a time, against the dot-at-a-time choice they replace:
// the same colours over random layers, sprites, shadow bits and colour offsets.
#include <gtest/gtest.h>

#include <algorithm>
#include <random>
#include <vector>

#include "console/video/compose_dots.h"

namespace {

using namespace nemrecomp;
using video::ComposeInputs;

// Each dot on its own: the sprite, then the layers in tie order, then shadow and offset.
void DotByDot(const ComposeInputs& in, u32* out) {
  // A local copy, because entry 0 is rewritten for dots that turn out shadowed, and the inputs are
  // const.
  u8 shadowSwitch[7];
  std::copy(std::begin(in.shadowSwitch), std::end(in.shadowSwitch), shadowSwitch);
  for (u32 x = 0; x < in.width; ++x) {
    u8 p = 0;
    // Winner 0 is the sprite, 1 to 5 are the layers and 6 is the back screen, which stays when
    // nothing has a priority above 0.
    u32 winner = 6;
    if (in.spriteShown && in.spriteSpecial[x] == 0) {
      p = in.spritePriorities[x];
      winner = p ? 0 : 6;
    }
    for (u32 j = 0; j < in.count; ++j) {
      const u32 k = in.order[j];
      const u8 f = in.layerFlags[k][x];
      // Strictly greater, so a tie stays with the sprite or the layer earlier in the order, and a
      // flag of 0 never shows. With sprite priority 3 and layer flags 3 then 4, the second layer
      // wins.
      if (f > p) {
        winner = k;
        p = f;
      }
    }
    u32 color = winner == 0 ? in.spriteColors[x] : (winner == 6 ? in.backColor : in.layerColors[winner][x]);
    const bool shadowed = in.spriteSpecial[x] == 1 || (!in.spriteWindowOn && in.spriteSow[x] == 1);
    if (shadowed) {
      // A sprite can win only with special 0, so if it is shadowed its own bit is 1 and it is
      // always darkened. The value the caller put in entry 0 therefore has no effect.
      shadowSwitch[0] = in.spriteSow[x];
      // The mask drops the bit each byte would otherwise receive from the byte above it.
      if (shadowSwitch[winner]) color = (color >> 1) & 0x7F7F7F7F;
    }
    // The offset comes after the shadow and leaves the top byte 0. A channel of 200 with offset
    // 100 becomes 255, and 16 with -32 becomes 0.
    if (in.offsetActive[winner]) {
      u32 mixed = 0;
      for (int c = 0; c < 3; ++c) {
        const s32 v = std::clamp(s32((color >> (8 * c)) & 0xFF) + in.offset[winner][c], 0, 255);
        mixed |= u32(v) << (8 * c);
      }
      color = mixed;
    }
    out[x] = color;
  }
}

TEST(ComposeDots, MatchesTheDotByDotChoiceOverRandomLines) {
  std::mt19937 rng(25);
  constexpr u32 kMax = 704;
  std::vector<u32> spriteColors(kMax), layerColors[6];
  std::vector<u8> spritePriorities(kMax), special(kMax), sow(kMax), layerFlags[6];
  for (u32 k = 1; k <= 5; ++k) {
    layerColors[k].resize(kMax);
    layerFlags[k].resize(kMax);
  }
  std::vector<u8> priority(kMax), winner(kMax);
  std::vector<u32> mine(kMax), theirs(kMax);
  for (u32 round = 0; round < 3000; ++round) {
    SCOPED_TRACE(round);
    ComposeInputs in;
    const u32 widths[] = {320, 352, 640, 704, 1, 7};
    // Priorities run from 0 to spread - 1, so a spread of 1 leaves only the back screen.
    in.width = widths[rng() % 6];
    // Few priority values, so that ties are common; sprite special and shadow bits in every mix.
    const u32 spread = 1 + rng() % 8;
    for (u32 x = 0; x < in.width; ++x) {
      spriteColors[x] = u32(rng());
      spritePriorities[x] = u8(rng() % spread);
      special[x] = round % 3 == 0 ? 0 : u8(rng() % 3);
      sow[x] = round % 4 == 0 ? 0 : u8(rng() % 2);
    }
    for (u32 k = 1; k <= 5; ++k)
      for (u32 x = 0; x < in.width; ++x) {
        layerColors[k][x] = u32(rng());
        layerFlags[k][x] = rng() % 3 == 0 ? 0 : u8(rng() % spread);
      }
    in.spriteColors = spriteColors.data();
    in.spritePriorities = spritePriorities.data();
    in.spriteSpecial = special.data();
    in.spriteSow = sow.data();
    in.spriteShown = rng() % 4 != 0;
    in.spriteWindowOn = rng() % 2 != 0;
    u32 layers[5] = {1, 2, 3, 4, 5};
    std::shuffle(std::begin(layers), std::end(layers), rng);
    in.count = rng() % 6;
    // A random subset in ascending order: 4, 1, 5, 2, 3 with a count of 3 gives 1, 4, 5. A count
    // of 0 leaves no layers.
    std::sort(layers, layers + in.count);
    for (u32 j = 0; j < in.count; ++j) {
      const u32 k = layers[j];
      in.order[j] = k;
      in.layerFlags[k] = layerFlags[k].data();
      in.layerColors[k] = layerColors[k].data();
    }
    in.backColor = u32(rng());
    for (u32 t = 0; t < 7; ++t) {
      in.shadowSwitch[t] = u8(rng() % 2);
      in.offsetActive[t] = round % 2 == 0 && rng() % 2 == 0;
      for (u32 c = 0; c < 3; ++c) in.offset[t][c] = s32(rng() % 512) - 256;
    }
    DotByDot(in, theirs.data());
    video::ComposeDots(in, priority.data(), winner.data(), mine.data());
    // Only the first width dots count, since the rest are left over from wider rounds.
    ASSERT_TRUE(std::equal(theirs.begin(), theirs.begin() + in.width, mine.begin()));
  }
}

}  // namespace
