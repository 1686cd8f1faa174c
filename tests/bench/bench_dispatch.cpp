// The dispatcher's common path: a hot translated block entered again and again, against the same
// loop interpreted. The ratio of the two is the dispatch overhead per entry. Then a processor that
// waits on the VDP2 status between the machine's events, as the game does for its frames.
#include <benchmark/benchmark.h>

#include <memory>

#include "console/machine/machine.h"
#include "console/runtime/runtime.h"
#include "console/sh2/sh2.h"
#include "tests/support/console_programs.h"
#include "tests/support/handmade_translation.h"
#include "tests/support/translated_programs.h"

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

// A wait on the VDP2 status outside the vertical blank, run in spans of one sound sample (about 608
// cycles, the scheduler's usual step): 0 interpreted through the runtime, 1 translated, 2 the
// interpreter alone. Emulated cycles per second.
static void BM_StatusWait(benchmark::State& state) {
  const int how = int(state.range(0));
  const testprog::Program* p = testprog::Find("sh2/tr_statuswait");
  if (p == nullptr) return state.SkipWithError("program missing");
  auto m = std::make_unique<machine::Machine>();
  std::copy_n(p->bytes, p->size, m->highRam.begin() + (p->origin & 0xFFFFF));
  m->master.PC = p->origin;
  m->master.R[1] = 0x25F80004;
  m->master.R[2] = 8;
  m->master.R[3] = 0;
  if (how == 1) {
    const testprog::TranslatedProgram* t = testprog::FindTranslated("sh2/tr_statuswait");
    if (t == nullptr) return state.SkipWithError("translations missing");
    g_blockTables = t->tables(&g_blockTableCount);
  }
  if (how != 2) Attach(*m, Options{});
  u64 now = 0;
  for (auto _ : state) {
    for (int i = 0; i < 1000; ++i) now = m->master.Advance(now + 608, now);
  }
  state.counters["cycles/s"] = benchmark::Counter(double(now), benchmark::Counter::kIsRate);
  if (how != 2) ReleaseRuntime();
  g_blockTables = nullptr;
  g_blockTableCount = 0;
}
BENCHMARK(BM_StatusWait)->Arg(0)->Arg(1)->Arg(2);

// The mixed loop with no translations at all, the runtime in run mode 1 (interp) or 2 (native):
// native mode's own bookkeeping per entry is what makes the two differ. Emulated cycles per second.
static void BM_NoTranslations(benchmark::State& state) {
  const testprog::Program* p = testprog::Find("sh2/sh2_bench_loop");
  if (p == nullptr) return state.SkipWithError("program missing");
  auto m = std::make_unique<machine::Machine>();
  std::copy_n(p->bytes, p->size, m->highRam.begin() + (p->origin & 0xFFFFF));
  m->master.PC = p->origin;
  Options o;
  o.mode = int(state.range(0));
  Attach(*m, o);
  u64 now = 0;
  for (auto _ : state) {
    for (int i = 0; i < 100; ++i) now = m->master.Advance(now + 608, now);
  }
  state.counters["cycles/s"] = benchmark::Counter(double(now), benchmark::Counter::kIsRate);
  ReleaseRuntime();
}
BENCHMARK(BM_NoTranslations)->Arg(1)->Arg(2);
