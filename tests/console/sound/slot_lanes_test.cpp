// The pitch and advance stages of held slots, eight at a time and one at a time, against each slot
// stepped alone as the pitch stage steps a slot round a forward loop: LFO counters wrapping at
// their periods (positions wrapping at 256, resets holding them at 0), loops wrapping, steps kept
// for another LFO position, over every set of slots, the slots left out unchanged to the byte.
#include <gtest/gtest.h>

#include <cstring>
#include <random>
#include <vector>

#include "console/sound/chip.h"
#include "console/sound/slot_lanes.h"

namespace {

using namespace nemrecomp;
using sound::HeldLoops;
using sound::Slot;

struct Case {
  std::vector<Slot> slots = std::vector<Slot>(32);
  HeldLoops held{};
};

Case RandomCase(std::mt19937& rng) {
  Case c;
  for (u32 n = 0; n < 32; ++n) {
    Slot& s = c.slots[n];
    u8* bytes = reinterpret_cast<u8*>(&s);
    for (size_t i = 0; i < sizeof(Slot); ++i) bytes[i] = u8(rng());
    s.loopStart = u16(rng() % 0x8000);
    s.loopEnd = u16(s.loopStart + 1 + rng() % (rng() % 2 ? 0x20 : 0x7FFF));
    s.lfoPeriod = rng() % 4 ? 1u + rng() % 300 : 0x1000;
    s.lfoReset = rng() % 5 == 0;
    // Counters at the wrap, just before it, or anywhere below the period.
    const u32 pick = rng() % 3;
    s.lfoCounter = pick == 0 ? s.lfoPeriod - 1 : pick == 1 ? s.lfoPeriod - 2 : rng() % s.lfoPeriod;
    if (rng() % 8 == 0) s.lfoPosition = 255;
    // Positions at and about the loop's end, some past it, in a 32-bit position.
    s.position = (rng() & 0xFFFF0000u) | u16(s.loopEnd - 3 + rng() % 6);
    // Mostly steps of a few samples, which meet the loop's end at every distance.
    s.phaseAcc = rng() % 4 ? rng() % 0x10000 : rng();
    c.held.Hold(n, s);
    c.held.step[n] = rng() % 0x20000;
    c.held.stepAt[n] = rng() % 4 ? s.lfoPosition : (rng() % 2 ? 0xFFFF : u8(s.lfoPosition + 1));
  }
  return c;
}

// One held slot's pitch and advance stages, as the pitch stage steps it.
void StepAlone(Slot& s, u32 step) {
  const u32 q = s.lfoPosition;
  s.lfoCounter = s.lfoCounter + 1;
  u8 position = u8(q);
  if (s.lfoCounter == s.lfoPeriod) {
    s.lfoCounter = 0;
    ++position;
  }
  s.lfoPosition = s.lfoReset ? 0 : position;
  s.previousPhase = s.phaseAcc;
  s.phaseAcc = (s.previousPhase & 0x3FFF) + step;
  s.position += s.previousPhase >> 14;
  if (((s.position + 1) & 0xFFFF) > s.loopEnd) s.position += u32(s.loopStart) - s.loopEnd;
}

TEST(SlotLanes, HeldPitchMatchesEachSlotAlone) {
  std::mt19937 rng(11);
  using Form = u32 (*)(Slot*, u32, const HeldLoops&, u32*);
  for (u32 round = 0; round < 3000; ++round) {
    const Case c = RandomCase(rng);
    // Every count of slots in each eight, runs and single slots among them.
    u32 mask = 0;
    switch (round % 4) {
      case 0: mask = u32(rng()); break;
      case 1: mask = 0xFFFFFFFF; break;
      case 2: mask = 1u << (rng() % 32); break;
      default: mask = (0xFFFFFFFFu >> (rng() % 32)) << (rng() % 32); break;
    }
    mask &= 0x7FFFFFFE;
    std::vector<Slot> expected = c.slots;
    u32 expectedStale = 0;
    for (u32 n = 1; n <= 30; ++n) {
      if (!((mask >> n) & 1)) continue;
      if (c.held.stepAt[n] != c.slots[n].lfoPosition) expectedStale |= 1u << n;
      StepAlone(expected[n], c.held.step[n]);
    }
    for (const Form form : {&sound::HeldPitch, &sound::HeldPitchOnes, &sound::HeldPitchEights}) {
      if (form == &sound::HeldPitchEights && !sound::HasEights()) continue;
      std::vector<Slot> slots = c.slots;
      u32 before[32] = {};
      const u32 stale = form(slots.data(), mask, c.held, before);
      ASSERT_EQ(stale, expectedStale) << "round " << round;
      for (u32 n = 0; n < 32; ++n) {
        ASSERT_EQ(std::memcmp(&slots[n], &expected[n], sizeof(Slot)), 0) << "round " << round << " slot " << n;
        if ((stale >> n) & 1) {
          ASSERT_EQ(before[n], c.slots[n].lfoPosition) << "round " << round << " slot " << n;
        }
      }
    }
  }
}

}  // namespace
