// Wait loops counted up to the limit instead of run pass by pass: translated and interpreted through
// the runtime, every run ends where stepping the interpreter gets to, with the same registers, cycle
// count and slow-access counters, whether the loop reads settled places or not.
#include "console/runtime/wait_loop.h"

#include <gtest/gtest.h>

#include <memory>

#include "console/machine/machine.h"
#include "console/runtime/runtime.h"
#include "console/runtime/translated.h"
#include "tests/console/runtime/translation_harness.h"
#include "tests/support/console_programs.h"

using namespace nemrecomp;

namespace {

struct WaitCase {
  const char* program;
  u32 address;  // R1
  u32 mask;     // R2
  u32 equal;    // R3
  bool settled;
};

// Every case keeps waiting: the loop only ends at the limit.
const WaitCase kCases[] = {
    {"tr_statuswait", 0x25F80004, 8, 0, true},            // the VDP2 status outside the vertical blank
    {"tr_statuswait", 0x05F8000A, 0, 0, true},            // the VDP2 line counter, cache area
    {"tr_statuswait", 0x00200100, 0, 0, true},            // low work RAM: slow but settled
    {"tr_statuswait", 0x06090000, 0, 0, true},            // high work RAM: inline
    {"tr_statuswait", 0x25FE00A4, 0, 0, false},           // the SCU's interrupt status
    {"tr_statuswait", 0x20100061, 0, 0, false},           // the peripheral controller
    {"tr_statuswait", 0x25A00100, 0, 0, false},           // sound RAM: every read waits
    {"tr_statuswait", 0xFFFFFE10, 0, 0, false},           // the processor's own timer
    {"tr_poll", 0x25F8000A, 0, 0, true},                  // a byte of the VDP2 line counter, TST R0,R0
};
const u64 kLimits[] = {37, 1001, 20011};

struct Counters {
  u64 activity = machine::g_activity[0];
  u64 hardware = machine::g_hardware;
  Counters Since(const Counters& before) const {
    Counters d;
    d.activity = activity - before.activity;
    d.hardware = hardware - before.hardware;
    return d;
  }
};

// Steps the interpreter alone until it has run `cycles`; false when it passes them.
bool StepTo(machine::SH2& cpu, u64 cycles) {
  while (cpu.cycles < cycles) cpu.cycles += cpu.RecompInterpretNext();
  return cpu.cycles == cycles;
}

void ExpectSameProcessor(const machine::SH2& a, const machine::SH2& b, const std::string& what) {
  for (int r = 0; r < 16; ++r) EXPECT_EQ(a.R[r], b.R[r]) << what << " R" << r;
  EXPECT_EQ(a.PC, b.PC) << what;
  EXPECT_EQ(a.SR, b.SR) << what;
  EXPECT_EQ(a.cycles, b.cycles) << what;
}

std::string Describe(const WaitCase& c, u64 limit) {
  char text[96];
  std::snprintf(text, sizeof text, "%s at %08X, limit %llu", c.program, c.address, (unsigned long long)limit);
  return text;
}

}  // namespace

TEST(WaitLoop, TellsWaitLoopsFromOtherLoops) {
  const struct {
    std::vector<u8> code;
    int end;
  } cases[] = {
      {{0x60, 0x11, 0x20, 0x09, 0x30, 0x30, 0x89, 0xFB}, 3},  // mov.w @r1,r0; and r0,r0; cmp/eq r3,r0; bt
      {{0x60, 0x11, 0xC8, 0x08, 0x8B, 0xFC}, 2},              // mov.w @r1,r0; tst #8,r0; bf
      {{0x60, 0x11, 0x21, 0x01, 0x89, 0xFC}, -1},             // a store in the pass
      {{0x61, 0x12, 0xC8, 0x08, 0x8B, 0xFC}, -1},             // mov.l @r1,r1: the address register written
      {{0x70, 0x01, 0x88, 0x10, 0x8B, 0xFC}, -1},             // add #1,r0: a count kept across passes
      {{0x60, 0x11, 0xC8, 0x08, 0x8B, 0x00}, -1},             // the branch goes forward
  };
  for (const auto& c : cases)
    EXPECT_EQ(WaitLoopEnd(c.code.data(), u32(c.code.size() / 2)), c.end) << std::hex << int(c.code[0]) << int(c.code[1]);
}

TEST(WaitLoop, SettledPlaces) {
  EXPECT_TRUE(SettledRead(0x25F80004, 2));
  EXPECT_TRUE(SettledRead(0x05FDFFFC, 4));
  EXPECT_FALSE(SettledRead(0x05FE0000, 4)) << "the SCU";
  EXPECT_FALSE(SettledRead(0x25FE00A4, 4));
  EXPECT_FALSE(SettledRead(0x25A00000, 2));
  EXPECT_FALSE(SettledRead(0xFFFFFE10, 1));
  EXPECT_FALSE(SettledRead(0x60000000, 2)) << "the cache's own area";
  EXPECT_TRUE(SettledRead(0x00001000, 2));
  EXPECT_TRUE(SettledRead(0x20200000, 4));
}

TEST(WaitLoop, TranslatedWaitEndsWhereSteppingGets) {
  for (const WaitCase& c : kCases) {
    for (u64 limit : kLimits) {
      const std::string what = Describe(c, limit);
      sh2test::Differential d;
      ASSERT_TRUE(d.Load(c.program)) << what;
      d.SetRegisters({{1, c.address}, {2, c.mask}, {3, c.equal}});
      auto& b = d.translated.cpu;
      const auto* t = d.index.At(b.PC);
      ASSERT_NE(t, nullptr) << what;
      const Counters before;
      b.resumeWord = 0;
      (*t)[0].function(b, limit, (*t)[0].entry);
      const Counters translated = Counters().Since(before);
      EXPECT_GE(b.cycles, limit) << what;
      EXPECT_EQ(b.PC, d.translated.origin) << what << ": stopped at the loop";
      const Counters start;
      ASSERT_TRUE(StepTo(d.interpreted.cpu, b.cycles)) << what << ": not a whole number of passes";
      const Counters stepped = Counters().Since(start);
      ExpectSameProcessor(d.interpreted.cpu, b, what);
      // Translated code reads work RAM and the ROM area without counting them.
      const bool inline_ = tx::Inline(c.address);
      EXPECT_EQ(translated.activity, inline_ ? 0 : stepped.activity) << what;
      EXPECT_EQ(translated.hardware, inline_ ? 0 : stepped.hardware) << what;
    }
  }
}

TEST(WaitLoop, InterpretedWaitEndsWhereSteppingGets) {
  for (const WaitCase& c : kCases) {
    for (u64 limit : kLimits) {
      const std::string what = Describe(c, limit);
      const testprog::Program* p = testprog::Find(std::string("sh2/") + c.program);
      ASSERT_NE(p, nullptr) << what;
      auto load = [&](machine::Machine& m) {
        std::copy_n(p->bytes, p->size, m.highRam.begin() + (p->origin & 0xFFFFF));
        m.master.PC = p->origin;
        m.master.R[1] = c.address;
        m.master.R[2] = c.mask;
        m.master.R[3] = c.equal;
        m.master.R[15] = 0x06080000;
      };
      auto plain = std::make_unique<machine::Machine>();
      load(*plain);
      auto run = std::make_unique<machine::Machine>();
      load(*run);
      Options o;
      o.mode = 2;
      Attach(*run, o);
      const Counters before;
      run->master.Advance(limit, 0);
      const Counters dispatched = Counters().Since(before);
      const u64 runs = TheRuntime()->runtimeBlocks;
      ReleaseRuntime();
      EXPECT_EQ(runs, 1u) << what << ": the loop ran as one block";
      const Counters start;
      ASSERT_TRUE(StepTo(plain->master, run->master.cycles)) << what;
      const Counters stepped = Counters().Since(start);
      ExpectSameProcessor(plain->master, run->master, what);
      EXPECT_EQ(dispatched.activity, stepped.activity) << what;
      EXPECT_EQ(dispatched.hardware, stepped.hardware) << what;
    }
  }
}
