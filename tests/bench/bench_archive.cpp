// Writing and reading a machine-sized stream of memories: the floor under every save state.
#include <benchmark/benchmark.h>

#include "console/archive.h"

static void BM_ArchiveRoundTrip(benchmark::State& state) {
  std::vector<std::vector<uint8_t>> memories;
  for (size_t size : {1u << 20, 1u << 20, 1u << 19, 1u << 19, 1u << 18, 1u << 18, 1u << 19, 1u << 12})
    memories.emplace_back(size, 0x5A);
  for (auto _ : state) {
    auto w = nemrecomp::Archive::Writer();
    w.data.reserve(5u << 20);
    for (auto& m : memories) w.Bytes(m);
    auto r = nemrecomp::Archive::Reader(std::move(w.data));
    for (auto& m : memories) r.FixedBytes(m);
    benchmark::DoNotOptimize(r.ok);
  }
}
BENCHMARK(BM_ArchiveRoundTrip)->Unit(benchmark::kMicrosecond);
