// The output mix of all 32 slots at once, and a slot's input mix send. Each slot's part of a mix or
// a send is its value times a weight (a power of two, or three quarters of one), shifted down by a
// fixed count, so four slots take one multiply; the sums wrap as the mix's 32-bit adds do.
#pragma once

#include "console/types.h"

namespace nemrecomp::sound {

// One mix's weights for the 32 slots, from each slot's level and pan: the direct mix or the
// effect mix. A side's part is the value times its weight shifted down 14 bits.
struct MixWeights {
  alignas(32) s32 left[32];
  alignas(32) s32 right[32];
  u32 groups = 0;  // bit g: one of slots 4g to 4g + 3 mixes

  // Slot n mixes at `level` (0: not at all, 7: loudest) and `pan` (bit 4: panned right, the left
  // side full; low four bits: how far, 15 silencing the panned side).
  void Set(u32 n, u32 level, u32 pan);
};

// A mix's left and right sums over all 32 slots and over slots 26-31 alone.
struct MixTotals {
  u32 left, right;
  u32 lateLeft, lateRight;
};

MixTotals MixOf(const s16* values, const MixWeights& w);
// MixOf for a mix only slots 0-17 take part in (the effect mix), without the sums over 26-31.
MixTotals EffectMixOf(const s16* values, const MixWeights& w);

// The forms MixOf and EffectMixOf take, eight slots at a time where the processor has AVX2, else
// four; apart for the tests that hold them to each other.
MixTotals MixOfFours(const s16* values, const MixWeights& w);
MixTotals MixOfEights(const s16* values, const MixWeights& w);  // only where HasEights()
MixTotals MixOfEarlyEights(const s16* values, const MixWeights& w);  // EffectMixOf's, only where HasEights()
bool HasEights();

// 2^(11 - attenuation) for a send at `level` (1-7), 0 for none.
s32 SendWeight(u32 level);

// A slot's input mix value, of its output `value` and its send's weight: the output shifted up
// four bits and down by the send's attenuation.
inline s32 SendOf(s16 value, s32 weight) { return (value * weight) >> 7; }

}  // namespace nemrecomp::sound
