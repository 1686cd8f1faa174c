// The compiled effects program against its steps decoded and run one by one: the same block (all
// its saved bytes) and the same sound RAM after every sample, over random programs,
// coefficients, addresses, registers, memory contents and inputs, with writes between samples and
// whole blocks loaded along the way.
#include <gtest/gtest.h>

#include <algorithm>
#include <array>
#include <cstring>
#include <random>
#include <vector>

#include "console/sound/dsp_program.h"

#if defined(__linux__)
#include <sys/mman.h>
#endif

namespace {

using namespace nemrecomp;
using sound::Dsp;
using sound::DspDecoded;
using sound::DspProgram;

// One step at the step counter worked out the plain way, as the chip runs it between its slots.
void ReferenceStep(Dsp& d) {
  if (d.stepCounter < d.programLength) {
    const DspDecoded s = DspDecoded::Decode(d.program[d.stepCounter & 127]);
    s.run(d, s);
  } else if (d.writePending) {
    d.FinishWrite();
  }
  if (++d.stepCounter == 128) {
    d.stepCounter = 0;
    sound::EndDspPass(d, d);
  }
}

struct Side {
  std::vector<u8> ram = std::vector<u8>(512 * 1024);
  std::vector<u8> pages = std::vector<u8>(512 / 4);  // written-page flags, when marked
  Dsp dsp{};
  Side() {
    dsp.ram = ram.data();
    dsp.Reset();
  }
  void MarkPages() { dsp.ramPages = pages.data(); }
};

// What random steps look like. Fully random words nearly all load the Y latch, the fraction or
// the address register or add the address register; real programs mostly do none of that, which
// the stretches run another way, and a program with no such step at all runs in a form of its own.
enum class Steps {
  kAnyFields,
  kMostlyPlain,  // half the programs have no such step; the others one in eight
  kChained,      // as kMostlyPlain, most steps taking as X the temporary value the step before wrote
  kNearTemporaries,  // as kMostlyPlain, in a few steps at the start whose temporaries lie within a few
                     // of the ring's offset, as a reverb's
};

// The fields that make a step load the Y latch, the fraction or the address register, or add the
// address register.
constexpr u64 kWholeFields = (u64(1) << 19) | (u64(1) << 22) | (u64(1) << 23) | (u64(1) << 1);

struct Shaper {
  Steps steps = Steps::kAnyFields;
  bool noWhole = false;  // this program's steps are all plain
  u64 operator()(std::mt19937_64& rng, u64 op) const {
    if (steps == Steps::kAnyFields) return op;
    if (steps == Steps::kNearTemporaries) {
      constexpr u64 kFar = (u64(0x60) << 56) | (u64(0x60) << 48);
      op &= ~kFar;
    }
    return noWhole || rng() % 8 ? op & ~kWholeFields : op;
  }
};

// Steps mostly empty, in runs of every length, and every field of the others random.
u64 RandomOp(std::mt19937_64& rng) {
  return rng() % 8 < 5 ? 0 : rng();
}

void RandomBlock(std::mt19937_64& rng, Dsp& d, bool dense, Shaper& shape) {
  u8* const keep = d.ram;
  auto* bytes = reinterpret_cast<u8*>(&d);
  for (size_t i = 0; i < sound::kDspSavedBytes; ++i) bytes[i] = u8(rng());
  d.ram = keep;
  if (shape.steps != Steps::kAnyFields) shape.noWhole = rng() % 2;
  for (u64& op : d.program) op = shape(rng, dense ? rng() : RandomOp(rng));
  if (shape.steps == Steps::kNearTemporaries) {
    // A reverb's few steps at the start, which the machine code holds in its fastest forms.
    for (u32 n = 4 + u32(rng() % 40); n < 128; ++n) d.program[n] = 0;
  }
  if (shape.steps == Steps::kChained) {
    constexpr u64 kXInput = u64(1) << 47;
    for (u32 n = 1; n < 128; ++n) {
      if (rng() % 4 == 0) continue;
      u64& op = d.program[n];
      op = (op & ~(u64(127) << 56) & ~kXInput) | (((d.program[n - 1] >> 48) & 127) << 56) | (u64(1) << 55);
    }
  }
  for (s32& v : d.temp) v = s32(u32(rng()) << 8) >> 8;
  for (s32& v : d.memory) v = s32(u32(rng()) << 8) >> 8;
  for (u16& c : d.coefficients) c &= 0x1FFF;
  d.programLength = u8(rng() % 129);
  // Most of the time no access in flight, as a pass in progress leaves it; sometimes both.
  if (rng() % 4) d.readPending = d.writePending = 0;
  d.readPending &= 1;
  d.writePending &= 1;
  d.readRaw &= 1;
  // Half the rings lie inside sound RAM, so reads and writes land.
  if (rng() % 2) d.ringBaseReg &= 63;
  d.Clamp();
}

void Expect(const Side& a, const Side& b, int round, int sample) {
  ASSERT_EQ(std::memcmp(&a.dsp, &b.dsp, sound::kDspSavedBytes), 0) << "round " << round << " sample " << sample;
  ASSERT_TRUE(a.ram == b.ram) << "round " << round << " sample " << sample;
  ASSERT_TRUE(a.pages == b.pages) << "round " << round << " sample " << sample;
}

// Which of Run's ways the compiled program takes.
enum class Code { kThreaded, kMachine };

// `wideRingMasks`: ring moves now and then leave bits above 64K words in the ring's mask, which
// no writer of the block leaves but the steps mask off.
void ExpectCompiledStepsMatchTheDecodedOnes(u64 seed, Steps steps, Code code = Code::kThreaded,
                                            bool wideRingMasks = false) {
  std::mt19937_64 rng(seed);
  Shaper shape{steps};
  u32 machineRuns = 0;
  for (int round = 0; round < 60; ++round) {
    Side ref, fast;
    for (size_t i = 0; i < ref.ram.size(); ++i) ref.ram[i] = fast.ram[i] = u8(rng());
    RandomBlock(rng, ref.dsp, round % 5 == 0, shape);
    std::memcpy(&fast.dsp, &ref.dsp, sound::kDspSavedBytes);
    if (round % 2) {
      ref.MarkPages();
      fast.MarkPages();
    }
    DspProgram program;
    program.UseMachineCode(code == Code::kMachine, true);
    program.Compile(fast.dsp);
    bool zeroRan = false;
    for (int sample = 0; sample < 40; ++sample) {
      // The block as the chip drives it: single steps (each then counted as the chip does),
      // stretches of steps in a row, or a whole pass at once.
      const u32 how = u32(rng() % 3);
      u32 left = 128;
      while (left != 0) {
        const u32 count = how == 2 ? left : std::min<u32>(left, 1 + u32(rng() % (how == 0 ? 4 : 48)));
        // A stretch keeps effect outputs as they stand after some of its four-step points.
        s16 expectedKept[16] = {}, kept[16] = {};
        // Points past the stretch's end are left alone.
        const u32 points = std::min<u32>(count / 4 + 1, 32);
        // Whole passes often watch the same points, as the chip does, across program changes.
        const bool same = how == 2 && rng() % 2;
        const u32 watchFirst = same ? 5 : u32(rng() % 32);
        const u32 watchTimes = (same ? 0x80C00421u : u32(rng())) & u32((u64(1) << points) - 1);
        for (u32 k = 0; k < count; ++k) {
          ReferenceStep(ref.dsp);
          const u32 j = (k + 1) / 4 - 1;
          if ((k + 1) % 4 == 0 && j < 32 && ((watchTimes >> j) & 1))
            expectedKept[(watchFirst + j) & 15] = ref.dsp.effectOut[(watchFirst + j) & 15];
        }
        if (how == 0) {
          for (u32 k = 0; k < count; ++k) {
            Dsp& d = fast.dsp;
            if (d.stepCounter < d.programLength) {
              program.RunStep(d, d.stepCounter);
              zeroRan = program.Empty(d.stepCounter);
            } else if (d.writePending) {
              d.FinishWrite();
            }
            if (++d.stepCounter == 128) {
              d.stepCounter = 0;
              sound::EndDspPass(d, d);
              zeroRan = false;
            }
          }
        } else {
          program.Run(fast.dsp, count, zeroRan, {watchTimes, watchFirst, kept});
          machineRuns += program.RanMachineCode();
          ASSERT_EQ(std::memcmp(kept, expectedKept, sizeof kept), 0) << "round " << round << " sample " << sample;
        }
        left -= count;
        Expect(ref, fast, round, sample);
      }

      // Between samples: the slots' sends, the external input, and now and then a write of a
      // register, a program word (with the length it moves) or a whole block loaded.
      for (u32 k = 0; k < 16; ++k) ref.dsp.inputMix[k | ref.dsp.bank] = fast.dsp.inputMix[k | fast.dsp.bank] = s32(u32(rng()) << 8) >> 8;
      ref.dsp.externalIn[0] = fast.dsp.externalIn[0] = s16(rng());
      ref.dsp.externalIn[1] = fast.dsp.externalIn[1] = s16(rng());
      const u32 what = u32(rng() % 16);
      if (what < 4) {
        const u32 s = u32(rng() % 128);
        const u64 op = rng() % 3 == 0 ? 0 : shape(rng, rng());
        for (Side* side : {&ref, &fast}) {
          side->dsp.program[s] = op;
          side->dsp.UpdateProgramLength(u8(s));
        }
        program.Recompile(fast.dsp, s);
        zeroRan = false;
      } else if (what < 6) {
        const u16 c = u16(rng() & 0x1FFF);
        const u32 n = u32(rng() % 64);
        ref.dsp.coefficients[n] = fast.dsp.coefficients[n] = c;
        program.BlockWritten();
        zeroRan = false;
      } else if (what < 8) {
        const u16 a = u16(rng());
        const u32 n = u32(rng() % 32);
        ref.dsp.addresses[n] = fast.dsp.addresses[n] = a;
        program.BlockWritten();
        zeroRan = false;
      } else if (what == 8) {
        const s32 v = s32(u32(rng()) << 8) >> 8;
        const u32 n = u32(rng() % 128);
        ref.dsp.temp[n] = fast.dsp.temp[n] = v;
        zeroRan = false;
      } else if (what == 9) {
        const s32 v = s32(u32(rng()) << 8) >> 8;
        const u32 n = u32(rng() % 32);
        ref.dsp.memory[n] = fast.dsp.memory[n] = v;
        zeroRan = false;
      } else if (what == 10) {
        RandomBlock(rng, ref.dsp, rng() % 4 == 0, shape);
        std::memcpy(&fast.dsp, &ref.dsp, sound::kDspSavedBytes);
        program.Compile(fast.dsp);
        zeroRan = false;
      } else if (what == 12) {
        // The ring moved or resized by a register write, which tells the program nothing; now and
        // then past the end of sound RAM, so the accesses' bounds come into play.
        const u8 base = u8(rng() % 4 ? rng() % 64 : 64 + rng() % 64), length = u8(rng() % 4);
        for (Side* side : {&ref, &fast}) {
          side->dsp.ringBaseReg = base;
          side->dsp.ringLengthReg = length;
          side->dsp.ringBase = u32(base) * 4096;
          side->dsp.ringMask = (0x2000u << length) - 1;
        }
        if (wideRingMasks && rng() % 2) {
          const u32 above = u32(rng()) << 16;
          ref.dsp.ringMask |= above;
          fast.dsp.ringMask |= above;
        }
        zeroRan = false;
      } else if (what == 11) {
        // A state load of a block saved mid-pass, compiled afresh by a program that knew another.
        std::memcpy(&fast.dsp, &ref.dsp, sound::kDspSavedBytes);
        DspProgram other;
        other.UseMachineCode(code == Code::kMachine, true);
        other.Compile(fast.dsp);
        program = other;
        zeroRan = false;
      }
      Expect(ref, fast, round, sample);
    }
  }
  // Machine code where the host has it: most runs must have gone through it.
  if (code == Code::kMachine && sound::DspNative::kSupported) {
    EXPECT_GT(machineRuns, 1000u);
  }
}

TEST(DspProgram, CompiledStepsMatchTheDecodedOnes) {
  ExpectCompiledStepsMatchTheDecodedOnes(0x5EED0DD5, Steps::kAnyFields);
}

// Word writes along the way move such programs between having such steps and not.
TEST(DspProgram, CompiledPlainStepsMatchTheDecodedOnes) {
  ExpectCompiledStepsMatchTheDecodedOnes(0x9A1B5EED, Steps::kMostlyPlain);
}

TEST(DspProgram, CompiledStepsMaskWideRingMasksAsTheDecodedOnes) {
  ExpectCompiledStepsMatchTheDecodedOnes(0x21D3A5C5, Steps::kMostlyPlain, Code::kThreaded, true);
}

// The program's machine code against the same steps decoded, the same ways.
TEST(DspProgram, MachineCodeMatchesTheDecodedSteps) {
  ExpectCompiledStepsMatchTheDecodedOnes(0x3AC41E5D, Steps::kAnyFields, Code::kMachine);
  ExpectCompiledStepsMatchTheDecodedOnes(0x7E11A5ED, Steps::kMostlyPlain, Code::kMachine);
}

// Temporaries that do not wrap round the ring in most passes, which the machine code takes as
// lying in a row; the ring's offset crosses from passes where they do not to passes where they do.
TEST(DspProgram, MachineCodeNearTemporariesMatchTheDecodedSteps) {
  ExpectCompiledStepsMatchTheDecodedOnes(0x7E3A0FF5, Steps::kNearTemporaries, Code::kMachine);
}

// Steps that take the temporary value the step before wrote, which both ways keep at hand.
TEST(DspProgram, ChainedStepsMatchTheDecodedOnes) {
  ExpectCompiledStepsMatchTheDecodedOnes(0xC4A1ED01, Steps::kChained);
  ExpectCompiledStepsMatchTheDecodedOnes(0xC4A1ED02, Steps::kChained, Code::kMachine);
}

// The shifter at the edges of its saturation, in every shift mode, with its output stored as a
// temporary value, an effect output and a write in both forms (and the fraction, by a step that
// loads it), then taken as the next step's X: the random runs rarely land exactly there. Through
// the machine code and both forms of the threaded code (a program with a step that loads the
// fraction, and one whose steps are all plain, the second taking the first's output from it).
TEST(DspProgram, ShiftsAtTheEdges) {
  const u32 accumulators[] = {0x7FFFFF, 0x800000, 0x7FFFFE, 0x3FFFFF, 0x400000, 0x3FFFFFF, 0x3800000,
                              0x3800001, 0x37FFFFF, 0x3C00000, 0x3BFFFFF, 0x2000000, 0x1FFFFFF, 0};
  struct Way {
    Code code;
    bool fraction;  // the first step loads the fraction, so it runs whole
  };
  const Way ways[] = {{Code::kMachine, true}, {Code::kMachine, false}, {Code::kThreaded, true}, {Code::kThreaded, false}};
  for (const Way& way : ways) {
    for (u32 acc : accumulators) {
      for (u64 shift = 0; shift < 4; ++shift) {
        for (u64 raw = 0; raw < 2; ++raw) {
          Side ref, fast;
          for (Side* side : {&ref, &fast}) {
            Dsp& d = side->dsp;
            d.program[0] = (u64(1) << 55) | (u64(5) << 48) | (u64(1) << 28) | (u64(3) << 24) | (u64(1) << 30) |
                           (way.fraction ? u64(1) << 22 : 0) | (shift << 20) | (raw << 8);
            // The write lands, and the next step multiplies the output by the largest coefficient
            // onto the accumulator, shifted too.
            d.program[1] = (u64(5) << 56) | (u64(1) << 55) | (u64(1) << 45) | (u64(1) << 16) | (u64(1) << 9);
            d.coefficients[1] = 0xFFF;
            d.programLength = 2;
            d.accumulator = acc;
            d.stepCounter = 0;
          }
          DspProgram program;
          program.UseMachineCode(way.code == Code::kMachine, true);
          program.Compile(fast.dsp);
          bool zeroRan = false;
          ReferenceStep(ref.dsp);
          ReferenceStep(ref.dsp);
          program.Run(fast.dsp, 2, zeroRan);
          const auto where = [&] {
            return ::testing::Message() << std::hex << acc << " " << shift << " " << raw << " " << int(way.code) << " "
                                        << way.fraction;
          };
          EXPECT_EQ(std::memcmp(&ref.dsp, &fast.dsp, sound::kDspSavedBytes), 0) << where();
          EXPECT_TRUE(ref.ram == fast.ram) << where();
          if (sound::DspNative::kSupported) {
            EXPECT_EQ(program.RanMachineCode(), way.code == Code::kMachine) << where();
          }
        }
      }
    }
  }
}

// One access of the float form on both sides: step 0 starts it at a table address, step 1 lands it.
struct FloatFormAccess {
  Side ref, fast;
  DspProgram program;
  explicit FloatFormAccess(u64 access) {
    for (Side* side : {&ref, &fast}) {
      Dsp& d = side->dsp;
      d.program[0] = access | (u64(1) << 31) | (u64(3) << 20);  // shift mode 3: the accumulator's 24 bits as they are
      d.program[1] = u64(1) << 55;
      d.programLength = 2;
      d.addresses[0] = kWord;
    }
    program.UseMachineCode(true, true);
    program.Compile(fast.dsp);
  }
  void Run() {
    for (Side* side : {&ref, &fast}) side->dsp.stepCounter = 0;
    ReferenceStep(ref.dsp);
    ReferenceStep(ref.dsp);
    bool zeroRan = false;
    program.Run(fast.dsp, 2, zeroRan);
  }
  static constexpr u32 kWord = 0x1234;
};

// Every word of the 16-bit float form read back, and shifter outputs at and around every power of
// two (and random ones) written out in it, through the machine code's shared routines: the
// random runs reach few of the small exponents.
TEST(DspProgram, MachineCodeFloatFormAtEveryExponent) {
  constexpr u32 kAt = 2 * FloatFormAccess::kWord;
  FloatFormAccess read(u64(1) << 29);
  for (u32 v = 0; v < 0x10000; ++v) {
    for (Side* side : {&read.ref, &read.fast}) {
      side->ram[kAt] = u8(v >> 8);
      side->ram[kAt + 1] = u8(v);
    }
    read.Run();
    ASSERT_EQ(read.fast.dsp.readLatch, sound::DspDecode(u16(v))) << std::hex << v;
    ASSERT_EQ(std::memcmp(&read.ref.dsp, &read.fast.dsp, sound::kDspSavedBytes), 0) << std::hex << v;
  }
  if (sound::DspNative::kSupported) {
    EXPECT_TRUE(read.program.RanMachineCode());
  }
  std::vector<u32> values;
  for (u32 k = 0; k < 24; ++k) {
    for (s32 j = -2; j <= 2; ++j) {
      values.push_back((u32(1) << k) + u32(j));
      values.push_back(u32(-(s32(1) << k)) + u32(j));
    }
  }
  std::mt19937_64 rng(0xF10A7F0F);
  for (u32 i = 0; i < 4096; ++i) values.push_back(u32(rng()) >> (rng() % 24));
  FloatFormAccess write(u64(1) << 30);
  for (u32 v : values) {
    for (Side* side : {&write.ref, &write.fast}) side->dsp.accumulator = v & 0x3FFFFFF;
    write.Run();
    const u16 want = sound::DspEncode(s32(v << 8) >> 8);
    ASSERT_EQ((write.fast.ram[kAt] << 8) | write.fast.ram[kAt + 1], want) << std::hex << v;
    ASSERT_EQ(std::memcmp(&write.ref.dsp, &write.fast.dsp, sound::kDspSavedBytes), 0) << std::hex << v;
    ASSERT_TRUE(write.ref.ram == write.fast.ram) << std::hex << v;
  }
}

// A watched effect output follows the program: the same watch asked again after a step that wrote
// the output stops writing it takes the output as it stood before the run.
TEST(DspProgram, WatchedEffectOutputsFollowProgramChanges) {
  constexpr u64 kEffectOut = (u64(1) << 28) | (u64(1) << 55), kTempWrite = u64(1) << 55;
  for (Code code : {Code::kThreaded, Code::kMachine}) {
    Side side;
    Dsp& d = side.dsp;
    d.program[0] = kEffectOut;
    d.program[1] = kTempWrite;
    d.programLength = 2;
    d.stepCounter = 0;
    DspProgram program;
    program.UseMachineCode(code == Code::kMachine, true);
    program.Compile(d);
    bool zeroRan = false;
    s16 kept[16] = {};
    d.accumulator = 0x12300;
    program.Run(d, 128, zeroRan, {1, 0, kept});
    EXPECT_EQ(kept[0], 0x123);
    d.program[0] = kTempWrite;
    program.Recompile(d, 0);
    d.effectOut[0] = 0x456;
    program.Run(d, 128, zeroRan, {1, 0, kept});
    EXPECT_EQ(kept[0], 0x456);
  }
}

// Watched effect outputs against the outputs the steps leave at each watched point, taken one
// step at a time: random programs, start counters, run lengths and watches, some watching an output
// twice (points 16 slot-times apart), so that the later point's value is the one kept.
TEST(DspProgram, WatchedEffectOutputsMatchThoseAtEachPoint) {
  std::mt19937_64 rng(0x3A7C4ED5);
  Shaper shape{Steps::kMostlyPlain};
  for (Code code : {Code::kThreaded, Code::kMachine}) {
    for (int round = 0; round < 300; ++round) {
      Side ref, fast;
      RandomBlock(rng, ref.dsp, rng() % 2, shape);
      fast.dsp = ref.dsp;
      fast.dsp.ram = fast.ram.data();
      DspProgram program;
      program.UseMachineCode(code == Code::kMachine, true);
      program.Compile(fast.dsp);
      const u32 count = 4 * (1 + u32(rng() % 32));
      const sound::EffectWatch watchNone{};
      s16 kept[16], want[16];
      for (u32 k = 0; k < 16; ++k) kept[k] = want[k] = s16(rng());
      u32 times = u32(rng()) & u32(rng());
      if (round % 3 == 0) times |= times << 16;
      const u32 watchFirst = u32(rng() % 16);
      for (u32 j = 0; 4 * (j + 1) <= count; ++j) {
        for (u32 n = 0; n < 4; ++n) ReferenceStep(ref.dsp);
        if ((times >> j) & 1) want[(watchFirst + j) & 15] = ref.dsp.effectOut[(watchFirst + j) & 15];
      }
      bool zeroRan = false;
      // Twice, the second time through the kept plan.
      const std::vector<u8> ram = fast.ram;
      for (u32 again = 0; again < 2; ++again) {
        fast.ram = ram;
        Dsp d = fast.dsp;
        program.Run(d, count, zeroRan, times ? sound::EffectWatch{times, watchFirst, kept} : watchNone);
        zeroRan = false;
        for (u32 k = 0; k < 16; ++k) ASSERT_EQ(kept[k], want[k]) << "round " << round << " output " << k;
      }
    }
  }
}

// Sound RAM with a page nobody may touch on either side, so that an access the machine code
// makes past either end (which no sanitizer sees) faults.
struct GuardedRam {
  static constexpr size_t kBytes = 512 * 1024, kPage = 4096;
  u8* base = nullptr;
  GuardedRam() {
#if defined(__linux__)
    void* const at = mmap(nullptr, kBytes + 2 * kPage, PROT_NONE, MAP_PRIVATE | MAP_ANONYMOUS, -1, 0);
    if (at == MAP_FAILED) return;
    base = static_cast<u8*>(at);
    if (mprotect(base + kPage, kBytes, PROT_READ | PROT_WRITE) != 0) return;
#endif
  }
  ~GuardedRam() {
#if defined(__linux__)
    if (base) munmap(base, kBytes + 2 * kPage);
#endif
  }
  u8* ram() const { return base ? base + kPage : nullptr; }
};

// Hostile words: every field at its widest (all bits set, rings of every length, table reads and
// writes aimed at the end of sound RAM and past it), run long through the machine code, on sound
// RAM between guard pages (and the threaded code under the address sanitizer).
TEST(DspProgram, MachineCodeKeepsHostileProgramsInBounds) {
  std::mt19937_64 rng(0xB0A710AD);
  GuardedRam guarded;
  ASSERT_NE(guarded.ram(), nullptr);
  for (int round = 0; round < 40; ++round) {
    Side ref, fast;
    std::memset(guarded.ram(), 0, GuardedRam::kBytes);
    fast.dsp.ram = guarded.ram();
    Dsp& d = ref.dsp;
    const u64 pick[] = {~u64(0), ~u64(0) & ~(u64(1) << 31), (u64(1) << 31) | (u64(1) << 30) | (u64(1) << 29) | 0x7C,
                        (u64(63) << 38) | (u64(127) << 56) | (u64(127) << 48) | (u64(1) << 30) | (u64(1) << 31) | 1};
    for (u64& op : d.program) op = rng() % 2 ? pick[rng() % 4] : rng() | pick[rng() % 4];
    for (u16& a : d.addresses) a = rng() % 2 ? 0xFFFF : u16(rng());
    for (u16& c : d.coefficients) c = u16(rng() & 0x1FFF);
    d.addressReg = 0x7FF;
    d.ringBaseReg = u8(rng() % 2 ? 63 : 120 + rng() % 8);  // across sound RAM's end, or far past it
    d.ringLengthReg = u8(rng() % 4);
    d.programLength = 128;
    d.memAddress = 0x7FFFF;
    d.writePending = 1;
    d.Clamp();
    std::memcpy(&fast.dsp, &d, sound::kDspSavedBytes);
    DspProgram program;
    program.UseMachineCode(true, true);
    program.Compile(fast.dsp);
    bool zeroRan = false;
    for (int sample = 0; sample < 8; ++sample) {
      for (u32 k = 0; k < 128; ++k) ReferenceStep(ref.dsp);
      program.Run(fast.dsp, 128, zeroRan);
      ASSERT_EQ(std::memcmp(&ref.dsp, &fast.dsp, sound::kDspSavedBytes), 0) << round << " " << sample;
      ASSERT_EQ(std::memcmp(ref.ram.data(), guarded.ram(), GuardedRam::kBytes), 0) << round << " " << sample;
    }
    if (sound::DspNative::kSupported) {
      EXPECT_TRUE(program.RanMachineCode());
    }
  }
}

// Programs of plain steps on rings at the top of sound RAM: ending at its last word, crossing
// its end, reached past it by table steps, moved across it between runs, and blocks with an
// access in flight past the end or in a form no step leaves. The accesses aim at the words about
// the end (or the ring's top), on sound RAM between guard pages, so one that strays faults.
TEST(DspProgram, PlainStepsAtTheTopOfSoundRamMatchTheDecodedOnes) {
  struct Case {
    u8 baseReg, lengthReg;
    bool table;  // every fourth step aims at a table address
    u8 readPending, writePending, readRaw;
    u32 memAddress;
    const char* what;
  };
  const Case cases[] = {
      {0x3E, 0, false, 0, 0, 0, 0, "an 8K ring ending at the last word"},
      {0x3F, 0, false, 0, 0, 0, 0, "an 8K ring across the end"},
      {0x30, 3, false, 0, 0, 0, 0, "a 64K ring ending at the last word"},
      {0x31, 3, false, 0, 0, 0, 0, "a 64K ring across the end"},
      {0x30, 0, true, 0, 0, 0, 0, "table steps reaching the last word"},
      {0x31, 0, true, 0, 0, 0, 0, "table steps reaching past the end"},
      {0x20, 0, false, 0, 1, 0, 0x40004, "a write in flight past the end"},
      {0x20, 0, false, 1, 0, 0, 0x40004, "a read in flight past the end"},
      {0x20, 0, false, 1, 1, 1, 0x3FFFF, "a raw read and a write in flight at the last word"},
      {0x20, 0, false, 2, 0, 0, 0x100, "a read in flight held as 2"},
      {0x20, 0, false, 0, 1, 1, 0x100, "a raw flag with no read in flight"},
  };
  constexpr u32 kCases = sizeof cases / sizeof cases[0];
  GuardedRam guarded;
  ASSERT_NE(guarded.ram(), nullptr);
  std::mt19937_64 rng(0x70BE11D5);
  const auto place = [](Dsp& d, const Case& c) {
    d.ringBaseReg = c.baseReg;
    d.ringLengthReg = c.lengthReg;
    d.ringBase = u32(c.baseReg) * 4096;
    d.ringMask = (0x2000u << c.lengthReg) - 1;
  };
  for (u32 n = 0; n < kCases; ++n) {
    const Case& c = cases[n];
    // Halfway, the ring moves to the next case's place, which tells the program nothing.
    const Case& moved = cases[(n + 1) % kCases];
    Side ref, fast;
    for (size_t i = 0; i < ref.ram.size(); ++i) ref.ram[i] = guarded.ram()[i] = u8(rng());
    fast.dsp.ram = guarded.ram();
    ref.MarkPages();
    fast.MarkPages();
    Dsp& d = ref.dsp;
    for (u32 s = 0; s < 16; ++s) {
      d.program[s] = (u64(s) << 56) | (u64(1) << 55) | (u64(s + 1) << 48) | (u64(s & 1) << 47) | (u64(1) << 45) |
                     (u64(32 + s) << 38) | (u64(s & 1) << 37) | (u64(s) << 32) | (u64(c.table && s % 4 == 0) << 31) |
                     (u64(s % 6 == 0 || s % 3 == 1) << 30) | (u64(s % 3 == 0) << 29) | (u64(1) << 28) |
                     (u64(s) << 24) | (u64(s & 3) << 20) | (u64(1) << 16) | (u64(s) << 9) | (u64(s % 5 == 0) << 8) |
                     (u64(s) << 2) | (s & 1);
    }
    d.programLength = 16;
    d.stepCounter = 0;
    place(d, c);
    // Aimed about where sound RAM ends within the ring's (or the table's) reach, else at its top.
    const u32 end = 0x40000 - d.ringBase;
    const u32 top = end <= (c.table ? 0xFFFFu : d.ringMask) ? end : 0xFFFF;
    for (u32 k = 0; k < 32; ++k) d.addresses[k] = u16(top + 8 - k);
    for (u16& v : d.coefficients) v = u16(rng() & 0x1FFF);
    for (s32& v : d.temp) v = s32(u32(rng()) << 8) >> 8;
    d.readPending = c.readPending;
    d.writePending = c.writePending;
    d.readRaw = c.readRaw;
    d.writeData = u16(rng());
    d.memAddress = c.memAddress;
    std::memcpy(&fast.dsp, &d, sound::kDspSavedBytes);
    DspProgram program;
    program.UseMachineCode(false);
    program.Compile(fast.dsp);
    bool zeroRan = false;
    for (int sample = 0; sample < 8; ++sample) {
      if (sample == 4) {
        place(ref.dsp, moved);
        place(fast.dsp, moved);
      }
      for (u32 k = 0; k < 16; ++k) ref.dsp.inputMix[k | ref.dsp.bank] = fast.dsp.inputMix[k | fast.dsp.bank] = s32(u32(rng()) << 8) >> 8;
      // The pass in two runs, cut at a different step each time.
      const u32 first = 1 + u32(rng() % 127);
      for (const u32 count : {first, 128 - first}) {
        for (u32 k = 0; k < count; ++k) ReferenceStep(ref.dsp);
        program.Run(fast.dsp, count, zeroRan);
        ASSERT_EQ(std::memcmp(&ref.dsp, &fast.dsp, sound::kDspSavedBytes), 0) << c.what << ", sample " << sample;
        ASSERT_EQ(std::memcmp(ref.ram.data(), guarded.ram(), GuardedRam::kBytes), 0) << c.what << ", sample " << sample;
        ASSERT_TRUE(ref.pages == fast.pages) << c.what << ", sample " << sample;
      }
    }
  }
}

}  // namespace

namespace {

// Which slot-times of a sample run a step that writes an effect output, where the sample's steps
// start anywhere and the program ends anywhere; asked again after program changes.
TEST(DspProgram, EffectSlotTimesFollowTheSteps) {
  std::mt19937_64 rng(0xEFFEC7);
  Side side;
  DspProgram program;
  for (int round = 0; round < 200; ++round) {
    Dsp& d = side.dsp;
    for (u64& op : d.program) op = rng() % 6 ? 0 : (rng() & ~(u64(1) << 28)) | (u64(rng() % 2) << 28);
    if (round % 2) program.Compile(d);
    else for (u32 s = 0; s < 128; ++s) program.Recompile(d, s);
    for (int ask = 0; ask < 8; ++ask) {
      const u32 first = u32(rng() % 128), length = u32(rng() % 129);
      std::array<u32, 16> expected{};
      for (u32 t = 0; t < 32; ++t)
        for (u32 k = 0; k < 4; ++k) {
          const u32 n = (first + 4 * t + k) % 128;
          if (n < length && ((d.program[n] >> 28) & 1)) expected[(d.program[n] >> 24) & 15] |= 1u << t;
        }
      ASSERT_EQ(program.EffectSlotTimes(first, length), expected) << round << " " << first << " " << length;
    }
  }
}

}  // namespace
