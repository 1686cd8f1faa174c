// The interpreter on a mixed loop (loads, stores, arithmetic, compares, branches), in SH-2
// instructions per second: the speed of everything that has no translation.
#include <benchmark/benchmark.h>

#include "tests/console/sh2/sh2_rig.h"

static void BM_Sh2InterpreterMixedLoop(benchmark::State& state) {
  sh2test::Rig rig;
  if (!rig.Load("sh2_bench_loop")) {
    state.SkipWithError("program missing");
    return;
  }
  constexpr nemrecomp::u64 kSlice = 1'330'000;  // 10,000 passes of the outer loop
  nemrecomp::u64 now = 0;
  nemrecomp::u64 ran = 0;
  for (auto _ : state) {
    const nemrecomp::u64 end = rig.cpu.Advance(now + kSlice, now);
    ran += end - now;
    now = end;
  }
  // 116 instructions every 133 cycles.
  state.SetItemsProcessed(int64_t(ran * 116 / 133));
  state.counters["MIPS"] =
      benchmark::Counter(double(ran) * 116.0 / 133.0 / 1e6, benchmark::Counter::kIsRate);
}
BENCHMARK(BM_Sh2InterpreterMixedLoop)->Unit(benchmark::kMillisecond);

// The same loop stepped one instruction at a time through RecompInterpretNext, as the dispatcher
// runs every block that has no translation.
static void BM_Sh2InterpreterStepByStep(benchmark::State& state) {
  sh2test::Rig rig;
  if (!rig.Load("sh2_bench_loop")) {
    state.SkipWithError("program missing");
    return;
  }
  constexpr int kSteps = 116 * 10'000;  // 10,000 passes of the outer loop
  nemrecomp::u64 ran = 0;
  for (auto _ : state) {
    for (int i = 0; i < kSteps; ++i) rig.cpu.cycles += rig.cpu.RecompInterpretNext();
    ran += kSteps;
  }
  state.SetItemsProcessed(int64_t(ran));
  state.counters["MIPS"] = benchmark::Counter(double(ran) / 1e6, benchmark::Counter::kIsRate);
}
BENCHMARK(BM_Sh2InterpreterStepByStep)->Unit(benchmark::kMillisecond);
