// A whole sample at once (quiet slots and runs of empty effects steps left out) against the 32
// slot steps worked out one by one: the same output, the same sound RAM and the same saved state,
// over random registers, programs and memory, with writes and state loads along the way.
#include <gtest/gtest.h>

#include <bit>
#include <random>
#include <utility>
#include <vector>

#include "console/archive.h"
#include "console/sound/chip.h"
#include "console/sound/slot_lanes.h"

namespace {

using namespace nemrecomp;
using sound::Chip;

struct Side {
  std::vector<u8> ram = std::vector<u8>(512 * 1024);
  Chip chip{ram.data()};
  std::vector<std::pair<s16, s16>> out;
  Side() {
    chip.onSample = [this](s16 l, s16 r) { out.emplace_back(l, r); };
  }
  std::vector<u8> State() {
    Archive w = Archive::Writer();
    chip.Serialize(w);
    return w.data;
  }
};

// Writes a register of both chips alike.
auto WriterOf(Side& a, Side& b) {
  return [&a, &b](u32 offset, u16 value) {
    a.chip.Write(offset, value, true);
    b.chip.Write(offset, value, true);
  };
}

// A random program whose steps are mostly empty, in runs of every length.
u64 RandomStep(std::mt19937_64& rng) {
  const u32 kind = u32(rng() % 8);
  if (kind < 5) return 0;
  return rng() & ~(u64(1) << 63);
}

void RandomSetUp(std::mt19937_64& rng, Side& a, Side& b) {
  for (size_t i = 0; i < a.ram.size(); ++i) a.ram[i] = b.ram[i] = u8(rng());
  auto both = WriterOf(a, b);
  both(0x400, u16(rng() % 16));
  both(0x402, u16(rng() & 0x01FF));
  for (u32 n = 0; n < 32; ++n) {
    for (u32 w = 1; w < 12; ++w) {
      u16 v = u16(rng());
      // Mostly fast envelopes, so keyed-off slots fall silent soon; some slow ones, whose release
      // goes on after they stopped playing.
      if (w == 4 || w == 5) v = rng() % 3 ? u16(v | 0x001F) : u16((v & ~0x1Fu) | (1 + rng() % 12));
      if (w == 7 && rng() % 2) v &= 0x0FFF;  // half the slots without frequency modulation
      both(n * 32 + w * 2, v);
    }
    const bool play = rng() % 3 == 0;
    both(n * 32, u16((rng() & 0x07FF & ~0x0180u) | (rng() % 4 == 0 ? 0x0080 : 0) | (play ? 0x0800 : 0)));
  }
  both(0, u16(0x1000 | a.chip.slots[0].regs[0]));  // key on
  for (u32 s = 0; s < 128; ++s) {
    const u64 op = RandomStep(rng);
    for (u32 j = 0; j < 4; ++j) both(0x800 + s * 8 + j * 2, u16(op >> (48 - 16 * j)));
  }
  for (u32 c = 0; c < 64; ++c) both(0x700 + c * 2, u16(rng()));
  for (u32 r = 0; r < 32; ++r) both(0x780 + r * 2, u16(rng()));
}

// What the processors might write between samples: keys on and off, envelope and level words,
// effects registers, program steps.
void RandomWrite(std::mt19937_64& rng, Side& a, Side& b, bool modulation = true) {
  u32 offset;
  u16 value = u16(rng());
  switch (rng() % 6) {
    case 0: {
      const u32 n = u32(rng() % 32);
      offset = n * 32;
      // Key on or off, executed now or left for a later execute.
      constexpr u16 kKeys[4] = {0x1800, 0x1000, 0x0800, 0x0000};
      value = u16((a.chip.slots[n].regs[0] & 0x07FF) | kKeys[rng() % 4]);
      break;
    }
    case 1:
      offset = u32(rng() % 32) * 32 + u32(1 + rng() % 11) * 2;
      if (!modulation && offset % 32 == 0x0E) value &= 0x0FFF;
      break;
    case 2: offset = 0xC00 + u32(rng() % 0x140) * 2; break;  // temporaries and memory registers
    case 3: offset = rng() % 2 ? 0x780 + u32(rng() % 32) * 2 : 0x700 + u32(rng() % 64) * 2; break;  // addresses, coefficients
    case 4: offset = 0x800 + u32(rng() % 512) * 2; value = rng() % 2 ? 0 : value; break;
    default: offset = 0x402; value = u16(rng() & 0x01FF); break;
  }
  WriterOf(a, b)(offset, value);
}

// 3,000 samples stepped slot-time by slot-time on one side and a sample at once on the other,
// `between(n)` after sample n, the stepped side's state put into the other now and then (as rollback
// does), states, sound RAM and output compared along the way.
template <class Between>
void SteppedAgainstWhole(Side& stepped, Side& whole, Between between, u32 loadEvery = 400, u32 compareEvery = 250) {
  for (u32 n = 0; n < 3000; ++n) {
    for (u32 i = 0; i < 32; ++i) stepped.chip.Step(i);
    whole.chip.Sample();
    between(n);
    if (n % loadEvery == loadEvery - 1) {
      const std::vector<u8> state = stepped.State();
      Archive r = Archive::Reader(state);
      whole.chip.Serialize(r);
      ASSERT_TRUE(r.Ok());
    }
    if (n % compareEvery == 0 || n == 2999) {
      ASSERT_EQ(stepped.State(), whole.State()) << "sample " << n;
      ASSERT_EQ(stepped.ram, whole.ram) << "sample " << n;
    }
  }
  ASSERT_EQ(stepped.out, whole.out);
}

TEST(SoundChipSample, MatchesStepByStepOverRandomChips) {
  for (u64 seed = 1; seed <= 10; ++seed) {
    SCOPED_TRACE(seed);
    std::mt19937_64 rng(seed);
    Side stepped, whole;
    RandomSetUp(rng, stepped, whole);
    SteppedAgainstWhole(stepped, whole, [&](u32 n) {
      if (n % 23 == 5) RandomWrite(rng, stepped, whole);
    });
  }
}

// The external input both chips read: the same made-up stream for each.
int g_cdCalls[2] = {};
bool CdFor(int side, s16& l, s16& r) {
  const int n = g_cdCalls[side]++;
  l = s16(n * 37);
  r = s16(-n * 11);
  return n % 3 != 0;
}
bool CdStepped(s16& l, s16& r) { return CdFor(0, l, r); }
bool CdWhole(s16& l, s16& r) { return CdFor(1, l, r); }

// Every slot playing, so no slot is ever left out: each loop mode forwards and backwards, 8- and
// 16-bit samples, noise, frequency modulation off the stack, both LFOs, the external input, and an
// effects program whose ring lies over the samples the slots play, so its writes and the slots'
// fetches must keep their order. Pitch, loop, modulation and LFO words change under the playing
// slots, keys go on again in other modes, and the whole-sample chip takes the stepped one's state
// now and then.
TEST(SoundChipSample, EverySlotPlayingMatchesStepByStep) {
  for (u64 seed = 31; seed <= 46; ++seed) {
    SCOPED_TRACE(seed);
    std::mt19937_64 rng(seed);
    Side stepped, whole;
    g_cdCalls[0] = g_cdCalls[1] = 0;
    stepped.chip.cdSource = &CdStepped;
    whole.chip.cdSource = &CdWhole;
    // Seeds past 40: a program that never takes the external input, so that neither the output
    // nor the pass's end need cut its steps.
    const bool external = seed <= 40;
    for (size_t i = 0; i < stepped.ram.size(); ++i) stepped.ram[i] = whole.ram[i] = u8(rng());
    auto both = WriterOf(stepped, whole);
    // Seeds 31-36: a short ring at the start of sound RAM, where every slot's samples start too;
    // past 36: the ring past sound RAM's end, so the program writes nothing a slot fetches.
    both(0x400, u16(0x000F | (rng() % 2 ? 0x0100 : 0)));
    both(0x402, seed <= 36 ? 0x0000 : 0x0040);
    auto keyWord = [&](u32 n) {
      const u16 loopMode = u16((n + rng() % 2) % 4 << 5);
      const u16 pcm8 = rng() % 3 == 0 ? 0x0010 : 0;
      const u16 source = rng() % 8 == 0 ? 0x0080 : 0;  // a few slots play noise
      return u16(0x0800 | loopMode | pcm8 | source);
    };
    for (u32 n = 0; n < 32; ++n) {
      const u32 base = n * 32;
      both(base + 0x02, u16(rng() % 0x4000));  // inside the ring's 16K bytes
      const u16 loopStart = u16(rng() % 0x400);
      both(base + 0x04, loopStart);
      both(base + 0x06, u16(loopStart + 1 + rng() % 0x800));
      both(base + 0x08, u16(0x001F | ((rng() % 4) << 6)));  // fast attack, a slow or no decay
      both(base + 0x0A, u16(0x3C00 | ((rng() % 8) << 5) | (4 + rng() % 8)));
      both(base + 0x0C, u16(rng() & 0x03FF));
      both(base + 0x0E, u16(n % 2 ? (rng() & 0x0FFF) | ((5 + rng() % 11) << 12) : rng() & 0x0FFF));
      both(base + 0x10, u16(rng() & 0xBFFF));  // octaves 0-7 and negative ones
      both(base + 0x12, u16(rng() & 0x7FFF));
      both(base + 0x14, u16(rng() & 0x7F));
      both(base + 0x16, u16(rng()));
      both(base, keyWord(n));
    }
    both(0, u16(0x1000 | stepped.chip.slots[0].regs[0]));  // key on
    for (u32 step = 0; step < 128; ++step) {
      u64 op = rng() % 4 == 0 ? 0 : rng() & ~(u64(1) << 63);
      if (!external && ((op >> 38) & 62) == 48) op ^= u64(16) << 38;  // an input mix register instead
      for (u32 j = 0; j < 4; ++j) both(0x800 + step * 8 + j * 2, u16(op >> (48 - 16 * j)));
    }
    for (u32 c = 0; c < 64; ++c) both(0x700 + c * 2, u16(rng()));
    for (u32 r = 0; r < 32; ++r) both(0x780 + r * 2, u16(rng()));

    SteppedAgainstWhole(
        stepped, whole,
        [&](u32 n) {
          if (n % 17 == 3) {
            const u32 k = u32(rng() % 32);
            constexpr u32 kWords[] = {2, 3, 7, 8, 9, 11};
            const u32 word = kWords[rng() % std::size(kWords)];
            both(k * 32 + word * 2, word == 2 || word == 3 ? u16(rng() % 0x1000) : u16(rng()));
          }
          if (n % 211 == 100) {
            const u32 k = u32(rng() % 32);
            both(k * 32, u16(0x1000 | keyWord(k)));  // keyed on again, maybe in another mode
          }
        },
        500, 100);
    u32 playing = 0;
    for (const sound::Slot& slot : whole.chip.slots) playing += slot.active;
    EXPECT_GE(playing, 16u);
  }
}

// Every slot keyed off and fallen silent, an empty program long enough to fold: the chip that
// skips them still matches after keys go on again and the program is rewritten.
TEST(SoundChipSample, QuietSlotsAndEmptyRunsWakeOnWrites) {
  Side stepped, whole;
  auto both = WriterOf(stepped, whole);
  for (size_t i = 0; i < stepped.ram.size(); ++i) stepped.ram[i] = whole.ram[i] = u8(i * 7 + (i >> 9));
  both(0x400, 0x000F);
  for (u32 n = 0; n < 32; ++n) {
    both(n * 32 + 8, 0x001F);
    both(n * 32 + 10, 0x001F);
    both(n * 32 + 22, 0xE000 | u16((n & 31) << 8) | 0x00A0);
    both(n * 32 + 20, u16((n & 15) << 3 | 5));
  }
  both(0x800 + 127 * 8 + 6, 0);  // an all-empty program of the full length
  auto run = [&](u32 samples) {
    for (u32 n = 0; n < samples; ++n) {
      for (u32 i = 0; i < 32; ++i) stepped.chip.Step(i);
      whole.chip.Sample();
    }
    ASSERT_EQ(stepped.State(), whole.State());
  };
  run(200);
  both(0x000, 0x1820);  // slot 0 plays a loop again
  run(100);
  both(0x800 + 40 * 8 + 2, 0x0123);  // an instruction in the middle of the empty run
  both(0xC00 + 8, 0x4567);
  run(100);
  both(0x000, 0x1020);  // and keyed off
  run(300);
  EXPECT_EQ(stepped.out, whole.out);
}

// Every slot played out and keyed off: held envelopes (some loud, so quiet slots still put their
// sign mask on the stack and into the mixes), LFOs of every wave with noise, frequency modulation
// reading the stack (unless `modulated` is false), effect outputs and the external input mixed,
// and writes to the stack, the effect outputs and the keys along the way; with `program`, a random
// effects program reading and writing the ring and the effect outputs the slots mix; with `plain`,
// no slot sends to the input mix or keeps its output off the stack. At sample 4500 both chips take
// the state of a chip set up with other slots, which the quiet chip must take up.
void QuietSamplesMatchStepByStep(u64 seed, bool modulated, bool program, bool plain = false) {
  {
    std::mt19937_64 rng(seed);
    Side stepped, whole;
    g_cdCalls[0] = g_cdCalls[1] = 0;
    stepped.chip.cdSource = &CdStepped;
    whole.chip.cdSource = &CdWhole;
    for (size_t i = 0; i < stepped.ram.size(); ++i) stepped.ram[i] = whole.ram[i] = u8(rng());
    auto both = WriterOf(stepped, whole);
    both(0x400, u16(rng() % 16 | (rng() % 2 ? 0x0100 : 0)));
    both(0x402, u16(rng() & 0x01FF));
    for (u32 n = 0; n < 32; ++n) {
      const u32 base = n * 32;
      both(base + 0x02, u16(rng()));
      both(base + 0x04, 0x0000);                       // loop start
      both(base + 0x06, u16(8 + rng() % 64));          // a short one-shot
      both(base + 0x08, u16(0x001F | (rng() % 2 ? 0x0020 : 0)));
      const u16 release = rng() % 2 ? 0 : u16(24 + rng() % 8);  // 0 holds the level where it is
      both(base + 0x0A, u16(release | ((rng() % 32) << 5) | ((rng() % 16) << 10) |
                            (rng() % 4 == 0 ? 0x8000 : 0)));
      both(base + 0x0C, u16(rng() & (plain ? 0x01FF : 0x03FF)));
      const u16 modulation = u16(rng() % 2 ? rng() & 0xFFFF : rng() & 0x0FFF);
      both(base + 0x0E, modulated ? modulation : u16(modulation & 0x3FFF));
      both(base + 0x10, u16((rng() & 0x83FF) | ((rng() % 8) << 11)));  // octaves 0-7, fast: played out soon
      both(base + 0x12, u16(rng()));
      both(base + 0x14, u16(rng() & (plain ? 0x78 : 0x7F)));
      both(base + 0x16, u16(rng()));
      both(base + 0x00, u16(0x1800 | (rng() & 0x0600) | (rng() & 0x000F)));  // one-shot, key on
    }
    std::vector<u64> ops(128, 0);
    if (program) {
      for (u64& op : ops) op = RandomStep(rng);
      for (u32 c = 0; c < 64; ++c) both(0x700 + c * 2, u16(rng()));
      for (u32 r = 0; r < 32; ++r) both(0x780 + r * 2, u16(rng()));
    }
    auto writeProgram = [&ops](Chip& chip) {
      for (u32 step = 0; step < 128; ++step)
        for (u32 j = 0; j < 4; ++j) chip.Write(0x800 + step * 8 + j * 2, u16(ops[step] >> (48 - 16 * j)), true);
    };
    if (program) {
      writeProgram(stepped.chip);
      writeProgram(whole.chip);
    }
    for (u32 n = 0; n < 6000; ++n) {
      for (u32 i = 0; i < 32; ++i) stepped.chip.Step(i);
      whole.chip.Sample();
      if (n == 300) {
        for (u32 k = 0; k < 32; ++k) both(k * 32, u16(stepped.chip.slots[k].regs[0] & 0x07FF));
        both(0, u16(0x1000 | stepped.chip.slots[0].regs[0]));  // every key off, executed
      }
      if (n > 1000 && n % 97 == 0) {
        switch (rng() % 5) {
          case 0: both(0x600 + u32(rng() % 64) * 2, u16(rng())); break;  // the stack
          case 1: both(0xEC0 + u32(rng() % 16) * 2, u16(rng())); break;  // an effect output
          case 2: both(0x400, u16(rng() % 16)); break;
          case 3: both(0xE80 + u32(rng() % 32) * 2, u16(rng())); break;  // an input mix register
          default: {
            // A slot's level or mix word: it leaves the quiet slots until it falls quiet again.
            const u32 k = u32(rng() % 32);
            both(k * 32 + (rng() % 2 ? 0x16 : 0x14), u16(rng()));
            break;
          }
        }
      }
      if (n == 4000) {
        const std::vector<u8> state = stepped.State();
        Archive r = Archive::Reader(state);
        whole.chip.Serialize(r);
        ASSERT_TRUE(r.Ok());
      }
      if (n == 4500) {
        // Both chips take the state of a third, quiet one whose slots send, mix and modulate
        // differently.
        Side other;
        other.chip.Write(0x400, 0x000F, true);
        for (u32 k = 0; k < 32; ++k) {
          other.chip.Write(k * 32 + 0x0C, u16(rng() & (plain ? 0x01FF : 0x03FF)), true);
          other.chip.Write(k * 32 + 0x0E, u16(rng() & (modulated ? 0xFFFF : 0x3FFF)), true);
          other.chip.Write(k * 32 + 0x14, u16(rng() & (plain ? 0x78 : 0x7F)), true);
          other.chip.Write(k * 32 + 0x16, u16(rng()), true);
        }
        if (program) writeProgram(other.chip);
        for (u32 k = 0; k < 64; ++k) other.chip.Sample();
        other.chip.dsp.stepCounter = u8(rng() % 128);  // its passes end at another slot-time
        other.chip.stackPointer = u32(rng() % 64);     // and its stack runs start elsewhere
        const std::vector<u8> state = other.State();
        for (Side* side : {&stepped, &whole}) {
          Archive r = Archive::Reader(state);
          side->chip.Serialize(r);
          ASSERT_TRUE(r.Ok());
        }
      }
      if (n % 500 == 0 || n == 5999) {
        ASSERT_EQ(stepped.State(), whole.State()) << "sample " << n;
      }
    }
    ASSERT_EQ(stepped.out, whole.out);
    u32 quietOnes = 0;
    for (const sound::Slot& slot : whole.chip.slots) quietOnes += !slot.active && !slot.keyOn;
    EXPECT_EQ(quietOnes, 32u);
  }
}

// Quiet slots that send nothing still clear the input mix registers they choose, once a pass, on
// the bank of their side of the pass's end: slots 17-31 each choose a register of their own (the
// rest register 0), and both banks start full, whatever slot-time the passes end at.
TEST(SoundChipSample, QuietSlotsClearTheirInputMixRegistersOnEitherSideOfThePassEnd) {
  for (u32 end = 0; end < 8; ++end) {
    SCOPED_TRACE(end);
    Side stepped, whole;
    for (Side* side : {&stepped, &whole}) {
      Chip& chip = side->chip;
      chip.Write(0x400, 0x000F, true);
      for (u32 n = 17; n < 32; ++n) chip.Write(n * 32 + 0x14, u16((n - 16) << 3), true);
      for (u32 k = 0; k < 64; ++k) chip.Sample();  // every slot quiet
      chip.dsp.stepCounter = u8(101 + end);
      for (s32& r : chip.dsp.inputMix) r = 0x1234;
    }
    for (u32 n = 0; n < 80; ++n) {
      for (u32 i = 0; i < 32; ++i) stepped.chip.Step(i);
      whole.chip.Sample();
      ASSERT_EQ(stepped.State(), whole.State()) << "sample " << n;
    }
  }
}

// Seeds 9-16 leave frequency modulation out, so no slot reads the stack; 13-16 also the sends and
// the stack's write inhibit.
TEST(SoundChipSample, QuietSamplesWithoutAProgramMatchStepByStep) {
  for (u64 seed = 1; seed <= 16; ++seed) {
    SCOPED_TRACE(seed);
    QuietSamplesMatchStepByStep(seed, seed <= 8, false, seed >= 13);
  }
}

TEST(SoundChipSample, QuietSamplesUnderARunningProgramMatchStepByStep) {
  for (u64 seed = 21; seed <= 28; ++seed) {
    SCOPED_TRACE(seed);
    QuietSamplesMatchStepByStep(seed, seed <= 24, true);
  }
}

// Some slots playing among quiet ones and no slot modulated, as a game's music mostly runs: the
// busy slots' stages run slot by slot, so a fetch must still see the next slot's phase as its
// slot-time did, and the noise, the sends and the effects steps their slot-times. Seeds 41-44 lay
// the effects ring over every sample the slots can fetch (the sample must then keep the slot-times'
// order), 45-52 keep it apart (samples start in the lowest 64 KB, the ring from 192 KB). The
// external input runs, so the steps that read it and the mixes of slots 16 and 17 must take it on
// their side of the output.
TEST(SoundChipSample, SamplesWithQuietAndPlayingSlotsMatchStepByStep) {
  for (u64 seed = 41; seed <= 64; ++seed) {
    SCOPED_TRACE(seed);
    std::mt19937_64 rng(seed);
    Side stepped, whole;
    g_cdCalls[0] = g_cdCalls[1] = 0;
    stepped.chip.cdSource = &CdStepped;
    whole.chip.cdSource = &CdWhole;
    RandomSetUp(rng, stepped, whole);
    auto both = WriterOf(stepped, whole);
    // Every third seed's program leaves the external input alone, so the output need not cut
    // its steps, and only the mixes of slots 16 and 17 read it; the next seed's steps all read it.
    for (u32 step = 0; step < 128 && seed % 3 != 2; ++step) {
      const u64 op = stepped.chip.dsp.program[step];
      const u32 input = u32(op >> 38) & 63;
      const u32 external = seed % 3 == 1 ? (op ? 48 + (step & 1) : input) : (input == 48 || input == 49 ? 16 : input);
      both(0x800 + step * 8 + 2, u16(((op >> 32) & ~0x0FC0u) | (external << 6)));
    }
    const bool over = seed <= 44;
    for (u32 n = 0; n < 32; ++n) {
      both(n * 32 + 0x0E, u16(stepped.chip.slots[n].regs[7] & 0x0FFF));
      // Samples in the lowest 64 KB, most slots within a mask; under the ring, short loops in its
      // 16 KB.
      const u16 start = u16(over ? rng() % 0x3000 : rng());
      both(n * 32 + 0x02, start);
      both(n * 32, u16((stepped.chip.slots[n].regs[0] & ~0x000Fu & ~0x1000u)));
      if (over) both(n * 32 + 0x06, u16(0x40 + rng() % 0x100));
      else if (rng() % 4) both(n * 32 + 0x06, u16((0x80u << (rng() % 4)) | (rng() & 0x7F)));
      if (rng() % 4) both(n * 32 + 0x10, u16(stepped.chip.slots[n].regs[8] | 0x8000));
    }
    // Odd seeds: the last slots, whose stages cross the sample's end, turn round at short loop ends
    // of both directions at a high pitch.
    for (u32 n = 24; n < 32 && seed % 2; ++n) {
      both(n * 32 + 0x04, u16(rng() % 64));
      both(n * 32 + 0x06, u16(stepped.chip.slots[n].loopStart + 4 + rng() % 12));
      both(n * 32 + 0x10, u16(0x2000 | (rng() & 0x7FF)));
      both(n * 32 + 0x08, 0x001F);
      both(n * 32, u16((stepped.chip.slots[n].regs[0] & ~0x0180u) | 0x0860));
    }
    // Seeds past 52: most slots 16-bit from sound RAM without LFO depths, forwards or round a
    // forward loop, their LFOs counting at every rate (resets too), their envelopes moving.
    for (u32 n = 0; n < 32 && seed > 52; ++n) {
      if (rng() % 5 == 0) continue;
      both(n * 32 + 0x12, u16(rng() & ~0x00E7u));
      both(n * 32 + 0x08, u16(rng() % 2 ? 0x001F : rng()));
      both(n * 32 + 0x0A, u16(rng()));
      both(n * 32, u16((stepped.chip.slots[n].regs[0] & ~0x01F0u) | (rng() % 2 ? 0x0020 : 0) | 0x0800));
    }
    both(0, u16(0x1000 | stepped.chip.slots[0].regs[0]));
    auto ring = [&] { return u16(over ? 0 : (0x18 + rng() % 8) | (rng() & 0x180)); };
    both(0x402, ring());
    // The effects passes end inside the samples, at a slot-time's end (seeds past 58: before the
    // output or at the sample's end).
    stepped.chip.dsp.stepCounter = whole.chip.dsp.stepCounter = u8(4 * (seed % 32));
    SteppedAgainstWhole(stepped, whole, [&](u32 n) {
      if (n % 23 != 5) return;
      RandomWrite(rng, stepped, whole, false);
      if (n % 7 == 0) both(0x402, ring());
    });
  }
}

// Notes that hold their level once the decay has brought it down, as most of a game's notes do:
// 16-bit slots from sound RAM without LFO depths, a decay that stops at a level above or below
// where a slot falls silent, a second decay or a release at rate 0, some with the envelope
// bypassed or the output direct, playing forwards, round a forward loop or stopping at a loop's
// end, within an address mask or not. In the modulated runs the odd slots read the stack, so the
// held notes also go through the samples that keep the stack's order. Rates, levels, loops, pitch
// and keys change under the playing slots.
TEST(SoundChipSample, HeldNotesMatchStepByStep) {
  struct Case {
    const char* name;
    bool modulated;
    u64 seed;
  };
  const Case cases[] = {{"plain", false, 61}, {"plain", false, 62}, {"plain", false, 63},
                        {"modulated", true, 64}, {"modulated", true, 65}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    SCOPED_TRACE(c.seed);
    std::mt19937_64 rng(c.seed);
    Side stepped, whole;
    RandomSetUp(rng, stepped, whole);
    auto both = WriterOf(stepped, whole);
    auto rates = [&] {
      // A fast first decay, then mostly nothing more.
      const u32 firstDecay = rng() % 8 == 0 ? 0 : 16 + rng() % 16;
      const u32 secondDecay = rng() % 4 == 0 ? rng() % 32 : 0;
      return u16(0x001F | (rng() % 8 == 0 ? 0x0020 : 0) | firstDecay << 6 | secondDecay << 11);
    };
    auto release = [&] {
      const u32 rate = rng() % 4 == 0 ? rng() % 32 : 0;
      const u32 scale = rng() % 2 ? 15 : rng() % 16;
      // A quarter of the decays stop where the slot falls silent.
      const u32 level = rng() % 4 == 0 ? 30 + rng() % 2 : rng() % 32;
      return u16(rate | level << 5 | scale << 10 | (rng() % 6 == 0 ? 0x8000 : 0));
    };
    auto keyWord = [&](u32 n, bool on) {
      // Samples from the lowest 64 KB.
      return u16((stepped.chip.slots[n].regs[0] & ~0x19FFu) | (rng() % 3 ? 0x0020 : 0) | (on ? 0x0800 : 0));
    };
    for (u32 n = 0; n < 32; ++n) {
      const u32 base = n * 32;
      const bool fm = c.modulated && n % 2;
      both(base + 0x02, u16(rng()));
      const u16 loopStart = u16(rng() % 0x2000);
      both(base + 0x04, loopStart);
      both(base + 0x06, u16(loopStart + 1 + rng() % 0x4000));
      both(base + 0x08, rates());
      both(base + 0x0A, release());
      both(base + 0x0C, u16(rng() & 0x03FF));
      both(base + 0x0E, u16(fm ? (rng() & 0x0FFF) | (5 + rng() % 11) << 12 : rng() & 0x0FFF));
      both(base + 0x10, u16(rng() & (rng() % 4 ? 0x3FFF : 0xBFFF)));
      both(base + 0x12, u16(rng() & ~0x00E7u));
      both(base, keyWord(n, rng() % 4 != 0));
    }
    both(0, u16(0x1000 | stepped.chip.slots[0].regs[0]));
    both(0x402, 0x0018);  // the ring from 192 KB, apart from the samples
    SteppedAgainstWhole(stepped, whole, [&](u32 n) {
      if (n % 19 != 7) return;
      const u32 k = u32(rng() % 32);
      switch (rng() % 6) {
        case 0: both(k * 32 + 0x08, rates()); break;
        case 1: both(k * 32 + 0x0A, release()); break;
        case 2: both(k * 32 + 0x0C, u16(rng() & 0x03FF)); break;
        case 3: both(k * 32 + 0x06, u16(stepped.chip.slots[k].loopStart + 1 + rng() % 0x100)); break;
        case 4: both(k * 32 + 0x10, u16(rng() & 0xBFFF)); break;
        default: both(k * 32, u16(0x1000 | keyWord(k, rng() % 2))); break;
      }
    }, 400, 20);  // a slot that stops at a silent level differs in its state alone
  }
}

// Held notes round short forward loops, as a game's music mostly plays: 16-bit slots whose
// envelopes have come to rest, their loops and LFOs wrapping often (LFO resets too, set under an
// LFO that has moved on), at every attenuation, direct or not, within an address mask or not, with
// either sign mask. Seeds 101-108 leave out LFO depths and frequency modulation; 109-114 give the
// LFOs depths of every wave, noise too; 115-118 also modulate the odd slots off the stack, 119-124
// every slot, off the stack and off the outputs of slots before it in the sample. Keys go
// off and on again, LFO and level words change, and in odd seeds the effects ring lies over some
// slots' samples; now and then the noise generator holds bits past its 17, so that some samples go
// slot-time by slot-time among those that go slot by slot, key events in both.
void SteadyNotes(u64 firstSeed, u64 lastSeed) {
  for (u64 seed = firstSeed; seed <= lastSeed; ++seed) {
    SCOPED_TRACE(seed);
    const bool depths = seed >= 109, modulated = seed >= 115, everySlot = seed >= 119;
    std::mt19937_64 rng(seed);
    Side stepped, whole;
    RandomSetUp(rng, stepped, whole);
    auto both = WriterOf(stepped, whole);
    auto lfoWord = [&] { return u16((rng() & (depths ? ~0x8000u : ~0x80E7u)) | (rng() % 3 == 0 ? 0x8000 : 0)); };
    auto keyWord = [&](u32 n, bool on) {
      return u16((stepped.chip.slots[n].regs[0] & 0x0600) | 0x0020 | (on ? 0x0800 : 0));
    };
    for (u32 n = 0; n < 32; ++n) {
      const u32 base = n * 32;
      both(base + 0x02, u16(rng() % 0x8000));
      const u16 loopStart = u16(rng() % 0x40);
      both(base + 0x04, loopStart);
      both(base + 0x06, u16(loopStart + 1 + rng() % (rng() % 2 ? 0x10 : 0x400)));
      both(base + 0x08, u16(0x001F | (rng() % 4 == 0 ? u32(1 + rng() % 4) << 11 : 0)));  // some still decaying
      both(base + 0x0A, u16((rng() % 32) | ((rng() % 16) << 10) | (rng() % 6 == 0 ? 0x8000 : 0)));
      both(base + 0x0C, u16(rng() & 0x03FF));
      const bool fm = modulated && (everySlot || n % 2);
      both(base + 0x0E, u16(fm ? (rng() & 0x0FFF) | (5 + rng() % 11) << 12 : rng() & 0x0FFF));
      both(base + 0x10, u16(rng() & (rng() % 2 ? 0xBFFF : 0x3FFF)));
      both(base + 0x12, lfoWord());
      both(base, keyWord(n, rng() % 8 != 0));
    }
    both(0, u16(0x1000 | stepped.chip.slots[0].regs[0]));
    both(0x402, seed % 2 ? 0x0002 : 0x0018);  // over the samples from 16 KB, or from 192 KB
    SteppedAgainstWhole(
        stepped, whole,
        [&](u32 n) {
          if (n % 13 != 4) return;
          if (rng() % 2) stepped.chip.noise = whole.chip.noise |= 0x100000u << (rng() % 8);
          const u32 k = u32(rng() % 32);
          switch (rng() % 4) {
            case 0: both(k * 32 + 0x12, lfoWord()); break;
            case 1: both(k * 32 + 0x0C, u16(rng() & 0x03FF)); break;
            default: both(k * 32, u16(0x1000 | keyWord(k, rng() % 4 != 0))); break;
          }
        },
        400, 1);
  }
}

TEST(SoundChipSample, SteadyNotesMatchStepByStep) { SteadyNotes(101, 124); }

// The same with the held slots' pitch stages one slot at a time, as a processor without AVX2 takes
// them.
TEST(SoundChipSample, SteadyNotesOneSlotAtATimeMatchStepByStep) {
  struct WithoutEights {
    WithoutEights() { sound::UseEights(false); }
    ~WithoutEights() { sound::UseEights(true); }
  } without;
  SteadyNotes(109, 124);
}

// Every playing slot held round a forward loop, its envelope still, so that whole samples find
// each busy slot of 0-26 steady at its fetch: about half of them frequency-modulated, off the
// stack and off the outputs of slots before them in the sample, beside unmodulated ones and a few
// that never key on and fall quiet. In odd seeds the effects ring lies over some slots' samples;
// LFO and level words change now and then, and the slots are found steady again.
TEST(SoundChipSample, EveryPlayingSlotHeldMatchesStepByStep) {
  for (u64 seed = 131; seed <= 138; ++seed) {
    SCOPED_TRACE(seed);
    std::mt19937_64 rng(seed);
    Side stepped, whole;
    for (size_t i = 0; i < stepped.ram.size(); ++i) stepped.ram[i] = whole.ram[i] = u8(rng());
    auto both = WriterOf(stepped, whole);
    both(0x400, 0x000F);
    both(0x402, seed % 2 ? 0x0002 : 0x0040);
    // Any LFO but an amplitude noise wave with a depth, whose output does not hold.
    auto lfoWord = [&] { return u16((rng() & 0xFFE7) | (rng() % 3) << 3); };
    for (u32 n = 0; n < 32; ++n) {
      const u32 base = n * 32;
      both(base + 0x02, u16(rng() % 0x8000));
      const u16 loopStart = u16(rng() % 0x40);
      both(base + 0x04, loopStart);
      both(base + 0x06, u16(loopStart + 1 + rng() % 0x400));
      both(base + 0x08, 0x001F);
      both(base + 0x0A, 0x3C1F);
      both(base + 0x0C, u16(rng() & 0x03FF));
      both(base + 0x0E, u16(rng() % 2 ? (rng() & 0x0FFF) | (5 + rng() % 11) << 12 : rng() & 0x0FFF));
      both(base + 0x10, u16(rng() & 0x3FFF));
      both(base + 0x12, lfoWord());
      both(base + 0x14, u16(rng()));
      both(base + 0x16, u16(rng()));
      both(base, u16(rng() % 6 ? 0x0820 : 0x0020));
    }
    both(0, u16(0x1000 | stepped.chip.slots[0].regs[0]));
    SteppedAgainstWhole(stepped, whole, [&](u32 n) {
      if (n % 97 != 50) return;
      const u32 k = u32(rng() % 32);
      if (rng() % 2) both(k * 32 + 0x12, lfoWord());
      else both(k * 32 + 0x0C, u16(rng() & 0x03FF));
    });
  }
}

// A few slots playing among quiet ones, the samples going slot by slot: the quiet slots' stack
// words must be in place at both of the stack's halves, also after a write to the stack, a state
// load and a slot that starts or stops playing (the busy ones change). Some busy slots read the
// stack for frequency modulation, so a word out of place shows in their output.
TEST(SoundChipSample, FewBusySlotsAmongQuietOnesKeepTheStackWords) {
  for (u64 seed = 81; seed <= 92; ++seed) {
    SCOPED_TRACE(seed);
    std::mt19937_64 rng(seed);
    Side stepped, whole;
    RandomSetUp(rng, stepped, whole);
    auto both = WriterOf(stepped, whole);
    const bool modulated = seed % 2 == 0;
    const u32 playing = 2 + u32(seed % 7);  // at most eight
    u32 busy = 0;
    while (u32(std::popcount(busy)) < playing) busy |= 1u << (rng() % 32);
    auto keyWord = [&](u32 n, bool on) {
      return u16((stepped.chip.slots[n].regs[0] & ~0x1800u & ~0x0180u) | 0x0020 | (on ? 0x0800 : 0));
    };
    for (u32 n = 0; n < 32; ++n) {
      const bool on = (busy >> n) & 1;
      const bool fm = modulated && on && rng() % 2;
      both(n * 32 + 0x0E, u16(fm ? (rng() & 0x0FFF) | (5 + rng() % 11) << 12 : rng() & 0x0FFF));
      both(n * 32 + 0x0C, u16(rng() & (rng() % 2 ? 0x01FF : 0x03FF)));  // some never write the stack
      both(n * 32 + 0x0A, u16(stepped.chip.slots[n].regs[5] | 0x001F));  // quiet soon once released
      both(n * 32, keyWord(n, on));
    }
    both(0, u16(0x1000 | stepped.chip.slots[0].regs[0]));
    both(0x402, 0x0018);
    SteppedAgainstWhole(
        stepped, whole,
        [&](u32 n) {
          if (n % 41 == 13) both(0x600 + u32(rng() % 64) * 2, u16(rng()));  // a stack word
          if (n % 293 == 100) {
            // Another slot starts or one stops, and the busy ones change.
            const u32 k = u32(rng() % 32);
            both(k * 32, u16(0x1000 | keyWord(k, ((busy >> k) & 1) == 0)));
            busy ^= 1u << k;
          }
        },
        400, 50);
  }
}

// A mix of an effect output reads it as the steps before its slot-time left it, also where a
// single step writes effect outputs: that step at every place round the sample, every slot of
// 0-15 mixing its output, the two steps before it and itself summing temporaries read round the
// ring, which moves from pass to pass; later other steps start or stop writing them.
TEST(SoundChipSample, EffectMixesReadTheOutputsAtTheirSlotTimes) {
  for (u32 place = 0; place < 128; place += 5) {
    SCOPED_TRACE(place);
    std::mt19937_64 rng(700 + place);
    Side stepped, whole;
    RandomSetUp(rng, stepped, whole);
    auto both = WriterOf(stepped, whole);
    for (u32 n = 0; n < 16; ++n) both(n * 32 + 0x16, u16((stepped.chip.slots[n].regs[11] & 0xFF1F) | 0x00E0));
    // Slots 16-31 keyed off with a fast release, so that samples leave them out.
    for (u32 n = 16; n < 32; ++n) both(n * 32 + 0x0A, u16(stepped.chip.slots[n].regs[5] | 0x001F));
    both(16 * 32, u16((stepped.chip.slots[16].regs[0] & ~0x0800u) | 0x1000));
    for (u32 n = 17; n < 32; ++n) both(n * 32, u16(stepped.chip.slots[n].regs[0] & ~0x0800u));
    for (u32 s = 0; s < 128; ++s) {
      u64 op = 0;
      if (s <= place && s + 2 >= place) {
        // X a temporary, Y a coefficient, B the accumulator (zero in the first of them).
        op = (u64(rng() % 128) << 56) | (u64(1) << 45) | (u64(1) << 16) | (u64(rng() % 64) << 9) |
             (u64(s + 2 == place || s == 0) << 17);
        if (s == place) op |= (u64(1) << 28) | (u64(rng() % 16) << 24);
      }
      for (u32 j = 0; j < 4; ++j) both(0x800 + s * 8 + j * 2, u16(op >> (48 - 16 * j)));
    }
    for (u32 a = 0xC00; a < 0xE00; a += 2) both(a, u16(rng()));
    // Now and then another step writes an effect output, or stops writing one.
    SteppedAgainstWhole(
        stepped, whole,
        [&](u32 n) {
          if (n % 300 != 150) return;
          const u32 s = u32(rng() % 128);
          const u64 op = (u64(rng() % 128) << 56) | (u64(1) << 45) | (u64(1) << 16) | (u64(rng() % 64) << 9) |
                         (u64(rng() % 2) << 28) | (u64(rng() % 16) << 24);
          for (u32 j = 0; j < 4; ++j) both(0x800 + s * 8 + j * 2, u16(op >> (48 - 16 * j)));
        },
        400, 500);
  }
}

// Quiet slots' LFOs are left to count until something looks at them, then brought up to date at
// once: LFO frequencies short and long, every amplitude wave (noise too) and depth, resets,
// counters past a period shortened under them and about to wrap round, over quiet stretches long
// and short between saves, writes, state loads and samples that go slot-time by slot-time.
TEST(SoundChipSample, QuietSlotsLfosCatchUpWhenLookedAt) {
  std::mt19937_64 rng(61);
  Side stepped, whole;
  auto both = WriterOf(stepped, whole);
  auto samples = [&](u32 count) {
    for (u32 n = 0; n < count; ++n) {
      for (u32 i = 0; i < 32; ++i) stepped.chip.Step(i);
      whole.chip.Sample();
    }
  };
  auto lfoWord = [&](u32 frequency) {
    return u16((frequency << 10) | (rng() & 0x3FF) | (rng() % 5 == 0 ? 0x8000 : 0));
  };
  both(0x400, 0x000F);
  const u32 stretches[] = {1, 2, 31, 32, 33, 700, 1019, 1021, 20000};
  for (u32 round = 0; round < 4; ++round) {
    for (u32 n = 0; n < 32; ++n) both(n * 32 + 0x12, lfoWord(n % 4 == 0 ? u32(rng() % 32) : 20 + u32(rng() % 12)));
    samples(64);  // every slot quiet again
    whole.chip.Settle();
    for (Side* side : {&stepped, &whole}) {
      side->chip.slots[3].lfoCounter = 5000;  // past its period
      side->chip.slots[29].lfoCounter = 0xFFFFFFF0u;  // wrap round within the next stretches
      side->chip.slots[30].lfoCounter = 0xFFFFFF00u;
      side->chip.slots[28].lfoCounter = 0xFFFFFFFFu - 40;
    }
    for (u32 length : stretches) {
      samples(length);
      switch (rng() % 4) {
        case 0: {
          // A shorter period under a counter, or the LFO word of a slot at the sample's end.
          const u32 n = rng() % 2 ? u32(rng() % 32) : 27 + u32(rng() % 5);
          both(n * 32 + 0x12, lfoWord(u32(rng() % 32)));
          break;
        }
        case 1: both(u32(rng() % 32) * 32 + 0x16, u16(rng() & 0x00FF)); break;
        case 2: {
          const std::vector<u8> state = stepped.State();
          Archive r = Archive::Reader(state);
          whole.chip.Serialize(r);
          ASSERT_TRUE(r.Ok());
          break;
        }
        default:  // a sample slot-time by slot-time on both
          for (u32 i = 0; i < 32; ++i) whole.chip.Step(i), stepped.chip.Step(i);
          break;
      }
      ASSERT_EQ(stepped.State(), whole.State()) << "round " << round << ", after " << length;
    }
  }
  ASSERT_EQ(stepped.out, whole.out);
}

// A slot playing forwards round a loop at least a step long fetches no further than a step or so
// past the loop's end; round a shorter one it runs on through every sample. The effects ring
// starting past the loop's end must still see its writes and the slot's fetches in their
// slot-times' order wherever they can meet. The ring's first words are written every pass (table
// addresses) with what the slot sends, and the slot (slot 8, fetching after those writes) plays
// 16-bit samples with vibrato at a high pitch, its loop's end `gap` words short of the ring; in
// some runs its address mask keeps it off the ring whatever the gap.
TEST(SoundChipSample, FetchesPastALoopEndKeepTheirOrderWithRingWrites) {
  for (const u32 loop : {128u, 4u}) {
    for (u32 gap = 0; gap <= 40; gap += 4) {
      const bool masked = gap % 8 == 4;
      SCOPED_TRACE(testing::Message() << "loop " << loop << ", gap " << gap << (masked ? ", masked" : ""));
      std::mt19937_64 rng(gap);
      Side stepped, whole;
      for (size_t i = 0; i < stepped.ram.size(); ++i) stepped.ram[i] = whole.ram[i] = u8(rng());
      auto both = WriterOf(stepped, whole);
      both(0x400, 0x000F);
      both(0x402, 0x0001);  // an 8K-word ring from byte 0x2000
      constexpr u32 kLoopEnd = 0x180;
      const u32 loopStart = kLoopEnd - loop;
      const u32 slot = 8 * 32;
      both(slot + 0x02, u16(0x2000 - 2 * (kLoopEnd + gap)));
      both(slot + 0x04, u16(loopStart));
      both(slot + 0x06, kLoopEnd);
      both(slot + 0x08, 0x001F);  // attack at once, no decay
      both(slot + 0x0A, 0x3C1F);
      both(slot + 0x10, u16(0x13FF | (masked ? 0x8000 : 0)));  // octave 2, the top frequency
      both(slot + 0x12, 0x7EE0);  // the deepest and fastest vibrato
      both(slot + 0x14, 0x0007);  // sends to input mix register 0
      both(slot + 0x16, 0xE000);
      both(slot, 0x1820);  // loop forwards, key on
      for (u32 k = 0; k < 16; ++k) {
        // X the slot's send, Y a coefficient, no B; the output written at table address k & 7.
        const u64 op = (u64(32) << 38) | (u64(1) << 47) | (u64(1) << 45) | (u64(k) << 9) | (u64(1) << 17) |
                       (u64(1) << 30) | (u64(1) << 31) | (u64(k & 7) << 2);
        for (u32 j = 0; j < 4; ++j) both(0x800 + k * 8 + j * 2, u16(op >> (48 - 16 * j)));
      }
      for (u32 c = 0; c < 16; ++c) both(0x700 + c * 2, u16(0x0800 + c * 0x123));
      for (u32 a = 0; a < 8; ++a) both(0x780 + a * 2, u16(a));
      for (u32 n = 0; n < 2000; ++n) {
        for (u32 i = 0; i < 32; ++i) stepped.chip.Step(i);
        whole.chip.Sample();
        if (n % 500 == 499) {
          ASSERT_EQ(stepped.State(), whole.State()) << "sample " << n;
        }
      }
      ASSERT_EQ(stepped.out, whole.out);
      ASSERT_EQ(stepped.ram, whole.ram);
    }
  }
}

}  // namespace
