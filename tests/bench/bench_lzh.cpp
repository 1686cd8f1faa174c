// Unpacking the committed real archive (mostly one 120,000-byte -lh5- entry).
#include <benchmark/benchmark.h>

#include <fstream>
#include <iterator>
#include <string>

#include "game/lzh.h"

// Loads the archive into memory before timing starts, so the loop measures unpacking without the
// file read.
static void BM_LzhReadArchive(benchmark::State& state) {
  std::ifstream in(std::string(KESTRUNE_SOURCE_DIR) + "/tests/game/data/lzh/mixed-level1.lzh", std::ios::binary);
  // The extra parentheses around the first iterator keep this from being parsed as a function
  // declaration.
  const std::vector<nemrecomp::u8> archive((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
  size_t bytes = 0;
  for (auto _ : state) {
    const auto entries = nemrecomp::lzh::Read(archive);
    for (const auto& e : entries) bytes += e.data.size();
    benchmark::DoNotOptimize(bytes);
  }
  // Already summed over every iteration, so it isn't multiplied by the iteration count; the rate
  // is in unpacked bytes, not archive bytes.
  state.SetBytesProcessed(int64_t(bytes));
}
BENCHMARK(BM_LzhReadArchive)->Unit(benchmark::kMicrosecond);
