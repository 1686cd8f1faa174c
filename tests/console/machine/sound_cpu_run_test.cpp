// The sound processor's counting loops counted rather than run, held to the same programs stepped
// one instruction at a time: every register, the flags, the stack and the clocks carried into the
// next sample, with interrupts arriving in the middle of the loops and the loops rewritten.
#include <gtest/gtest.h>

#include <initializer_list>
#include <random>

#include "console/machine/machine.h"

namespace {

using namespace nemrecomp;

void Put(std::vector<u8>& ram, u32 at, std::initializer_list<u16> words) {
  for (u16 w : words) {
    ram[at] = u8(w >> 8);
    ram[at + 1] = u8(w);
    at += 2;
  }
}

// Waits with SUBQ.L #q,D3 / BNE.S from `count`, then with DBRA D4 from `words`, and over again;
// the level-2 interrupt counts its calls in D7.
void LoadProgram(machine::Machine& m, u32 count, u32 q, u16 words) {
  std::fill(m.soundRam.begin(), m.soundRam.end(), 0);
  Put(m.soundRam, 0x000, {0x0000, 0x7000, 0x0000, 0x0100});
  Put(m.soundRam, 0x068, {0x0000, 0x0200});
  Put(m.soundRam, 0x100, {0x46FC, 0x2000,                                  // move.w #$2000,sr
                          0x263C, u16(count >> 16), u16(count),            // move.l #count,d3
                          u16(0x5183 | ((q & 7) << 9)), 0x66FC,            // subq.l #q,d3; bne.s
                          0x383C, words,                                   // move.w #words,d4
                          0x51CC, 0xFFFE,                                  // dbra d4,*
                          0x5286,                                          // addq.l #1,d6
                          0x60E6});                                        // bra.s start
  Put(m.soundRam, 0x200, {0x5287, 0x4E73});                                // addq.l #1,d7; rte
  m.soundCpuOn = 1;
  m.m68k.Reset(true);
  m.soundCpuCarry = 0;
}

TEST(SoundCpuRun, CountedLoopsEndWhereSteppedOnesDo) {
  std::mt19937 rng(44100);
  machine::Machine counted, stepped;
  for (int program = 0; program < 60; ++program) {
    SCOPED_TRACE(program);
    // Counts that end at once, within a sample, over many samples, or wrap past zero.
    const u32 counts[] = {0, 1, 2, 3, 5, u32(rng() % 300), u32(rng() % 200000), 0x80000001u, 0xFFFFFFF0u};
    const u16 words[] = {0, 1, 2, u16(rng() % 64), u16(rng() % 5000), 0xFFFF};
    const u32 count = counts[rng() % 9], q = 1 + rng() % 8;
    const u16 w = words[rng() % 6];
    LoadProgram(counted, count, q, w);
    LoadProgram(stepped, count, q, w);
    u8 level = 0;
    for (int sample = 0; sample < 1500; ++sample) {
      SCOPED_TRACE(sample);
      const u32 r = rng() % 64;
      if (r == 0) level = 2;
      else if (r == 1) level = 7;
      else if (r < 8) level = 0;
      counted.m68k.interruptLevel = stepped.m68k.interruptLevel = level;
      if (rng() % 97 == 0) {
        // The main processor may rewrite sound RAM between samples: another step for the
        // subtracting loop, or its branch back made a NOP and put back.
        const u32 kind = rng() % 4;
        const u16 word = kind < 2 ? u16(0x5183 | ((rng() % 8) << 9)) : kind == 2 ? u16(0x4E71) : u16(0x66FC);
        const u32 at = kind < 2 ? 0x10A : 0x10C;
        for (machine::Machine* m : {&counted, &stepped}) Put(m->soundRam, at, {word});
      }
      counted.soundCpuCarry = counted.RunSoundCpu(counted.soundCpuCarry) - 256;
      u64 run = stepped.soundCpuCarry;
      while (run < 256) run += stepped.m68k.Step();
      stepped.soundCpuCarry = run - 256;

      const sound::M68K& a = counted.m68k;
      const sound::M68K& b = stepped.m68k;
      ASSERT_EQ(counted.soundCpuCarry, stepped.soundCpuCarry);
      ASSERT_EQ(a.pc, b.pc);
      ASSERT_EQ(a.SR(), b.SR());
      ASSERT_EQ(a.x, b.x);
      for (int i = 0; i < 8; ++i) {
        ASSERT_EQ(a.d[i], b.d[i]) << "d" << i;
        ASSERT_EQ(a.a[i], b.a[i]) << "a" << i;
      }
      ASSERT_EQ(a.otherSp, b.otherSp);
      ASSERT_EQ(a.stopped, b.stopped);
      ASSERT_EQ(a.level7Seen, b.level7Seen);
      ASSERT_EQ(a.clocks, b.clocks);
    }
    ASSERT_EQ(counted.soundRam, stepped.soundRam);
  }
}

}  // namespace
