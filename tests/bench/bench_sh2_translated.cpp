// The same mixed loop (loads, stores, arithmetic, compares, branches) interpreted and run through
// its build-time translations, in SH-2 instructions per second; the ratio is the translations' gain.
#include <benchmark/benchmark.h>

#include <vector>

#include "console/runtime/block_tables.h"
#include "console/runtime/code_tracking.h"
#include "tests/console/sh2/sh2_rig.h"
#include "tests/support/translated_programs.h"

namespace {

using nemrecomp::u32;
using nemrecomp::u64;

constexpr u64 kSlice = 1'330'000;  // 10,000 passes of the outer loop: 116 instructions each 133 cycles

void Report(benchmark::State& state, u64 ran) {
  state.SetItemsProcessed(int64_t(ran * 116 / 133));
  state.counters["MIPS"] = benchmark::Counter(double(ran) * 116.0 / 133.0 / 1e6, benchmark::Counter::kIsRate);
}

void BM_MixedLoopInterpreted(benchmark::State& state) {
  sh2test::Rig rig;
  if (!rig.Load("sh2_bench_loop")) return state.SkipWithError("program missing");
  u64 now = 0, ran = 0;
  for (auto _ : state) {
    const u64 end = rig.cpu.Advance(now + kSlice, now);
    ran += end - now;
    now = end;
  }
  Report(state, ran);
}
BENCHMARK(BM_MixedLoopInterpreted)->Unit(benchmark::kMillisecond);

// A minimal stand-in for the dispatcher: the translation that starts at the PC, else one
// interpreted instruction.
void BM_MixedLoopTranslated(benchmark::State& state) {
  sh2test::Rig rig;
  if (!rig.Load("sh2_bench_loop")) return state.SkipWithError("program missing");
  const testprog::TranslatedProgram* t = testprog::FindTranslated("sh2/sh2_bench_loop");
  if (t == nullptr) return state.SkipWithError("translations missing");
  std::vector<nemrecomp::Translation> at(0x100000 / 2, nullptr);
  u64 count = 0;
  const nemrecomp::BlockTable* tables = t->tables(&count);
  for (u64 s = 0; s < count; ++s) {
    for (u64 i = 0; i < tables[s].blockCount; ++i) {
      const nemrecomp::BlockRecord& r = tables[s].blocks[i];
      if (at[(r.address & 0xFFFFF) / 2] == nullptr) at[(r.address & 0xFFFFF) / 2] = r.function;
    }
  }
  nemrecomp::g_ramHigh = rig.machine->highRam.data();
  auto& cpu = rig.cpu;
  u64 ran = 0;
  for (auto _ : state) {
    const u64 start = cpu.cycles;
    const u64 limit = start + kSlice;
    while (cpu.cycles < limit) {
      const nemrecomp::Translation f = at[(cpu.PC & 0xFFFFF) / 2];
      if (f != nullptr && !cpu.inDelaySlot) {
        cpu.resumeWord = 0;
        f(cpu, limit, 0);
      } else {
        cpu.cycles += cpu.RecompInterpretNext();
      }
    }
    ran += cpu.cycles - start;
  }
  nemrecomp::g_ramHigh = nullptr;
  Report(state, ran);
}
BENCHMARK(BM_MixedLoopTranslated)->Unit(benchmark::kMillisecond);

}  // namespace
