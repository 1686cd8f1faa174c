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

// Which slots' sends each of the 16 input mix registers sums over a part of a pass, and the same
// as lanes: the slot of each register's j-th send, so that a register's sum is one lane's adds.
struct SendGroups {
  static constexpr u32 kRanks = 8;  // more sends to one register than this take the scalar form
  u32 senders[16] = {};             // bit n: slot n sends to the register
  alignas(16) u8 from[kRanks][16] = {};
  u16 present[kRanks] = {};         // bit k: register k has a j-th send
  u32 ranks = 0;                    // the most sends to one register
  bool lanes = false;               // AddSends takes the lanes

  // The sends of the slots of `half` in `sendersTo` (each register's senders).
  void Set(const u32* sendersTo, u32 half);
};

// Each register of `touched` takes the sum of its sends of `values` at `weights`, in place of what
// it held where `clearMask` has its bit (not yet written in the pass), else added to it.
void AddSends(const s16* values, const s32* weights, const SendGroups& g, s32* registers, u16 touched, u16 clearMask);

// The forms AddSends takes, 16 registers at a time where the processor has AVX-512, no register
// has more than kRanks sends and enough slots send to pay for the lanes, else a register at a
// time; apart for the tests that hold them to each other.
void AddSendsOnes(const s16* values, const s32* weights, const SendGroups& g, s32* registers, u16 touched, u16 clearMask);
void AddSendsSixteens(const s16* values, const s32* weights, const SendGroups& g, s32* registers, u16 touched,
                      u16 clearMask);  // only where HasSixteens() and g.ranks <= kRanks
bool HasSixteens();

}  // namespace nemrecomp::sound
