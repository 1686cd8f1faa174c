// A bare machine whose processors only count time: every dispatcher call runs the processor straight
// to its limit, so the scheduler's and the video timing's own behaviour shows without guest code.
#pragma once

#include <memory>
#include <vector>

#include "console/machine/machine.h"

namespace machine_test {

using nemrecomp::u32;
using nemrecomp::u64;
using nemrecomp::machine::Machine;
using nemrecomp::machine::SH2;

// One dispatcher call as a processor saw it.
struct Call {
  bool master;
  u64 start;
  u64 limit;
};

struct CallLog {
  std::vector<Call> calls;
};

inline bool RunToLimit(SH2& cpu, u64 limit, void* user) {
  if (user != nullptr) static_cast<CallLog*>(user)->calls.push_back({cpu.isMaster != 0, cpu.cycles, limit});
  cpu.cycles = limit;
  return true;
}

inline std::unique_ptr<Machine> BareMachine(CallLog* log = nullptr) {
  auto m = std::make_unique<Machine>();
  m->Reset(true);
  for (SH2* cpu : {&m->master, &m->slave}) {
    cpu->callback = RunToLimit;
    cpu->userData = log;
  }
  return m;
}

inline u32 CyclesPerLine(const Machine& m) {
  return m.vdp.phaseCycles[0] + m.vdp.phaseCycles[1] + m.vdp.phaseCycles[2] + m.vdp.phaseCycles[3];
}

}  // namespace machine_test
