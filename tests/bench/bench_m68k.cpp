// The 68000 interpreter's speed: instructions a second over a loop of everyday sound-driver work
// on a plain RAM bus.
#include <benchmark/benchmark.h>

#include <algorithm>
#include <vector>

#include "console/sound/m68k.h"
#include "tests/support/console_programs.h"

namespace {

using nemrecomp::u16;
using nemrecomp::u32;
using nemrecomp::u8;

class Ram final : public nemrecomp::sound::M68KBus {
 public:
  std::vector<u8> mem = std::vector<u8>(0x80000, 0);
  u8 Read8(u32 address) override { return address < mem.size() ? mem[address] : 0; }
  u16 Read16(u32 address) override {
    return address < mem.size() ? u16((mem[address] << 8) | mem[address + 1]) : 0;
  }
  void Write8(u32 address, u8 value) override {
    if (address < mem.size()) mem[address] = value;
  }
  void Write16(u32 address, u16 value) override {
    if (address < mem.size()) {
      mem[address] = u8(value >> 8);
      mem[address + 1] = u8(value);
    }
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
