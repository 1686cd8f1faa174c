// Saving and loading a whole machine: rollback netplay and run-ahead do both every frame, so the
// pair must stay well under a millisecond.
#include <benchmark/benchmark.h>

#include <memory>

#include "console/machine/machine.h"

namespace {

using nemrecomp::Archive;
using nemrecomp::machine::Machine;

void BM_MachineSave(benchmark::State& state) {
  auto m = std::make_unique<Machine>();
  m->Reset(true);
  Archive ar = Archive::Writer();
  for (auto _ : state) {
    ar.data.clear();  // keeps its storage, as a rollback ring does
    m->Serialize(ar);
    benchmark::DoNotOptimize(ar.data.data());
  }
  state.SetBytesProcessed(int64_t(state.iterations()) * int64_t(ar.data.size()));
}
BENCHMARK(BM_MachineSave)->Unit(benchmark::kMicrosecond);

void BM_MachineSaveAndLoad(benchmark::State& state) {
  auto m = std::make_unique<Machine>();
  m->Reset(true);
  Archive out = Archive::Writer();
  m->Serialize(out);
  Archive in = Archive::Reader(out.data);
  bool ok = true;
  for (auto _ : state) {
    out.data.clear();
    m->Serialize(out);
    in.pos = 0;
    in.ok = true;
    m->Serialize(in);
    ok = ok && in.Ok();
  }
  if (!ok) state.SkipWithError("a load failed");
}
BENCHMARK(BM_MachineSaveAndLoad)->Unit(benchmark::kMicrosecond);

}  // namespace
