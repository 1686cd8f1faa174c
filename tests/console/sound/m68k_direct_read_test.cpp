// The 68000 reading memory its bus lends it directly runs every test program exactly as it does
// through the bus's calls: the same clocks at every step, registers and memory, wherever the lent
// stretch ends (past everything, inside the code, just past the stack, inside the results).
#include <gtest/gtest.h>

#include <cstring>
#include <string>

#include "tests/console/sound/m68k_fixture.h"

namespace m68ktest {
namespace {

struct Machine {
  RamBus bus;
  nemrecomp::sound::M68K cpu;
  explicit Machine(const testprog::Program& p, u32 lent) {
    std::copy(p.bytes, p.bytes + p.size, bus.mem.begin() + p.origin);
    if (lent) {
      bus.directRead = bus.mem.data();
      bus.directReadSize = lent;
    }
    cpu.bus = &bus;
    cpu.Reset(true);
  }
};

TEST(M68kDirectRead, ProgramsRunAsThroughTheBus) {
  const char* programs[] = {"addressing", "arith", "bcd",    "bench_loop", "chk",       "clocks",
                            "exceptions", "interrupts", "movem", "movep", "muldiv", "shifts",
                            "status",     "timer_driver", "toolchain_sum", "unrun"};
  const u32 lents[] = {0x1000000, 0x600, 0x8002, 0x7002, 2};
  for (const char* name : programs) {
    const testprog::Program* p = testprog::Find(std::string("m68k/") + name);
    ASSERT_NE(p, nullptr) << name;
    for (const u32 lent : lents) {
      SCOPED_TRACE(std::string(name) + " lent " + std::to_string(lent));
      Machine called(*p, 0), direct(*p, lent);
      for (int step = 0; step < 20000; ++step) {
        // Levels rise and fall so the interrupt programs take theirs on both.
        called.cpu.interruptLevel = direct.cpu.interruptLevel = u8((step / 500) & 7);
        if (called.cpu.stopped && step % 7 == 0) called.cpu.stopped = direct.cpu.stopped = 0;
        const u32 a = called.cpu.Step(), b = direct.cpu.Step();
        ASSERT_EQ(a, b) << "step " << step;
        ASSERT_EQ(called.cpu.pc, direct.cpu.pc) << "step " << step;
      }
      for (int r = 0; r < 8; ++r) {
        EXPECT_EQ(called.cpu.d[r], direct.cpu.d[r]) << "d" << r;
        EXPECT_EQ(called.cpu.a[r], direct.cpu.a[r]) << "a" << r;
      }
      EXPECT_EQ(called.cpu.SR(), direct.cpu.SR());
      EXPECT_EQ(std::memcmp(called.bus.mem.data(), direct.bus.mem.data(), 0x10000), 0);
    }
  }
}

}  // namespace
}  // namespace m68ktest
