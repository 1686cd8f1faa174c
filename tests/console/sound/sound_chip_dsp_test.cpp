// The sound chip's effects program: its step timing, memory access, shifter, float form, ring
// and program length.
#include <gtest/gtest.h>

#include <vector>

#include "console/sound/chip.h"

namespace {

using namespace nemrecomp;
using sound::Chip;
using sound::DspDecode;
using sound::DspEncode;

// Instruction fields by bit number.
constexpr u64 kInc = 1ull << 0, kRaw = 1ull << 8, kTempWrite = 1ull << 55, kMemRegWrite = 1ull << 37;
constexpr u64 kRead = 1ull << 29, kWrite = 1ull << 30, kTable = 1ull << 31, kEffectWrite = 1ull << 28;
constexpr u64 Shift(u64 mode) { return mode << 20; }
constexpr u64 MemReg(u64 n) { return n << 32; }
constexpr u64 Input(u64 s) { return s << 38; }
constexpr u64 EffectOut(u64 n) { return n << 24; }
constexpr u64 XInput = 1ull << 47;
constexpr u64 YCoef = 1ull << 45;
constexpr u64 Coef(u64 n) { return n << 9; }
constexpr u64 BZero = 1ull << 17;

struct DspTest : testing::Test {
  std::vector<u8> ram = std::vector<u8>(512 * 1024);
  Chip chip{ram.data()};

  void W(u32 offset, u16 value) { chip.Write(offset, value, true); }
  void Program(u32 step, u64 op) {
    for (u32 j = 0; j < 4; ++j) W(0x800 + step * 8 + j * 2, u16(op >> (48 - 16 * j)));
  }
  // Puts a program straight into place and starts a pass at step 0.
  void Load(std::initializer_list<u64> ops) {
    u32 s = 0;
    for (u64 op : ops) chip.dsp.program[s++] = op;
    chip.dsp.programLength = u8(s);
    chip.dsp.stepCounter = 0;
  }
  void Sample() {
    for (u32 i = 0; i < 32; ++i) chip.Step(i);
  }
};

TEST_F(DspTest, FloatForm) {
  struct Case {
    s32 value;
    u16 word;
    s32 back;
  };
  const Case cases[] = {
      {0, 0x6000, 0},
      {-1, 0xE7FF, 0xFFFFFF},
      {0x7FFFFF, 0x07FF, 0x7FF800},
      {0x000100, 0x6100, 0x000100},
      {0x100000, 0x1000, 0x100000},
      {-0x800000, 0x8000, 0x800000},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.value);
    EXPECT_EQ(DspEncode(c.value), c.word);
    EXPECT_EQ(DspDecode(c.word), c.back);
  }
  // Every word read back as the form says: the mantissa with its hidden bit below exponent 12,
  // negated by the sign as the processor does (flipping the two bits above it), shifted down.
  for (u32 v = 0; v < 0x10000; ++v) {
    const u32 e = (v >> 11) & 15;
    u32 m = (v << 19) & 0x3FF80000u;
    if (e < 12) m += 0x40000000u;
    if (v & 0x8000) m ^= 0xC0000000u;
    ASSERT_EQ(DspDecode(u16(v)), (s32(m) >> ((e < 11 ? e : 11) + 8)) & 0xFFFFFF) << std::hex << v;
  }
  // Every 24-bit value written: the exponent counts the leading bits after the sign that equal
  // it, up to 12, and the mantissa keeps the 11 bits below them (below the top 12, the low ones).
  for (u32 v = 0; v < 0x1000000; ++v) {
    const s32 x = s32(v << 8) >> 8;
    u32 z = 0;
    while (z < 12 && ((u32(x) >> (22 - z)) & 1) == ((u32(x) >> 23) & 1)) ++z;
    const u32 shift = z == 12 ? 8 : 19 - z;
    const u16 want = u16((z << 11) | (u32(s32(u32(x) << 8) >> shift) & 0x87FF));
    ASSERT_EQ(DspEncode(x), want) << std::hex << v;
  }
}

// Shift modes 0 and 1 saturate the 26-bit accumulator to 24 bits; 2 and 3 wrap.
TEST_F(DspTest, ShifterSaturatesOrWraps) {
  struct Case {
    u64 mode;
    u32 accumulator;
    s32 shifted;
  };
  const Case cases[] = {
      {0, 0x1FFFFFF, 0x7FFFFF},  // positive as 26 bits: saturates
      {0, 0x3FFFFFF, -1},
      {0, 0x0800000, 0x7FFFFF},
      {0, 0x2000000, -0x800000},
      {1, 0x0400000, 0x7FFFFF},
      {2, 0x0400000, -0x800000},
      {3, 0x0800000, -0x800000},
      {3, 0x0123456, 0x123456},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.accumulator);
    chip.Reset();
    Load({kTempWrite | Shift(c.mode) | BZero});
    chip.dsp.accumulator = c.accumulator;
    chip.Step(0);
    EXPECT_EQ(chip.dsp.temp[0], c.shifted);
  }
}

// Step s issues a read; it lands in the read latch during step s + 1, after that step's memory
// register write, so only a write in step s + 2 or later sees it.
TEST_F(DspTest, MemoryReadLandsOneStepLater) {
  ram[0x200] = 0x12;
  ram[0x201] = 0x34;
  W(0x780, 0x0100);  // address memory 0: word 0x100
  Load({kRead | kRaw | kTable, MemReg(0) | kMemRegWrite, MemReg(1) | kMemRegWrite});
  chip.Step(0);
  EXPECT_EQ(chip.dsp.memory[0], 0);
  EXPECT_EQ(chip.dsp.memory[1], 0x123400);
}

TEST_F(DspTest, FloatWriteAndReadThroughTheRing) {
  W(0x402, 0x0001);  // ring base 1: 4096 words in
  W(0x780, 0x0010);
  chip.dsp.accumulator = 0x000100;
  Load({kWrite | Shift(0) | BZero, 0});
  chip.Step(0);
  EXPECT_EQ(ram[2 * (4096 + 0x10)], 0x61);
  EXPECT_EQ(ram[2 * (4096 + 0x10) + 1], 0x00);
  Load({kRead, 0, MemReg(2) | kMemRegWrite});
  chip.Step(0);
  EXPECT_EQ(chip.dsp.memory[2], 0x100);
}

// A write started before the program was cut short still lands, even with nothing running.
TEST_F(DspTest, PendingWriteLandsWithProgramLengthZero) {
  chip.dsp.programLength = 0;
  chip.dsp.writePending = 1;
  chip.dsp.writeData = 0xBEEF;
  chip.dsp.memAddress = 0x3000;
  chip.Step(0);
  EXPECT_EQ(ram[0x6000], 0xBE);
  EXPECT_EQ(ram[0x6001], 0xEF);
  EXPECT_EQ(chip.dsp.writePending, 0);
}

TEST_F(DspTest, AddressesPastSoundRamReadZeroAndWriteNothing) {
  W(0x402, 0x0040);  // ring base 64: word 0x40000, byte 0x80000
  ram[0] = 0x77;
  chip.dsp.accumulator = 0x7FFF;
  chip.dsp.memory[3] = 0x5555;
  Load({kWrite | kRaw | kTable | BZero, kRead | kRaw | kTable, 0, MemReg(3) | kMemRegWrite});
  chip.Step(0);
  EXPECT_EQ(chip.dsp.memory[3], 0);
  EXPECT_EQ(ram[0], 0x77);
  std::vector<u8> zero(512 * 1024);
  zero[0] = 0x77;
  EXPECT_EQ(ram, zero);
}

// The address: address memory word, plus the increment bit, plus the address register as a 12-bit
// signed number; through the ring unless the table bit is set.
TEST_F(DspTest, AddressArithmetic) {
  constexpr u64 kAddReg = 1ull << 1;
  struct Case {
    u64 op;
    u16 addressReg;
    u16 ringOffset;
    u32 memAddress;
  };
  const Case cases[] = {
      {kTable, 0, 0, 0x1010},
      {kTable | kInc, 0, 0, 0x1011},
      {kTable | kAddReg, 0xFFF, 0, 0x100F},
      {kTable | kInc | kAddReg, 0x7FF, 0, 0x1810},
      {kTable, 0, 5, 0x1010},  // tables ignore the ring
      {0, 0, 5, 0x1015},
      {0, 0, 0xFFF0, 0x1000 + ((0x10 + 0xFFF0) & 0x1FFF)},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.op);
    chip.Reset();
    W(0x402, 0x0001);  // ring base 4,096 words
    W(0x780, 0x0010);
    Load({c.op});
    chip.dsp.addressReg = c.addressReg;
    chip.dsp.ringOffset = c.ringOffset;
    chip.Step(0);
    EXPECT_EQ(chip.dsp.memAddress, c.memAddress);
  }
}

TEST_F(DspTest, MultiplyAccumulate) {
  // Input 1 << 12 times coefficient 0x1800 (13-bit: -2048): (4096 x -2048) >> 12.
  chip.dsp.memory[4] = 1 << 12;
  W(0x702, 0x1800 << 3);
  Load({Input(4) | XInput | YCoef | Coef(1) | BZero, kTempWrite});
  chip.Step(0);
  EXPECT_EQ(chip.dsp.temp[0], -2048);
}

// The slots write one bank of the input mix while the program reads the other; the bank flips,
// the ring offset steps back and the clear mask is renewed at the end of every pass.
TEST_F(DspTest, PassesFlipTheBankAndMoveTheRing) {
  EXPECT_EQ(chip.dsp.ringOffset, 0);
  // Slots 2 and 3, idle with their envelopes open, send their sign masks at level 7 to input 5.
  for (u32 n : {2, 3}) {
    W(n * 32 + 0x00, 0x0200);  // sign mask 0x7FFF
    W(n * 32 + 0x14, (5 << 3) | 7);
    chip.slots[n].envLevel = 0;
  }
  // The first pass ends at step 5; the slots then send into the new bank, which the program
  // and the registers do not see until the next pass.
  Sample();
  EXPECT_EQ(chip.dsp.ringOffset, 0xFFFF);
  EXPECT_EQ(chip.dsp.bank, 16);
  EXPECT_EQ(chip.dsp.inputMix[21], 2 * (0x7FFF << 4));
  EXPECT_EQ(chip.Read(0xE80 + 5 * 4 + 2, true), 0);
  Sample();
  EXPECT_EQ(chip.dsp.ringOffset, 0xFFFE);
  EXPECT_EQ(chip.dsp.bank, 0);
  EXPECT_EQ(chip.Read(0xE80 + 5 * 4 + 2, true), 0xFFFE);
  EXPECT_EQ(chip.dsp.inputMix[5], 2 * (0x7FFF << 4));
}

// DSP steps 4o to 4o + 3 run in the slot step whose output slot is o, so slot o mixes an effect
// output its own steps wrote in the same sample.
TEST_F(DspTest, EffectOutputOfStepsOfSlotZeroReachesSlotZeroAtOnce) {
  W(0x400, 0x000F);
  W(0x016, 0x00F0);  // slot 0: effect level 7, pan 0x10
  chip.dsp.accumulator = 0x100000;  // bits 8-23 of the shifted value: 0x1000
  std::vector<s16> out;
  chip.onSample = [&](s16 l, s16) { out.push_back(l); };
  Load({kEffectWrite | EffectOut(0) | Shift(0)});
  chip.dsp.stepCounter = 104;  // where a pass stands at step 0
  Sample();
  EXPECT_EQ(chip.dsp.effectOut[0], 0x1000);
  Sample();
  EXPECT_EQ(out.back(), 0x1000);
}

TEST_F(DspTest, ProgramLengthGrowsWithEveryWrite) {
  struct Case {
    u32 nonzeroSteps;
    u32 length;
  };
  for (const Case c : {Case{10, 14}, Case{41, 45}}) {
    chip.Reset();
    for (u32 s = 0; s < 128; ++s) Program(s, s < c.nonzeroSteps ? 0x0001000100010001ull : 0);
    EXPECT_EQ(chip.dsp.programLength, c.length);
  }
  chip.Reset();
  Program(0, 1);  // three zero words, then the nonzero one
  EXPECT_EQ(chip.dsp.programLength, 2);
  EXPECT_EQ(chip.Read(0x806, true), 1);
}

}  // namespace
