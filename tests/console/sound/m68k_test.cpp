// The 68000's reset, interrupt acceptance (level 7 on its rising edge), STOP, saved state and the
// budget of messages for opcodes it does not run.
#include <gtest/gtest.h>

#include <unistd.h>

#include <cstdio>
#include <cstdlib>
#include <string>

#include "tests/console/sound/m68k_fixture.h"

namespace m68ktest {
namespace {

using nemrecomp::Archive;

class Interrupts : public M68kProgram {
 protected:
  void SetUp() override {
    Load("interrupts");
    for (int i = 0; i < 20; ++i) cpu.Step();  // past the set-up into the counting loop
    ASSERT_EQ(cpu.mask, 1);
  }
  u32 Handler(int vector) const { return Long(u32(vector) * 4); }
  // Steps n times; returns how many steps accepted an interrupt (44 clocks, PC at a handler).
  int StepCountingInterrupts(int n) {
    int taken = 0;
    for (int i = 0; i < n; ++i) {
      const u32 pcBefore = cpu.pc;
      const u32 k = cpu.Step();
      if (k == 44 && (cpu.pc == Handler(26) || cpu.pc == Handler(31)) && cpu.pc != pcBefore) ++taken;
    }
    return taken;
  }
};

TEST_F(Interrupts, ResetReadsStackAndStartFromTheFirstLongs) {
  cpu.d[3] = 7;
  cpu.interruptLevel = 3;
  cpu.Reset(true);
  EXPECT_EQ(cpu.a[7], 0x8000u);
  EXPECT_EQ(cpu.pc, Long(4));
  EXPECT_EQ(cpu.d[3], 0u);
  EXPECT_EQ(cpu.interruptLevel, 0);
  EXPECT_EQ(cpu.SR(), 0x2700);
  EXPECT_EQ(cpu.stopped, 0);
}

TEST_F(Interrupts, LevelAtOrBelowTheMaskWaits) {
  cpu.interruptLevel = 1;
  EXPECT_EQ(StepCountingInterrupts(50), 0);
  EXPECT_EQ(cpu.d[2], 0u);
}

TEST_F(Interrupts, LevelAboveTheMaskIsTakenWithItsFrame) {
  const u32 pc = cpu.pc;
  const u16 sr = cpu.SR();
  cpu.interruptLevel = 2;
  EXPECT_EQ(cpu.Step(), 44u);
  EXPECT_EQ(cpu.pc, Handler(26));
  EXPECT_EQ(cpu.mask, 2);
  EXPECT_EQ(Word(cpu.a[7]), sr);
  EXPECT_EQ(Long(cpu.a[7] + 2), pc);
  cpu.Step();  // the handler's count
  cpu.Step();  // RTE: the mask falls back to 1 and the level, still 2, is taken again
  EXPECT_EQ(cpu.mask, 1);
  EXPECT_EQ(cpu.Step(), 44u);
  cpu.interruptLevel = 0;
  EXPECT_EQ(StepCountingInterrupts(50), 0);
  EXPECT_EQ(cpu.d[2], 2u);
}

// A level held at 7 is taken once: its handler runs to the end and the program goes on.
TEST_F(Interrupts, LevelSevenIsTakenOnItsRiseOnly) {
  cpu.interruptLevel = 7;
  EXPECT_EQ(StepCountingInterrupts(200), 1);
  EXPECT_EQ(cpu.d[7], 1u);
  const u32 counted = cpu.d[0];
  EXPECT_EQ(StepCountingInterrupts(30), 0);
  EXPECT_GT(cpu.d[0], counted);
  cpu.interruptLevel = 0;
  cpu.Step();
  cpu.interruptLevel = 7;
  EXPECT_EQ(StepCountingInterrupts(50), 1);
  EXPECT_EQ(cpu.d[7], 2u);
}

TEST_F(Interrupts, LevelSevenIsTakenThroughAMaskOfSeven) {
  cpu.SetSR(0x2700);
  cpu.interruptLevel = 6;
  EXPECT_EQ(StepCountingInterrupts(20), 0);
  cpu.interruptLevel = 7;
  EXPECT_EQ(cpu.Step(), 44u);
  EXPECT_EQ(cpu.pc, Handler(31));
}

TEST_F(Interrupts, StopWaitsForAnInterrupt) {
  cpu.d[0] = 999990;
  for (int i = 0; i < 100 && !cpu.stopped; ++i) cpu.Step();
  ASSERT_TRUE(cpu.stopped);
  EXPECT_EQ(cpu.mask, 0);
  const u32 pc = cpu.pc;
  for (int i = 0; i < 10; ++i) EXPECT_EQ(cpu.Step(), 4u);
  EXPECT_EQ(cpu.pc, pc);
  cpu.interruptLevel = 2;
  EXPECT_EQ(cpu.Step(), 44u);
  EXPECT_FALSE(cpu.stopped);
  EXPECT_EQ(Long(cpu.a[7] + 2), pc);  // the handler returns after the STOP
  cpu.interruptLevel = 0;
  for (int i = 0; i < 3; ++i) cpu.Step();
  EXPECT_EQ(cpu.d[1], 1u);
}

TEST_F(Interrupts, SavedStateRoundTripsAndRunsOnIdentically) {
  cpu.interruptLevel = 7;
  cpu.Step();  // taken; the level stays at 7
  Archive out = Archive::Writer();
  cpu.Serialize(out);
  ASSERT_EQ(out.data.size(), 86u);
  EXPECT_EQ(std::string(out.data.begin(), out.data.begin() + 4), "K86M");

  RamBus otherBus = bus;
  nemrecomp::sound::M68K other;
  other.bus = &otherBus;
  Archive in = Archive::Reader(out.data);
  other.Serialize(in);
  EXPECT_TRUE(in.Ok());
  // The loaded processor must not take the held level 7 a second time either.
  for (int i = 0; i < 500; ++i) {
    ASSERT_EQ(other.Step(), cpu.Step()) << i;
    ASSERT_EQ(other.pc, cpu.pc) << i;
  }
  EXPECT_EQ(other.d[0], cpu.d[0]);
  EXPECT_EQ(other.d[7], 1u);
  EXPECT_EQ(other.SR(), cpu.SR());
}

TEST_F(Interrupts, ShortOrMistaggedStateKeepsWhatIsMissing) {
  Archive out = Archive::Writer();
  cpu.Serialize(out);

  nemrecomp::sound::M68K other;
  other.pc = 0x123456;
  std::vector<u8> shortened(out.data.begin(), out.data.begin() + 4 + 32);  // tag and D0-D7 only
  Archive in = Archive::Reader(shortened);
  other.Serialize(in);
  EXPECT_FALSE(in.Ok());
  EXPECT_EQ(other.d[0], cpu.d[0]);
  EXPECT_EQ(other.pc, 0x123456u);

  std::vector<u8> retagged = out.data;
  retagged[0] = 'X';
  Archive wrong = Archive::Reader(retagged);
  other.Serialize(wrong);
  EXPECT_FALSE(wrong.Ok());
}

// The message budget is one per process, so the count is taken in a fresh child process.
TEST(M68kUnrun, NinthUnrunOpcodeTrapsWithoutAMessage) {
  GTEST_FLAG_SET(death_test_style, "threadsafe");
  EXPECT_EXIT(
      {
        char path[] = "/tmp/m68k-unrun-XXXXXX";
        const int fd = mkstemp(path);
        if (fd < 0 || dup2(fd, 2) < 0) std::_Exit(100);
        RamBus bus;
        nemrecomp::sound::M68K cpu;
        const testprog::Program* p = testprog::Find("m68k/unrun");
        if (!p) std::_Exit(101);
        std::copy(p->bytes, p->bytes + p->size, bus.mem.begin() + p->origin);
        cpu.bus = &bus;
        cpu.Reset(true);
        for (int i = 0; i < 10000 && !cpu.stopped; ++i) cpu.Step();
        if (cpu.d[6] != 9) std::_Exit(102);
        std::fflush(stderr);
        FILE* f = std::fopen(path, "r");
        int lines = 0;
        char line[256];
        bool worded = true;
        while (f && std::fgets(line, sizeof line, f)) {
          ++lines;
          if (std::string(line).rfind("sound CPU: instruction 4E7B at ", 0) != 0) worded = false;
        }
        std::remove(path);
        std::_Exit(worded ? lines : 103);
      },
      testing::ExitedWithCode(8), "");
}

}  // namespace
}  // namespace m68ktest
