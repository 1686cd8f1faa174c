// The output mix of all slots at once, and each slot's send, against each slot worked out alone as
// the stage-by-stage path mixes: every level and pan, values across the whole range, the sums over
// slots 26-31 apart.
#include <gtest/gtest.h>

#include <algorithm>
#include <iterator>
#include <random>

#include "console/sound/slot_mix.h"

namespace {

using namespace nemrecomp;
using sound::MixWeights;

struct Sides {
  u32 left = 0, right = 0;
};

// One slot's part of the mix, the way a single slot's stage adds it.
Sides OneSlot(s32 value, u32 level, u32 pan) {
  if (level == 0 || value == 0) return {};
  const s32 a = s32(u32(value) << 14) >> (level ^ 7);
  s32 c = 0;
  if ((pan & 15) != 15) {
    c = a >> ((pan & 15) >> 1);
    if (pan & 1) c -= c >> 2;
  }
  if (pan & 16) return {u32(a >> 14), u32(c >> 14)};
  return {u32(c >> 14), u32(a >> 14)};
}

TEST(SlotMix, MixesAndSendsMatchEachSlotAlone) {
  std::mt19937 rng(7);
  for (u32 round = 0; round < 400; ++round) {
    MixWeights w{}, effects{};
    alignas(16) s16 values[32];
    u32 level[32], pan[32];
    alignas(16) s32 sendWeights[32];
    u32 sendLevel[32];
    for (u32 n = 0; n < 32; ++n) {
      // Every level and pan comes round; some slots are silent, some at the ends of the range.
      level[n] = (round + n) % 8;
      pan[n] = (round * 7 + n * 3) % 32;
      sendLevel[n] = (round * 5 + n) % 8;
      const u32 pick = rng() % 8;
      values[n] = pick == 0 ? s16(-32768) : pick == 1 ? s16(32767) : pick == 2 ? s16(0) : s16(rng());
      w.Set(n, level[n], pan[n]);
      effects.Set(n, n < 18 ? level[n] : 0, pan[n]);
      sendWeights[n] = sound::SendWeight(sendLevel[n]);
    }
    Sides all, late, early;
    for (u32 n = 0; n < 32; ++n) {
      const Sides s = OneSlot(values[n], level[n], pan[n]);
      all.left += s.left;
      all.right += s.right;
      if (n < 18) {
        early.left += s.left;
        early.right += s.right;
      }
      if (n >= 26) {
        late.left += s.left;
        late.right += s.right;
      }
    }
    // Each form the mix takes, and the one this processor is given.
    for (const auto form : {&sound::MixOf, &sound::MixOfFours, &sound::MixOfEights}) {
      if (form == &sound::MixOfEights && !sound::HasEights()) continue;
      const sound::MixTotals t = form(values, w);
      ASSERT_EQ(t.left, all.left) << "round " << round;
      ASSERT_EQ(t.right, all.right) << "round " << round;
      ASSERT_EQ(t.lateLeft, late.left) << "round " << round;
      ASSERT_EQ(t.lateRight, late.right) << "round " << round;
    }
    // The effect mix, of slots 0-17 alone.
    for (const auto form : {&sound::EffectMixOf, &sound::MixOfFours, &sound::MixOfEarlyEights}) {
      if (form == &sound::MixOfEarlyEights && !sound::HasEights()) continue;
      const sound::MixTotals t = form(values, effects);
      ASSERT_EQ(t.left, early.left) << "round " << round;
      ASSERT_EQ(t.right, early.right) << "round " << round;
    }

    for (u32 n = 0; n < 32; ++n) {
      if (sendLevel[n] == 0) continue;  // a send without a level is not read
      ASSERT_EQ(sound::SendOf(values[n], sendWeights[n]), s32(u32(values[n]) << 4) >> (sendLevel[n] ^ 7))
          << "round " << round << " slot " << n;
    }
  }
}

// Sends summed by input mix register, each form against the sends taken one slot at a time as the
// slot-times take them: a register not yet written in the pass takes its first send, the others
// add theirs, one only cleared takes 0; from one sender a register to every slot sending to one
// register (past what the lanes take), the other bank and the untouched registers unchanged.
TEST(SlotMix, SendsByRegisterMatchEachSendInTurn) {
  std::mt19937 rng(11);
  for (u32 round = 0; round < 2000; ++round) {
    alignas(16) s16 values[32];
    alignas(16) s32 weights[32];
    u32 sendersTo[16] = {};
    // Slots crowd onto fewer registers as the rounds go on, up to all 32 on one.
    const u32 registers = 1 + (round * 7) % 16;
    for (u32 n = 0; n < 32; ++n) {
      const u32 pick = rng() % 8;
      values[n] = pick == 0 ? s16(-32768) : pick == 1 ? s16(32767) : s16(rng());
      const u32 level = rng() % 5 ? 1 + rng() % 7 : 0;
      weights[n] = sound::SendWeight(level);
      if (level) sendersTo[rng() % registers] |= 1u << n;
    }
    const u32 half = round % 3 ? u32(rng()) : 0xFFFFFFFF;
    sound::SendGroups g;
    g.Set(sendersTo, half);
    u16 touched = u16(rng());
    for (u32 k = 0; k < 16; ++k)
      if (sendersTo[k] & half) touched |= u16(1u << k);
    const u16 clearMask = u16(rng());
    s32 before[32];
    for (s32& r : before) r = s32(rng());

    s32 expected[32];
    std::copy(std::begin(before), std::end(before), expected);
    const u32 bank = 16 * (round % 2);
    u16 unwritten = clearMask;
    for (u32 n = 0; n < 32; ++n) {
      if (!((half >> n) & 1) || weights[n] == 0) continue;
      u32 k = 0;
      while (!((sendersTo[k] >> n) & 1)) ++k;
      s32& r = expected[bank + k];
      const s32 send = sound::SendOf(values[n], weights[n]);
      r = (unwritten >> k) & 1 ? send : s32(u32(r) + u32(send));
      unwritten &= u16(~(1u << k));
    }
    for (u32 k = 0; k < 16; ++k)
      if ((touched & unwritten) >> k & 1) expected[bank + k] = 0;

    for (const auto form : {&sound::AddSends, &sound::AddSendsOnes, &sound::AddSendsSixteens}) {
      if (form == &sound::AddSendsSixteens && (!sound::HasSixteens() || g.ranks > sound::SendGroups::kRanks)) continue;
      s32 got[32];
      std::copy(std::begin(before), std::end(before), got);
      form(values, weights, g, got + bank, touched, clearMask);
      for (u32 i = 0; i < 32; ++i) ASSERT_EQ(got[i], expected[i]) << "round " << round << " register " << i;
    }
  }
}

}  // namespace
