// Runs assembled 68000 test programs (tests/programs/m68k, built over harness.inc) on a plain RAM
// bus and reads back what they left: registers, the result records at 0x7000, the vector a stub
// recorded at 0x7F00, and the clocks of each step.
#pragma once

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "console/sound/m68k.h"
#include "tests/support/console_programs.h"
#include "tests/support/m68k_ram_bus.h"

namespace m68ktest {

using nemrecomp::u16;
using nemrecomp::u32;
using nemrecomp::u8;

// The whole 24-bit space as big-endian RAM, so address masking shows in what is read; word accesses
// arriving with bit 0 set are recorded (there must be none).
struct RamBus : testsupport::M68kRamBus {
  RamBus() : M68kRamBus(0x1000000) { recordOddWords = true; }
};

struct Record {
  u16 sr;
  u32 value;
  u8 ccr() const { return sr & 0x1F; }
};

// The flag letters of a condition-code byte, "XNZVC" with '-' for a clear flag: failures read well.
inline std::string Flags(u8 ccr) {
  std::string s = "-----";
  const char* letters = "XNZVC";
  for (int i = 0; i < 5; ++i)
    if (ccr & (0x10 >> i)) s[i] = letters[i];
  return s;
}

class M68kProgram : public ::testing::Test {
 protected:
  RamBus bus;
  nemrecomp::sound::M68K cpu;
  std::vector<u32> trace;  // clocks of each step of the last run, the stopping STOP excluded

  void Load(const char* name) {
    const testprog::Program* p = testprog::Find(std::string("m68k/") + name);
    ASSERT_NE(p, nullptr) << name;
    std::copy(p->bytes, p->bytes + p->size, bus.mem.begin() + p->origin);
    cpu.bus = &bus;
    cpu.Reset(true);
  }

  // Runs from wherever the processor is (leaving a STOP) until the next STOP; returns the clocks.
  u32 Run(int limit = 200000) {
    trace.clear();
    cpu.stopped = 0;
    u32 total = 0;
    for (int i = 0; i < limit; ++i) {
      const u32 k = cpu.Step();
      if (cpu.stopped) return total;
      trace.push_back(k);
      total += k;
    }
    ADD_FAILURE() << "program did not reach STOP";
    return total;
  }

  // The clocks of the instruction just before the STOP that ended the run.
  u32 LastClocks() const { return trace.empty() ? 0 : trace.back(); }

  u32 Long(u32 address) const {
    return (u32(bus.mem[address]) << 24) | (u32(bus.mem[address + 1]) << 16) |
           (u32(bus.mem[address + 2]) << 8) | bus.mem[address + 3];
  }
  u16 Word(u32 address) const { return u16((bus.mem[address] << 8) | bus.mem[address + 1]); }
  Record Result(int i) const { return {Word(0x7000 + 6 * i), Long(0x7000 + 6 * i + 2)}; }
  int Results() const { return int(cpu.a[5] - 0x7000) / 6; }
  u16 StubVector() const { return Word(0x7F00); }
};

}  // namespace m68ktest
