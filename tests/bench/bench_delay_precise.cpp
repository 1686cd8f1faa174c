// How late the precise delay returns over a table of waits: its counters give the median, the 99th
// percentile and the largest lateness in microseconds, and how often it returned early (never, or it
// is broken). The goal is at most 2 ms late.
#include <benchmark/benchmark.h>

#include <algorithm>
#include <vector>

#include "shared/sdl/compat.h"

static void BM_DelayPrecise(benchmark::State& state) {
  const uint64_t wait = uint64_t(state.range(0)) * 1000;
  std::vector<double> lateUs;
  int early = 0;
  for (auto _ : state) {
    const uint64_t start = recomp::sdl::TicksNS();
    recomp::sdl::DelayPrecise(wait);
    const uint64_t took = recomp::sdl::TicksNS() - start;
    if (took < wait) ++early;
    lateUs.push_back(double(took - std::min(took, wait)) / 1000.0);
  }
  std::sort(lateUs.begin(), lateUs.end());
  auto at = [&](double fraction) { return lateUs[size_t(fraction * double(lateUs.size() - 1))]; };
  state.counters["late_p50_us"] = at(0.5);
  state.counters["late_p99_us"] = at(0.99);
  state.counters["late_max_us"] = lateUs.back();
  state.counters["early"] = early;
}
// Microseconds: below and around the sleeping threshold, and the pass lengths of 240, 120 and 60 Hz.
BENCHMARK(BM_DelayPrecise)->Arg(100)->Arg(900)->Arg(1000)->Arg(1500)->Arg(4167)->Arg(8333)->Arg(16667)
    ->Unit(benchmark::kMillisecond);
