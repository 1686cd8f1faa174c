// The dispatcher's common path: a hot translated block entered again and again, against the same
// loop interpreted. The ratio of the two is the dispatch overhead per entry.
#include <benchmark/benchmark.h>

#include <memory>

#include "console/machine/machine.h"
#include "console/runtime/runtime.h"
#include "console/sh2/sh2.h"
#include "tests/support/handmade_translation.h"

using namespace nemrecomp;

static void BM_DispatchHotTranslatedBlock(benchmark::State& state) {
  g_blockTables = handmade::Tables();
  g_blockTableCount = 1;
  auto m = std::make_unique<machine::Machine>();
  std::copy(std::begin(handmade::kBytes), std::end(handmade::kBytes), m->highRam.begin() + 0x4000);
  m->master.PC = handmade::kAddress;
  Attach(*m, Options{});
  handmade::g_runs = 0;
  for (auto _ : state) {
    const u64 t = m->master.cycles;
    m->master.Advance(t + 4000, t);  // 1,000 entries
  }
  state.counters["accepted"] = double(TheRuntime()->blocksAccepted);
  state.counters["runtimeBlocks"] = double(TheRuntime()->runtimeBlocks);
  state.counters["entries/s"] = benchmark::Counter(double(handmade::g_runs), benchmark::Counter::kIsRate);
  ReleaseRuntime();
  g_blockTables = nullptr;
  g_blockTableCount = 0;
}
BENCHMARK(BM_DispatchHotTranslatedBlock);

static void BM_SameLoopInterpreted(benchmark::State& state) {
  auto m = std::make_unique<machine::Machine>();
  std::copy(std::begin(handmade::kBytes), std::end(handmade::kBytes), m->highRam.begin() + 0x4000);
  m->master.PC = handmade::kAddress;
  u64 loops = 0;
  for (auto _ : state) {
    const u64 t = m->master.cycles;
    m->master.Advance(t + 4000, t);
    loops += 1000;
  }
  state.counters["loops/s"] = benchmark::Counter(double(loops), benchmark::Counter::kIsRate);
}
BENCHMARK(BM_SameLoopInterpreted);
