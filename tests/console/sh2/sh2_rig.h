// A machine with one of the test programs loaded into high work RAM and the master processor
// pointed at it; runs the interpreter until the program reaches its closing self-branch.
#pragma once


#include <cstring>
#include <functional>
#include <memory>
#include <string>

#include "console/machine/machine.h"
#include "console/sh2/sh2.h"
#include "tests/support/console_programs.h"

namespace sh2test {

using nemrecomp::u32;
using nemrecomp::u64;
using nemrecomp::u8;
using nemrecomp::u16;

struct Rig {
  explicit Rig(bool useSlave = false)
      : machine(std::make_unique<nemrecomp::machine::Machine>()),
        cpu(useSlave ? machine->slave : machine->master) {}

  std::unique_ptr<nemrecomp::machine::Machine> machine;
  nemrecomp::machine::SH2& cpu;
  u32 origin = 0;
  u32 size = 0;

  // Loads the program and starts the processor at its first instruction with a stack at the top
  // of high work RAM.
  bool Load(const std::string& name) {
    const testprog::Program* p = testprog::Find("sh2/" + name);
    if (p == nullptr) return false;
    origin = p->origin;
    size = u32(p->size);
    std::memcpy(machine->highRam.data() + (origin & 0xFFFFF), p->bytes, p->size);
    cpu.PC = origin;
    cpu.R[15] = 0x06100000;
    cpu.cycles = 0;
    return true;
  }

  u16 OpcodeAt(u32 address) const {
    const u8* p = machine->highRam.data() + (address & 0xFFFFE & 0xFFFFF);
    return u16((p[0] << 8) | p[1]);
  }

  bool AtStop() const { return !cpu.inDelaySlot && OpcodeAt(cpu.PC) == 0xAFFE; }

  // Steps the interpreter until the self-branch at the program's end; false when it does not get
  // there within maxSteps. `each` runs before every step.
  bool Run(u64 maxSteps = 1000000, const std::function<void()>& each = {}) {
    for (u64 i = 0; i < maxSteps; ++i) {
      if (AtStop()) return true;
      if (each) each();
      cpu.cycles += cpu.RecompInterpretNext();
    }
    return AtStop();
  }

  u32 Long(u32 address) const {
    const u8* p = machine->highRam.data() + (address & 0xFFFFF);
    return (u32(p[0]) << 24) | (u32(p[1]) << 16) | (u32(p[2]) << 8) | p[3];
  }
  u8 Byte(u32 address) const { return machine->highRam[address & 0xFFFFF]; }
};

}  // namespace sh2test
