// Headless frames of the game program on the built-in test disc, as `kestrune --headless` runs
// them (software video, the runtime dispatching, no translations of the disc's code).
#include <benchmark/benchmark.h>

#include "port/port.h"

static void BM_HeadlessFrames(benchmark::State& state) {
  port::Port p;
  p.options.disc = KESTRUNE_BINARY_DIR "/tests/disc/testdisc.cue";
  p.options.headless = true;
  p.options.backup = KESTRUNE_BINARY_DIR "/bench-backup.bin";
  if (!p.Init()) {
    state.SkipWithError("the test disc did not start");
    return;
  }
  // Past the start-up program's CD wait, into the disc's own program.
  for (int i = 0; i < 200; ++i) p.RunFrame();
  uint64_t frames = 0;
  for (auto _ : state) {
    p.RunFrame();
    ++frames;
  }
  state.counters["frames/s"] = benchmark::Counter(double(frames), benchmark::Counter::kIsRate);
  p.Shutdown();
}
BENCHMARK(BM_HeadlessFrames)->Unit(benchmark::kMillisecond);
