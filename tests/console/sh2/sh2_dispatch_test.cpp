// The interpreter's step paths held to the plain one: random opcodes from random states, run on two
// machines, one stepped by `Execute` on the decoded kind with the cycle table added, the other by
// `RecompInterpretNext` or `Advance`, compared after every step.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstring>
#include <random>
#include <sstream>
#include <string>

#include "tests/console/sh2/sh2_rig.h"

namespace {

using nemrecomp::machine::g_opCycles;
using nemrecomp::machine::SH2;
using sh2test::Rig;
using sh2test::u16;
using sh2test::u32;
using sh2test::u64;
using sh2test::u8;

constexpr u32 kCode = 0x06020000;
constexpr u32 kCodeWords = 4096;
constexpr u32 kVectors = 0x06047000;

// Where the address registers point: high work RAM (data and code), low work RAM cached and
// through the cache, sound RAM, the cache array and the on-chip timer and interrupt registers, so
// loads and stores take every path of the processor's memory.
constexpr u32 kBases[] = {0x06040000, 0x06021000, 0x00240000, 0x20240100,
                          0x05A10000, 0xC0000100, 0xFFFFFE10};

// The plain step: the interrupt test, the fetch from work RAM or the bus, Execute and the cycle
// table.
// Instructions of each kind that ran in the current comparison.
u64 g_kindsRun[nemrecomp::machine::kOpKinds];

void PlainStep(SH2& c) {
  if (c.interruptPending && c.interruptsAllowed && !c.inDelaySlot) {
    c.TakeInterrupt();
    c.cycles += 9;
    return;
  }
  const u32 pc = c.PC;
  u16 op;
  if ((pc & 0xC6000000) == 0x06000000) {
    const u8* p = c.machine.highRamData + (pc & 0xFFFFE);
    op = u16((p[0] << 8) | p[1]);
  } else {
    op = c.machine.BusRead16(pc & 0x07FFFFFE);
  }
  c.interruptsAllowed = 1;
  ++g_kindsRun[nemrecomp::machine::g_opKinds[op]];
  c.Execute(op);
  c.cycles += g_opCycles[op];
}

// The plain loop of Advance for a limit one cycle on: sleep, interrupt or one instruction.
void PlainAdvanceOne(SH2& c) {
  const u64 limit = c.cycles + 1;
  c.timerBase = c.cycles;
  if (c.recalcRequest) {
    c.recalcRequest = 0;
    c.RecalcInterrupts();
  } else {
    if (c.sleeping) {
      if (!c.interruptPending) {
        c.cycles = limit;
        c.SyncTimer();
        return;
      }
      c.sleeping = 0;
      c.PC += 2;
    }
    PlainStep(c);
  }
  c.SyncTimer();
}

std::string Differences(const SH2& a, const SH2& b) {
  std::ostringstream out;
  for (int r = 0; r < 16; ++r)
    if (a.R[r] != b.R[r]) out << " R" << r << " " << std::hex << a.R[r] << "/" << b.R[r];
  auto field = [&](const char* name, u64 x, u64 y) {
    if (x != y) out << " " << name << " " << std::hex << x << "/" << y;
  };
  field("PC", a.PC, b.PC);
  field("PR", a.PR, b.PR);
  field("GBR", a.GBR, b.GBR);
  field("VBR", a.VBR, b.VBR);
  field("SR", a.SR, b.SR);
  field("MAC", a.MAC, b.MAC);
  field("cycles", a.cycles, b.cycles);
  field("inDelaySlot", a.inDelaySlot, b.inDelaySlot);
  field("delayTarget", a.delayTarget, b.delayTarget);
  field("interruptsAllowed", a.interruptsAllowed, b.interruptsAllowed);
  field("interruptPending", a.interruptPending, b.interruptPending);
  field("sleeping", a.sleeping, b.sleeping);
  field("FRC", a.FRC, b.FRC);
  field("FTCSR", a.FTCSR, b.FTCSR);
  if (std::memcmp(a.cacheData, b.cacheData, sizeof a.cacheData) != 0) out << " cacheData";
  return out.str();
}

bool SameMemory(const Rig& a, const Rig& b) {
  return a.machine->highRam == b.machine->highRam && a.machine->lowRam == b.machine->lowRam;
}

// Both machines get the same random code, data and registers.
void Seed(Rig& a, Rig& b, std::mt19937& rng) {
  for (Rig* rig : {&a, &b}) rig->cpu.Reset(true);
  for (u32 k = 0; k < kCodeWords; ++k) {
    // Every kind as often as any other (SLEEP rarely: it ends the run until an interrupt), and now
    // and then any word at all.
    u16 op = u16(rng());
    if (rng() % 16 != 0) {
      const auto& e = nemrecomp::machine::g_decodeTable[rng() % std::size(nemrecomp::machine::g_decodeTable)];
      op = u16(e.match | (op & ~e.mask));
      if (e.kind == u8(nemrecomp::machine::Op::SLEEP) && rng() % 8 != 0) op = 0x0009;
    }
    for (Rig* rig : {&a, &b}) {
      u8* p = rig->machine->highRam.data() + ((kCode + 2 * k) & 0xFFFFF);
      p[0] = u8(op >> 8);
      p[1] = u8(op);
    }
  }
  for (u32 off = 0x40000; off < 0x48000; ++off) {
    const u8 v = u8(rng());
    a.machine->highRam[off] = b.machine->highRam[off] = v;
    a.machine->lowRam[off] = b.machine->lowRam[off] = v;
  }
  // Exceptions and interrupts go back into the code.
  for (u32 v = 0; v < 256; ++v) {
    const u32 to = kCode + 2 * (rng() % kCodeWords);
    for (Rig* rig : {&a, &b}) {
      u8* p = rig->machine->highRam.data() + ((kVectors + 4 * v) & 0xFFFFF);
      p[0] = u8(to >> 24);
      p[1] = u8(to >> 16);
      p[2] = u8(to >> 8);
      p[3] = u8(to);
    }
  }
  u32 regs[16];
  for (u32& r : regs) r = kBases[rng() % std::size(kBases)] + (rng() % 64) * 4;
  regs[0] = rng() % 256;
  const u32 sr = rng() & 0x3F3;
  const u32 pc = kCode + 2 * (rng() % 64);
  for (Rig* rig : {&a, &b}) {
    SH2& c = rig->cpu;
    std::memcpy(c.R, regs, sizeof regs);
    c.PC = pc;
    c.PR = kCode + 0x100;
    c.GBR = 0x06040000;
    c.VBR = kVectors;
    c.SR = sr;
    c.cycles = 0;
  }
}

enum class Path { kRecompInterpretNext, kAdvance };

void HoldToPlainSteps(Path path, u32 seeds, u32 steps) {
  std::mt19937 rng(25);
  std::fill(std::begin(g_kindsRun), std::end(g_kindsRun), 0);
  for (u32 s = 0; s < seeds; ++s) {
    Rig plain, tested;
    Seed(plain, tested, rng);
    for (u32 i = 0; i < steps; ++i) {
      // Random stores that switch the DMA controller on would mostly start transfers of millions
      // of units; it is kept off on both sides.
      plain.cpu.DMAOR &= ~1u;
      tested.cpu.DMAOR &= ~1u;
      const u32 pc = plain.cpu.PC;
      PlainAdvanceOne(plain.cpu);
      if (path == Path::kAdvance) {
        tested.cpu.cycles = tested.cpu.Advance(tested.cpu.cycles + 1, tested.cpu.cycles);
      } else {
        // Advance's own sleep and recalculation steps, so both sides see the same stream.
        SH2& c = tested.cpu;
        const u64 limit = c.cycles + 1;
        c.timerBase = c.cycles;
        if (c.recalcRequest) {
          c.recalcRequest = 0;
          c.RecalcInterrupts();
        } else if (c.sleeping && !c.interruptPending) {
          c.cycles = limit;
        } else {
          if (c.sleeping) {
            c.sleeping = 0;
            c.PC += 2;
          }
          c.cycles += c.RecompInterpretNext();
        }
        c.SyncTimer();
      }
      const std::string diff = Differences(plain.cpu, tested.cpu);
      ASSERT_TRUE(diff.empty()) << "seed " << s << " step " << i << " at " << std::hex << pc << ":" << diff;
      if (i % 500 == 499) {
        ASSERT_TRUE(SameMemory(plain, tested)) << "seed " << s << " step " << i;
      }
    }
    ASSERT_TRUE(SameMemory(plain, tested)) << "seed " << s;
  }
  for (int k = 0; k < nemrecomp::machine::kOpKinds; ++k) EXPECT_GT(g_kindsRun[k], 0u) << "kind " << k;
}

TEST(Sh2StepPaths, RecompInterpretNextMatchesThePlainStepOnRandomCode) {
  HoldToPlainSteps(Path::kRecompInterpretNext, 64, 1500);
}

TEST(Sh2StepPaths, AdvanceMatchesThePlainStepOnRandomCode) { HoldToPlainSteps(Path::kAdvance, 64, 1500); }

}  // namespace
