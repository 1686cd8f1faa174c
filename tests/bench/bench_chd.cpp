// Reading a whole CHD disc image sector by sector, as the game's file loads and CD audio do: each
// pass opens the image afresh, so every hunk is decompressed once.
#include <benchmark/benchmark.h>

#include <string>

#include "shared/disc/disc_image.h"

static void BM_ChdSequential(benchmark::State& state, const char* name) {
  const std::string path = std::string(KESTRUNE_BINARY_DIR) + "/tests/disc/" + name;
  uint64_t bytes = 0;
  for (auto _ : state) {
    port::DiscImage image;
    if (!image.Open(path)) {
      state.SkipWithError(("cannot open " + path).c_str());
      return;
    }
    uint8_t sector[2352];
    for (const auto& t : image.tracks)
      for (uint32_t s = 0; t.start + s <= t.last; ++s) {
        if (!image.ReadRaw(t, s, sector)) {
          state.SkipWithError("a sector did not read");
          return;
        }
        bytes += sizeof sector;
      }
    benchmark::DoNotOptimize(sector[0]);
  }
  state.SetBytesProcessed(int64_t(bytes));
}
BENCHMARK_CAPTURE(BM_ChdSequential, default_codecs, "testdisc.chd")->Unit(benchmark::kMillisecond);
BENCHMARK_CAPTURE(BM_ChdSequential, cdlz, "testdisc-cdlz.chd")->Unit(benchmark::kMillisecond);
BENCHMARK_CAPTURE(BM_ChdSequential, cdzl, "testdisc-cdzl.chd")->Unit(benchmark::kMillisecond);
BENCHMARK_CAPTURE(BM_ChdSequential, cdfl, "testdisc-cdfl.chd")->Unit(benchmark::kMillisecond);
BENCHMARK_CAPTURE(BM_ChdSequential, uncompressed, "testdisc-none.chd")->Unit(benchmark::kMillisecond);
