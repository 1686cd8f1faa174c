// The sound chip's slots and output stage: key events, loops, the envelope and the mix, checked
// sample by sample against values worked out from the chip's formulas.
#include "console/sound/chip.h"

#include <gtest/gtest.h>

#include <utility>
#include <vector>

namespace {

using namespace nemrecomp;
using sound::Chip;

struct ChipTest : testing::Test {
  std::vector<u8> ram = std::vector<u8>(512 * 1024);
  Chip chip{ram.data()};
  std::vector<std::pair<s16, s16>> out;

  ChipTest() {
    chip.onSample = [this](s16 l, s16 r) { out.emplace_back(l, r); };
  }
  void W(u32 offset, u16 value) { chip.Write(offset, value, true); }
  void Slot(u32 n, u32 word, u16 value) { W(n * 32 + word * 2, value); }
  void Sample() {
    for (u32 i = 0; i < 32; ++i) chip.Step(i);
  }
  void Put16(u32 address, s16 v) {
    ram[address] = u8(u16(v) >> 8);
    ram[address + 1] = u8(v);
  }
  // Slot 0 plays the 16-bit samples 100, 200, ..., 800 at 0x1000, one sample per output sample,
  // unattenuated and centred, with the given loop and envelope words.
  void PlayRamp(u16 loopMode, u16 envelope4, u16 envelope5) {
    for (u32 k = 0; k < 8; ++k) Put16(0x1000 + 2 * k, s16(100 * (k + 1)));
    W(0x400, 0x000F);          // full master volume
    Slot(0, 1, 0x1000);        // start address
    Slot(0, 2, 2);             // loop start
    Slot(0, 3, 5);             // loop end
    Slot(0, 4, envelope4);
    Slot(0, 5, envelope5);
    Slot(0, 6, 0x0100);        // direct: no attenuation
    Slot(0, 8, 0x0000);        // octave 0, frequency 0x400: one sample a sample
    Slot(0, 11, 0xE000);       // direct level 7, pan centre
    Slot(0, 0, u16(0x1800 | (loopMode << 5)));  // key on, execute
  }
};

// Key-on, a forward loop and every envelope stage, sample by sample. Attack rate 31 with no key
// rate scaling gives table entry 62: a step of 8 on every even sample count, so the attack takes
// L - ceil(8(L + 1)/16) on every other sample from 640; first decay rate 31 adds 8 on the same
// samples until L >> 5 reaches the decay level 1; the second decay rate 0 then holds the level.
TEST_F(ChipTest, KeyOnLoopAndEnvelopeStagesByHand) {
  PlayRamp(1, 0x07DF, 0x3C3F);  // attack 31, first decay 31, second decay 0; release 31, decay level 1, no scaling

  const u16 level[] = {640, 319, 319, 159, 159, 79, 79, 39, 39, 19, 19, 9,  9,  4,
                       4,   1,   1,   0,   0,   8,  8,  16, 16, 24, 24, 32, 32, 32};
  const u8 phase[] = {0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0,
                      0, 0, 0, 0, 1, 1, 1, 1, 1, 1, 1, 1, 2, 2};
  // Positions 0 to 4, then the loop 2, 3, 4 (loop start 2, loop end 5).
  auto sampleAt = [](u32 k) { return s16(k < 2 ? 100 * (k + 1) : 300 + 100 * ((k - 2) % 3)); };

  for (u32 k = 0; k < 28; ++k) {
    Sample();
    SCOPED_TRACE(k);
    EXPECT_EQ(chip.slots[0].envLevel, level[k]);
    EXPECT_EQ(chip.slots[0].phase, phase[k]);
    EXPECT_EQ(chip.slots[0].output, sampleAt(k));
    // A slot's output is mixed after the pair of its own sample is finished: one sample late.
    const s16 expected = k == 0 ? 0 : sampleAt(k - 1);
    ASSERT_EQ(out.size(), k + 1);
    EXPECT_EQ(out[k], std::make_pair(expected, expected));
  }
  for (u32 k = 28; k < 30; ++k) Sample();
  EXPECT_EQ(chip.slots[0].envLevel, 32);

  // Key off before sample 30: release rate 31 adds 8 on even counts, from 32 to 960 after sample
  // 261; the output reaches 960 a sample later and the slot stops at the envelope stage after.
  Slot(0, 0, 0x1020);
  for (u32 k = 30; k <= 262; ++k) Sample();
  EXPECT_EQ(chip.slots[0].phase, 3);
  EXPECT_EQ(chip.slots[0].envOutput, 960);
  EXPECT_EQ(chip.slots[0].active, 1);
  EXPECT_EQ(out.back().first, sampleAt(261));
  Sample();
  EXPECT_EQ(chip.slots[0].active, 0);
  EXPECT_EQ(chip.slots[0].output, 0);
}

// Loop modes on the same ramp. Playing backwards the interpolation weight of a whole-sample phase
// is 63/64 toward the following sample, so sample s plays as s + 98.
TEST_F(ChipTest, LoopModes) {
  struct Case {
    u16 mode;
    std::vector<s16> outputs;
  };
  const Case cases[] = {
      {0, {100, 200, 300, 400, 500, 0, 0, 0}},
      {1, {100, 200, 300, 400, 500, 300, 400, 500, 300}},
      {2, {100, 200, 598, 498, 398, 598, 498, 398, 598}},
      {3, {100, 200, 300, 400, 500, 598, 498, 398, 300, 400, 500, 598}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.mode);
    chip.Reset();
    PlayRamp(c.mode, 0x001F, 0x3C00);
    for (size_t k = 0; k < c.outputs.size(); ++k) {
      Sample();
      EXPECT_EQ(chip.slots[0].output, c.outputs[k]) << "sample " << k;
    }
  }
}

TEST_F(ChipTest, KeyOnExecuteActsAtNextStepZeroOnEverySlot) {
  for (u32 n : {1, 2}) {
    Slot(n, 3, 0x1000);  // a long forward loop
    Slot(n, 0, 0x0820);  // key-on bit, no execute yet
  }
  Sample();
  EXPECT_EQ(chip.slots[1].active, 0);

  Slot(0, 0, 0x1000);  // execute from a slot whose own key-on bit is 0
  EXPECT_EQ(chip.keyOnRequest, 1);
  chip.Step(0);
  EXPECT_EQ(chip.keyOnRequest, 0);
  EXPECT_EQ(chip.slots[1].active, 0);  // its pitch stage is step 1
  for (u32 i = 1; i < 32; ++i) chip.Step(i);
  EXPECT_EQ(chip.slots[0].active, 0);
  EXPECT_EQ(chip.slots[1].active, 1);
  EXPECT_EQ(chip.slots[1].phase, 0);

  // A playing slot whose key-on bit stays set is not restarted; one whose bit is clear is released.
  for (u32 k = 0; k < 10; ++k) Sample();
  const u32 position = chip.slots[1].position;
  ASSERT_GT(position, 0u);
  Slot(2, 0, 0x0020);
  Slot(0, 0, 0x1000);
  Sample();
  EXPECT_EQ(chip.slots[1].position, position + 1);
  EXPECT_EQ(chip.slots[1].phase, 0);
  EXPECT_EQ(chip.slots[2].phase, 3);
}

TEST_F(ChipTest, OnlyTheHighByteOfWordZeroExecutesKeyOn) {
  chip.Write(0x001, 0x10, false);
  EXPECT_EQ(chip.keyOnRequest, 0);
  chip.Write(0x000, 0x10, false);
  EXPECT_EQ(chip.keyOnRequest, 1);
  // The odd byte set the 8-bit flag; the execute bit is stored but reads back as 0.
  EXPECT_EQ(chip.Read(0x000, true), 0x0010);
}

TEST_F(ChipTest, InstantAttack) {
  // Attack 31 with no key rate scaling: the flag stays clear and the level starts at 640.
  Slot(0, 4, 0x001F);
  Slot(0, 5, 0x3C00);
  Slot(0, 0, 0x1800);
  Sample();
  EXPECT_EQ(chip.slots[0].instantAttack, 0);
  EXPECT_EQ(chip.slots[0].envLevel, 640);

  // Attack 17, scale 0, octave -1: the negative sum counts as 15, so 15 + 17 reaches 32.
  Slot(1, 4, 0x0011);
  Slot(1, 5, 0x0000);
  Slot(1, 8, 0x7800);  // octave -1
  EXPECT_EQ(chip.slots[1].octave, -1);
  Slot(1, 0, 0x1800);
  chip.Step(0);
  chip.Step(1);  // slot 1's pitch stage: key on
  EXPECT_EQ(chip.slots[1].instantAttack, 1);
  EXPECT_EQ(chip.slots[1].envLevel, 0);
  EXPECT_EQ(chip.slots[1].phase, 0);
  for (u32 i = 2; i < 5; ++i) chip.Step(i);  // its envelope stage is step 4
  EXPECT_EQ(chip.slots[1].phase, 1);
  EXPECT_EQ(chip.slots[1].envLevel, 0);
}

// A one-shot sound that has ended leaves its slot inactive with its envelope where it was: the slot
// then outputs its sign mask until the envelope output reaches 960.
TEST_F(ChipTest, EndedSlotOutputsItsSignMask) {
  Slot(0, 4, 0x0000);  // attack rate 0: the level stays at 640
  Slot(0, 0, 0x1A00);  // sign mask 0x7FFF, loop mode 0, loop end 0: ends at once
  for (u32 k = 0; k < 3; ++k) Sample();
  ASSERT_EQ(chip.slots[0].active, 0);
  EXPECT_EQ(chip.slots[0].envOutput, 640);
  EXPECT_EQ(chip.slots[0].output, 0x7FFF);
  Slot(0, 0, 0x0800);  // sign mask 0
  Sample();
  EXPECT_EQ(chip.slots[0].output, 0);
  Slot(0, 0, 0x0A00);
  chip.slots[0].envLevel = 960;
  Sample();
  EXPECT_EQ(chip.slots[0].output, 0);
}

TEST_F(ChipTest, EnvelopeOutputAt960StopsTheSlotUnlessBypassed) {
  for (u16 bypass : {0, 1}) {
    SCOPED_TRACE(bypass);
    chip.Reset();
    Slot(0, 3, 0x1000);
    Slot(0, 4, 0x001F);
    Slot(0, 5, u16(0x3C00 | (bypass << 15)));
    Slot(0, 0, 0x1820);
    Sample();
    ASSERT_EQ(chip.slots[0].active, 1);
    chip.slots[0].envOutput = 960;
    chip.slots[0].envLevel = 960;
    chip.slots[0].phase = 2;
    Sample();
    EXPECT_EQ(chip.slots[0].active, bypass);
  }
}

TEST_F(ChipTest, EighteenBitOutputHandsOnTheShiftedValue) {
  PlayRamp(1, 0x001F, 0x3C00);
  Put16(0x1000, 0x7FFF);
  Put16(0x1002, 0x7FFF);
  W(0x400, 0x010F);
  Sample();
  Sample();
  EXPECT_EQ(chip.lastLeft, 131068);
  EXPECT_EQ(out.back(), std::make_pair(s16(-4), s16(-4)));
}

bool cdAnswer = false;
bool CdSource(s16& l, s16& r) {
  l = 1234;
  r = -567;
  return cdAnswer;
}

TEST_F(ChipTest, ExternalInputComesFromTheCdSourceAndReachesTheMixThroughSlots16And17) {
  chip.cdSource = CdSource;
  cdAnswer = true;
  W(0x400, 0x000F);
  Slot(16, 11, 0x00F0);  // effect level 7, effect pan 0x10
  Sample();
  EXPECT_EQ(chip.dsp.externalIn[0], 1234);
  EXPECT_EQ(chip.dsp.externalIn[1], -567);
  Sample();
  // Slot 16 carries the left input; pan 0x10 with nothing in its low bits gives both sides all of it.
  EXPECT_EQ(out.back(), std::make_pair(s16(1234), s16(1234)));
  cdAnswer = false;
  Sample();
  EXPECT_EQ(chip.dsp.externalIn[0], 0);
  EXPECT_EQ(chip.dsp.externalIn[1], 0);
}

TEST_F(ChipTest, PanAndLevels) {
  struct Case {
    u16 word11;
    u16 masterVolume;
    s16 left, right;
  };
  // Sample 1000: level 6 halves it; pan 0x03 takes (a >> 1) less a quarter on the left; pan 0x1F
  // silences the right; master volume 14 takes off a quarter.
  const Case cases[] = {
      {0xE000, 15, 1000, 1000}, {0xC000, 15, 500, 500}, {0xE300, 15, 375, 1000},
      {0xFF00, 15, 1000, 0},    {0xE000, 14, 750, 750}, {0xE000, 0, 0, 0},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.word11);
    chip.Reset();
    out.clear();
    PlayRamp(1, 0x001F, 0x3C00);
    Put16(0x1000, 1000);
    Slot(0, 11, c.word11);
    W(0x400, c.masterVolume);
    Sample();
    Sample();
    EXPECT_EQ(out.back(), std::make_pair(c.left, c.right));
  }
}

}  // namespace
