// The registers a guest routine's run can change, kept aside and compared or put back: the
// dispatcher's idle test and the lift check share this one record.
#pragma once

#include <cstring>

#include "console/sh2/sh2.h"

namespace nemrecomp::machine {

struct RegisterSet {
  u32 R[16] = {};
  u32 PC = 0, PR = 0, GBR = 0, VBR = 0, SR = 0;
  u64 MAC = 0;

  static RegisterSet Of(const SH2& cpu) {
    RegisterSet r;
    std::memcpy(r.R, cpu.R, sizeof r.R);
    r.PC = cpu.PC;
    r.PR = cpu.PR;
    r.GBR = cpu.GBR;
    r.VBR = cpu.VBR;
    r.SR = cpu.SR;
    r.MAC = cpu.MAC;
    return r;
  }
  void PutInto(SH2& cpu) const {
    std::memcpy(cpu.R, R, sizeof R);
    cpu.PC = PC;
    cpu.PR = PR;
    cpu.GBR = GBR;
    cpu.VBR = VBR;
    cpu.SR = SR;
    cpu.MAC = MAC;
  }
  // Word by word, stopping at the first that differs, without a library call: the dispatcher asks
  // this on every entry, just after translated code stored single registers (a wider load over
  // those fresh stores would wait for them).
  bool Matches(const SH2& cpu) const {
#pragma GCC unroll 16
    for (int i = 0; i < 16; ++i)
      if (R[i] != cpu.R[i]) return false;
    return PC == cpu.PC && PR == cpu.PR && SR == cpu.SR && GBR == cpu.GBR && VBR == cpu.VBR && MAC == cpu.MAC;
  }
};

}  // namespace nemrecomp::machine
