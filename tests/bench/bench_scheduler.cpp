// One frame of a machine whose processors only count time: the cost of the scheduler, the video
// timing, the sound samples and the devices' events, without any guest code.
#include <benchmark/benchmark.h>

#include <memory>

#include "console/machine/machine.h"

namespace {

using nemrecomp::u64;
using nemrecomp::machine::Machine;
using nemrecomp::machine::SH2;

bool RunToLimit(SH2& cpu, u64 limit, void*) {
  cpu.cycles = limit;
  return true;
}

std::unique_ptr<Machine> Bare(bool slave) {
  auto m = std::make_unique<Machine>();
  m->Reset(true);
  m->master.callback = RunToLimit;
  m->slave.callback = RunToLimit;
  m->slaveOn = slave ? 1 : 0;
  return m;
}

void BM_FrameMasterOnly(benchmark::State& state) {
  auto m = Bare(false);
  for (auto _ : state) m->RunFrame();
}
BENCHMARK(BM_FrameMasterOnly)->Unit(benchmark::kMicrosecond);

void BM_FrameBothProcessors(benchmark::State& state) {
  auto m = Bare(true);
  for (auto _ : state) m->RunFrame();
}
BENCHMARK(BM_FrameBothProcessors)->Unit(benchmark::kMicrosecond);

// The two processors in 32-cycle slices for the whole frame, as while their idle states differ.
void BM_FrameInSlices(benchmark::State& state) {
  auto m = Bare(true);
  m->master.idle = 1;
  for (auto _ : state) m->RunFrame();
}
BENCHMARK(BM_FrameInSlices)->Unit(benchmark::kMicrosecond);

}  // namespace
