// The pitch and advance stages of the slots held round forward loops, eight slots at a time where
// the processor has AVX2: while a slot is held nothing those stages read of it changes but its
// phase, its position and its LFO, so what else they read is kept apart, slot n in lane n.
#pragma once

#include "console/types.h"

namespace nemrecomp::sound {

struct Slot;

struct HeldLoops {
  alignas(32) u32 step[32];       // the phase accumulator's step, with the vibrato at LFO position stepAt (none past 255)
  alignas(32) u32 stepAt[32];
  alignas(32) u32 lfoPeriod[32];
  alignas(32) u32 lfoCounts[32];  // all ones: the LFO moves on where its counter wraps; 0: a reset holds it at 0
  alignas(32) u32 loopEnd[32];
  alignas(32) u32 wrap[32];       // from the loop's end back to its start

  // Keeps what slot n's stages read of it, for a slot playing sound RAM round a forward loop it has
  // reached.
  void Hold(u32 n, const Slot& s);
};

// The pitch and advance stages of the held slots of `mask` (of slots 1-30): each LFO ticks, each phase accumulator
// steps by the kept step and each position goes round its loop. Returns the slots whose kept step
// was not for the LFO position they were at, that position in `before[n]`: the caller steps their
// phase accumulators again from their previous phase. Any of `before`'s 32 words may be written.
u32 HeldPitch(Slot* slots, u32 mask, const HeldLoops& held, u32* before);

// Whether HeldPitch takes eight slots at a time where the processor can (the default) or one at a
// time; for the tests that hold whole samples to the slot steps either way.
void UseEights(bool on);

// The two forms HeldPitch takes; apart for the tests that hold them to each other.
u32 HeldPitchOnes(Slot* slots, u32 mask, const HeldLoops& held, u32* before);
u32 HeldPitchEights(Slot* slots, u32 mask, const HeldLoops& held, u32* before);  // only where HasEights()

}  // namespace nemrecomp::sound
