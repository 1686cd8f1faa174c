// The sound chip's register space, timers, interrupt lines, DMA and its save-state section.
#include <gtest/gtest.h>

#include <cstddef>
#include <cstring>
#include <random>
#include <vector>

#include "console/sound/chip.h"

namespace {

using namespace nemrecomp;
using sound::Chip;

struct RegisterTest : testing::Test {
  std::vector<u8> ram = std::vector<u8>(512 * 1024);
  Chip chip{ram.data()};
  std::vector<u8> levels;
  std::vector<bool> lines;

  RegisterTest() {
    chip.onM68kLevel = [this](u8 l) { levels.push_back(l); };
    chip.onMainInterrupt = [this](bool on) { lines.push_back(on); };
  }
  void W(u32 offset, u16 value) { chip.Write(offset, value, true); }
  u16 R(u32 offset) { return chip.Read(offset, true); }
  void Sample() {
    for (u32 i = 0; i < 32; ++i) chip.Step(i);
  }
};

TEST_F(RegisterTest, ReadsOfFixedAndUnmappedOffsets) {
  EXPECT_EQ(R(0x404), 0x0900);
  EXPECT_EQ(R(0x406), 0);
  for (u32 a = 0x7C0; a < 0x800; a += 2) EXPECT_EQ(R(a), 0) << std::hex << a;
  EXPECT_EQ(R(0x018), 0);  // slot words 12-15
  W(0x01A, 0x1234);
  EXPECT_EQ(R(0x01A), 0);
}

TEST_F(RegisterTest, SlotWordsReadBackMasked) {
  W(0x020 + 0 * 2, 0xFFFF);
  W(0x020 + 6 * 2, 0xFFFF);
  W(0x020 + 10 * 2, 0xFFFF);
  W(0x020 + 3 * 2, 0xBEEF);
  EXPECT_EQ(R(0x020), 0x0FFF);
  EXPECT_EQ(R(0x02C), 0x0FFF);
  EXPECT_EQ(R(0x034), 0x00FF);
  EXPECT_EQ(R(0x026), 0xBEEF);
  // Byte access: the even address is the high byte.
  EXPECT_EQ(chip.Read(0x026, false), 0xBE);
  EXPECT_EQ(chip.Read(0x027, false), 0xEF);
  chip.Write(0x026, 0x12, false);
  EXPECT_EQ(R(0x026), 0x12EF);
  chip.Write(0x027, 0x34, false);
  EXPECT_EQ(R(0x026), 0x1234);
}

TEST_F(RegisterTest, CoefficientsKeepThirteenBits) {
  W(0x700, 0xFFFF);
  EXPECT_EQ(R(0x700), 0xFFF8);
  EXPECT_EQ(chip.dsp.coefficients[0], 0x1FFF);
  chip.Write(0x703, 0x00, false);  // low byte of coefficient 1: rebuilt from the stored value
  W(0x702, 0x1238);
  chip.Write(0x703, 0x0F, false);
  EXPECT_EQ(R(0x702), 0x1208);
}

TEST_F(RegisterTest, DspWordsAreSplitAcrossTwoOffsets) {
  W(0xC00, 0x00AB);  // temporary 0, bits 0-7
  W(0xC02, 0x8001);  // bits 8-23: the sign comes from bit 15
  EXPECT_EQ(chip.dsp.temp[0], s32(0xFF8001AB));
  EXPECT_EQ(R(0xC00), 0x00AB);
  EXPECT_EQ(R(0xC02), 0x8001);
  W(0xE84, 0x000F);  // input mix register 1 of the bank the program reads
  W(0xE86, 0xFFFF);
  EXPECT_EQ(chip.dsp.inputMix[1 ^ 16], 0xFFFFF);
  EXPECT_EQ(R(0xE86), 0xFFFF);
}

TEST_F(RegisterTest, MonitorWordDescribesTheChosenSlot) {
  chip.slots[5].position = 0xA123;
  chip.slots[5].phase = 2;
  chip.slots[5].envOutput = 0x3E0;
  W(0x408, 5 << 11);
  EXPECT_EQ(R(0x408), (0xA << 7) | (2 << 5) | 0x1F);
}

TEST_F(RegisterTest, CpuRequestReachesOnlyTheSideThatWroteIt) {
  W(0x41E, 0x0020);
  W(0x42A, 0x0020);
  W(0x420, 0x0020);
  EXPECT_EQ(chip.soundPending, 0x0020);
  EXPECT_EQ(chip.mainPending, 0);
  W(0x422, 0x0020);
  W(0x42C, 0x0020);
  EXPECT_EQ(chip.soundPending, 0);
  EXPECT_EQ(chip.mainPending, 0x0020);
  ASSERT_FALSE(lines.empty());
  EXPECT_TRUE(lines.back());
  W(0x42E, 0x0020);
  EXPECT_FALSE(lines.back());
}

TEST_F(RegisterTest, TimerFiresWhenItsCounterReaches255) {
  W(0x418, 0x00FF);  // timer A: prescale 0, reload 255: fires at the tick that loads it
  W(0x41A, 0x02FE);  // timer B: a tick every 4 samples, reload 254
  Sample();
  EXPECT_EQ(chip.soundPending & 0x40, 0x40);
  EXPECT_EQ(chip.soundPending & 0x80, 0);
  W(0x422, 0x0040);
  for (u32 k = 1; k < 256; ++k) Sample();
  EXPECT_EQ(chip.soundPending & 0x40, 0);  // then every 256 ticks
  Sample();
  EXPECT_EQ(chip.soundPending & 0x40, 0x40);
  // Timer B loaded 254 at sample 4 and reached 255 at sample 8.
  W(0x422, 0x0080);
  chip.Reset();
  W(0x41A, 0x02FE);
  for (u32 k = 0; k < 7; ++k) Sample();
  EXPECT_EQ(chip.soundPending & 0x80, 0);
  Sample();
  EXPECT_EQ(chip.soundPending & 0x80, 0x80);
}

TEST_F(RegisterTest, SampleSourceRaisesEveryOutputSampleAndSetsTheLevel) {
  W(0x41E, 0x0400);  // enable the sample source
  W(0x424, 0x0080);  // bit 7 of b feeds level bit 0
  W(0x426, 0x0080);  // and level bit 1
  levels.clear();
  Sample();
  ASSERT_EQ(levels.size(), 1u);
  EXPECT_EQ(levels.back(), 3);
  EXPECT_EQ(chip.currentLevel, 3);
}

// Sources 7 to 10 fold into bit 7 of the priority word, so one set of level bits serves them all.
TEST_F(RegisterTest, HighSourcesShareBitSeven) {
  W(0x41E, 0x07FF);
  W(0x424, 0x0080);
  W(0x428, 0x0020);
  chip.soundPending = (1 << 8) | (1 << 10);
  chip.UpdateM68KInterrupts();
  EXPECT_EQ(chip.currentLevel, 1);
  chip.soundPending = 1 << 5;  // the CPU request alone: level bit 2 only, then nothing below it
  chip.UpdateM68KInterrupts();
  EXPECT_EQ(chip.currentLevel, 4);
  chip.soundPending = (1 << 5) | (1 << 7);
  chip.UpdateM68KInterrupts();
  EXPECT_EQ(chip.currentLevel, 4);
}

TEST_F(RegisterTest, DmaFromRegistersToMemory) {
  W(0x782, 0xA55A);  // address memory word 1
  W(0x412, 0x1000);  // memory address 0x21000
  W(0x414, 0x2782);  // register address 0x782, memory bits 16-19 = 2
  W(0x42A, 0x0010);
  lines.clear();
  levels.clear();
  W(0x416, 0x3004);  // start, to memory, 4 bytes
  EXPECT_EQ(ram[0x21000], 0xA5);
  EXPECT_EQ(ram[0x21001], 0x5A);
  EXPECT_EQ(ram[0x21003], 0x00);
  EXPECT_EQ(chip.dmaStart, 0);
  EXPECT_EQ(chip.dmaMemAddress, 0x21004u);
  EXPECT_EQ(chip.dmaRegAddress, 0x786);
  EXPECT_EQ(chip.mainPending & 0x10, 0x10);
  EXPECT_EQ(chip.soundPending & 0x10, 0x10);
  EXPECT_EQ(levels.size(), 1u);
  ASSERT_FALSE(lines.empty());
  EXPECT_TRUE(lines.front());
}

// Length 0 moves the whole 64 KB; from zeroed memory it writes zero to every register, its own
// length register included, and still ends after one pass with a single end interrupt.
TEST_F(RegisterTest, LengthZeroDmaMoves64KAndRaisesOnce) {
  W(0x416, 0x1000);
  EXPECT_EQ(chip.dmaStart, 0);
  EXPECT_EQ(chip.dmaMemAddress, 0x10000u);
  EXPECT_EQ(chip.soundPending & 0x10, 0x10);

  chip.Reset();
  for (u32 a = 0x20000; a < 0x30000; ++a) ram[a] = 0xEE;
  W(0x414, 0x2000);
  W(0x416, 0x3000);  // registers to memory, 64 KB
  EXPECT_EQ(ram[0x20000 + 0x404], 0x09);  // the register image, sixteen times
  EXPECT_EQ(ram[0x2F000 + 0x404], 0x09);
  EXPECT_EQ(ram[0x2F000 + 0x406], 0x00);
  EXPECT_EQ(ram[0x30000], 0x00);
}

// A transfer into the registers that passes over the DMA control word carries the start bit
// there; it must not begin a second transfer inside the first, nor change the one running.
TEST_F(RegisterTest, DmaOverItsOwnStartRegisterStartsNoNestedTransfer) {
  // Words for 0x400-0x416: all zero but the control word, which asks for a 16-byte transfer.
  ram[0x1000 + 0x16] = 0x10;
  ram[0x1000 + 0x17] = 0x10;
  W(0x412, 0x1000);
  W(0x414, 0x0400);
  levels.clear();
  W(0x416, 0x1018);  // memory to registers, 24 bytes
  EXPECT_EQ(levels.size(), 1u);
  EXPECT_EQ(chip.dmaStart, 0);
  EXPECT_EQ(chip.dmaLength, 0);
  EXPECT_EQ(chip.dmaMemAddress, 0x1018u);
  EXPECT_EQ(chip.dmaRegAddress, 0x418);

  // The same with zero fill over the whole space would otherwise rewrite its length to 0 on every
  // pass and never end.
  levels.clear();
  W(0x416, 0x5000);
  EXPECT_EQ(chip.dmaStart, 0);
  EXPECT_GE(levels.size(), 1u);
  EXPECT_EQ(chip.soundPending & 0x10, 0x10);
}

TEST_F(RegisterTest, ResetKeepsEnvelopeOutputAndCallbacks) {
  chip.slots[3].envOutput = 777;
  W(0x400, 0x030F);
  W(0x41E, 0x0400);
  chip.Reset();
  EXPECT_EQ(chip.slots[3].envOutput, 777);
  EXPECT_EQ(chip.masterVolume, 0u);
  EXPECT_EQ(chip.soundEnable, 0);
  EXPECT_EQ(chip.dsp.stepCounter, 104);
  EXPECT_EQ(chip.noise, 1u);
  levels.clear();
  W(0x41E, 0);
  EXPECT_EQ(levels.size(), 1u);
}

// ---- Save state -------------------------------------------------------------------------------------

constexpr size_t kSlots = 4;
constexpr size_t kDsp = kSlots + 32 * 144;
constexpr size_t kCommon = kDsp + 2088;  // the sound stack
constexpr size_t kStackPointer = kCommon + 128;
constexpr size_t kMasterVolume = kStackPointer + 4 + 2;
constexpr size_t kMonitorSlot = kMasterVolume + 4 + 2;
constexpr size_t kTimers = kMonitorSlot + 1;

struct StateTest : RegisterTest {
  // A chip in the middle of playing, with the effects program running.
  void Play() {
    for (u32 k = 0; k < 0x4000; ++k) ram[k] = u8(k * 37);
    W(0x400, 0x000F);
    for (u32 n = 0; n < 4; ++n) {
      W(n * 32 + 0x06, 0x0800);
      W(n * 32 + 0x08, 0x001F);
      W(n * 32 + 0x0A, 0x3C1F);
      W(n * 32 + 0x10, u16(0x0100 * n));
      W(n * 32 + 0x12, 0x2445);
      W(n * 32 + 0x14, u16((n << 3) | 6));
      W(n * 32 + 0x16, 0xE0A0);
      W(n * 32 + 0x00, u16(0x0830 | (n == 3 ? 0x1000 : 0)));
    }
    W(0x800, 0x0001);
    W(0x804, 0x6000);  // a memory read and a write
    W(0x418, 0x0310);
    for (u32 k = 0; k < 100; ++k) Sample();
  }
  std::vector<u8> Save(Chip& c) {
    Archive ar = Archive::Writer();
    c.Serialize(ar);
    return ar.data;
  }
};

TEST_F(StateTest, SectionRoundTripsAndPlaysOnAlike) {
  Play();
  const std::vector<u8> bytes = Save(chip);
  ASSERT_EQ(bytes.size(), 42253u);
  EXPECT_EQ(bytes[0], 'C');  // the tag's characters stand reversed
  EXPECT_EQ(bytes[3], 'S');

  std::vector<u8> ram2 = ram;
  Chip other(ram2.data());
  Archive in = Archive::Reader(bytes);
  other.Serialize(in);
  ASSERT_TRUE(in.Ok());
  EXPECT_EQ(in.Remaining(), 0u);
  EXPECT_EQ(other.dsp.ram, ram2.data());
  EXPECT_EQ(Save(other), bytes);
  for (u32 k = 0; k < 50; ++k) {
    Sample();
    for (u32 i = 0; i < 32; ++i) other.Step(i);
  }
  EXPECT_EQ(Save(other), Save(chip));
  EXPECT_EQ(ram2, ram);
}

TEST_F(StateTest, ShortOrMistaggedSectionClearsOk) {
  Play();
  std::vector<u8> bytes = Save(chip);
  bytes.resize(bytes.size() - 1);
  Chip other(ram.data());
  Archive shortly = Archive::Reader(bytes);
  other.Serialize(shortly);
  EXPECT_FALSE(shortly.Ok());

  bytes = Save(chip);
  bytes[0] ^= 1;
  Archive mistagged = Archive::Reader(bytes);
  other.Serialize(mistagged);
  EXPECT_FALSE(mistagged.Ok());
}

// Indices and shift counts come from the file: each out-of-range one is refused and brought back
// into range, so the chip can still run without reading outside its arrays.
TEST_F(StateTest, OutOfRangeIndicesAndShiftsAreRefused) {
  struct Case {
    const char* what;
    size_t offset;
    u8 value;
  };
  const Case cases[] = {
      {"slot number", kSlots + 144 * 2 + offsetof(sound::Slot, number), 7},
      {"octave", kSlots + 144 * 3 + offsetof(sound::Slot, octave), 9},
      {"input select", kSlots + 144 * 4 + offsetof(sound::Slot, inputSelect), 16},
      {"input mix level", kSlots + offsetof(sound::Slot, inputMixLevel), 8},
      {"modulation level", kSlots + offsetof(sound::Slot, modLevel), 17},
      {"lfo frequency", kSlots + offsetof(sound::Slot, lfoFrequency), 40},
      {"lfo depth", kSlots + offsetof(sound::Slot, pmDepth), 9},
      {"envelope phase", kSlots + offsetof(sound::Slot, phase), 4},
      {"total attenuation", kSlots + offsetof(sound::Slot, totalAttenuation) + 1, 0x10},
      {"direct level", kSlots + offsetof(sound::Slot, directLevel), 8},
      {"dsp bank", kDsp + offsetof(sound::Dsp, bank), 8},
      {"dsp step", kDsp + offsetof(sound::Dsp, stepCounter), 128},
      {"dsp program length", kDsp + offsetof(sound::Dsp, programLength), 200},
      {"ring length", kDsp + offsetof(sound::Dsp, ringLengthReg), 4},
      {"ring mask", kDsp + offsetof(sound::Dsp, ringMask) + 3, 1},
      {"stack pointer", kStackPointer, 64},
      {"master volume", kMasterVolume, 16},
      {"monitor slot", kMonitorSlot, 32},
      {"timer prescale", kTimers, 8},
  };
  Play();
  const std::vector<u8> good = Save(chip);
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    std::vector<u8> bytes = good;
    bytes[c.offset] = c.value;
    std::vector<u8> ram2 = ram;
    Chip other(ram2.data());
    Archive in = Archive::Reader(bytes);
    other.Serialize(in);
    EXPECT_FALSE(in.Ok());
    for (u32 n = 0; n < 32; ++n) EXPECT_TRUE(other.slots[n].Valid(n));
    EXPECT_TRUE(other.dsp.Valid());
    EXPECT_LT(other.stackPointer, 64u);
    EXPECT_LT(other.masterVolume, 16u);
    EXPECT_LT(other.monitorSlot, 32);
    for (u32 k = 0; k < 4; ++k)
      for (u32 i = 0; i < 32; ++i) other.Step(i);
    (void)other.Read(0x408, true);
  }
}

// The timers count only when something falls due; held here to the three counters stepped every
// sample, over random prescales and reloads written whole or a byte at a time, states saved and
// loaded back, and a sample counter about to wrap.
TEST_F(StateTest, TimersMatchCountersSteppedEverySample) {
  constexpr size_t kSampleCounter = kTimers + 3 * 24 + 8 + 4 + 3 + 4 + 2 + 2;
  struct Model {
    u8 prescale = 0, reload = 0, counter = 0;
    bool pending = false;
  };
  for (u64 seed = 1; seed <= 6; ++seed) {
    SCOPED_TRACE(seed);
    std::mt19937_64 rng(seed);
    Chip c(ram.data());
    Model m[3];
    u64 n = 0;
    if (seed % 2 == 0) {
      // Start a few hundred samples short of the counter's wrap.
      n = ~u64(0) - rng() % 600;
      std::vector<u8> bytes = Save(c);
      std::memcpy(&bytes[kSampleCounter], &n, 8);
      Archive in = Archive::Reader(bytes);
      c.Serialize(in);
      ASSERT_TRUE(in.Ok());
    }
    for (u32 step = 0; step < 6000; ++step) {
      if (rng() % 40 == 0) {
        const u32 k = u32(rng() % 3);
        const u16 v = u16(rng() & (rng() % 2 ? 0x07FF : 0x01FF));
        const u32 how = u32(rng() % 3);  // the word, its low byte, its high byte
        if (how == 0) c.Write(0x418 + 2 * k, v, true);
        else if (how == 1) c.Write(0x418 + 2 * k + 1, v & 0xFF, false);
        else c.Write(0x418 + 2 * k, u16(v >> 8), false);
        if (how != 2) m[k].reload = u8(v), m[k].pending = true;
        if (how != 1) m[k].prescale = u8((v >> 8) & 7);
      }
      if (rng() % 300 == 0) {
        const std::vector<u8> bytes = Save(c);
        for (u32 k = 0; k < 3; ++k) {
          ASSERT_EQ(bytes[kTimers + 24 * k + 2], m[k].counter) << "timer " << k << " at " << step;
          ASSERT_EQ(bytes[kTimers + 24 * k + 16], m[k].pending) << "timer " << k << " at " << step;
        }
        Archive in = Archive::Reader(bytes);
        c.Serialize(in);
        ASSERT_TRUE(in.Ok());
      }
      c.Sample();
      ++n;
      u16 raised = 0;
      for (u32 k = 0; k < 3; ++k) {
        if (n & ((u64(1) << m[k].prescale) - 1)) continue;
        m[k].counter = m[k].pending ? m[k].reload : u8(m[k].counter + 1);
        m[k].pending = false;
        if (m[k].counter == 255) raised |= u16(0x40 << k);
      }
      ASSERT_EQ(c.soundPending & 0x1C0, raised) << "sample " << step;
      c.Write(0x422, 0x01C0, true);
    }
  }
}

}  // namespace
