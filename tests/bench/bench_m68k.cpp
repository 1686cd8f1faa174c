// The 68000 interpreter's speed: instructions a second over a loop of everyday sound-driver work
// on a plain RAM bus it reads directly, as it does sound RAM.
#include <benchmark/benchmark.h>

#include <algorithm>
#include <vector>

#include "console/sound/m68k.h"
#include "tests/support/console_programs.h"
#include "tests/support/m68k_ram_bus.h"

namespace {

using nemrecomp::u16;
using nemrecomp::u32;
using nemrecomp::u8;

// As the machine's bus: the 68000 reads its RAM without a call.
struct Ram : testsupport::M68kRamBus {
  Ram() : M68kRamBus(0x80000) {
    directRead = mem.data();
    directReadSize = u32(mem.size());
  }
};

void BM_M68kInstructions(benchmark::State& state) {
  Ram ram;
  const testprog::Program* p = testprog::Find("m68k/bench_loop");
  if (!p) {
    state.SkipWithError("bench_loop program missing");
    return;
  }
  std::copy(p->bytes, p->bytes + p->size, ram.mem.begin() + p->origin);
  nemrecomp::sound::M68K cpu;
  cpu.bus = &ram;
  cpu.Reset(true);
  constexpr int kBatch = 4096;
  u32 clocks = 0;
  for (auto _ : state) {
    for (int i = 0; i < kBatch; ++i) clocks += cpu.Step();
  }
  benchmark::DoNotOptimize(clocks);
  state.counters["instructions/s"] =
      benchmark::Counter(double(state.iterations()) * kBatch, benchmark::Counter::kIsRate);
}
BENCHMARK(BM_M68kInstructions);

}  // namespace
