// The cost of online play's rollback on the test disc: a snapshot kept, put back, and frames
// stepped again unseen. One rollback step is a snapshot plus a put-back plus one re-stepped frame;
// online play must fit eight re-stepped frames into one frame time (16.7 ms).
#include <benchmark/benchmark.h>

#include "port/port.h"

namespace {

// One port for the whole program, started once and run past the start-up program's CD wait.
port::Port* TestDiscPort() {
  static port::Port* p = [] {
    auto* made = new port::Port;
    made->options.disc = KESTRUNE_BINARY_DIR "/tests/disc/testdisc.cue";
    made->options.headless = true;
    made->options.backup = KESTRUNE_BINARY_DIR "/bench-rollback-backup.bin";
    if (!made->Init()) return static_cast<port::Port*>(nullptr);
    for (int i = 0; i < 200; ++i) made->RunFrame();
    return made;
  }();
  return p;
}

void BM_RollbackStep(benchmark::State& state) {
  port::Port* p = TestDiscPort();
  if (!p) return state.SkipWithError("the test disc did not start");
  std::vector<uint8_t> snapshot;
  for (auto _ : state) {
    p->KeepGame(snapshot);
    p->PutGameBack(snapshot);
    p->NetStep(0, 0, false, true);
  }
  state.counters["snapshot bytes"] = double(snapshot.size());
}
BENCHMARK(BM_RollbackStep)->Unit(benchmark::kMillisecond);

// What online play does after a wrong guess eight frames back: put the game back, then keep a
// snapshot and step again for each frame, the last one drawn.
void BM_RollbackEightFrames(benchmark::State& state) {
  port::Port* p = TestDiscPort();
  if (!p) return state.SkipWithError("the test disc did not start");
  std::vector<std::vector<uint8_t>> ring(9);
  p->KeepGame(ring[0]);
  for (auto _ : state) {
    p->PutGameBack(ring[0]);
    for (int g = 0; g < 8; ++g) {
      if (g) p->KeepGame(ring[g]);
      p->NetStep(0, 0, false, g == 7);
    }
  }
}
BENCHMARK(BM_RollbackEightFrames)->Unit(benchmark::kMillisecond);

void BM_KeepGame(benchmark::State& state) {
  port::Port* p = TestDiscPort();
  if (!p) return state.SkipWithError("the test disc did not start");
  std::vector<uint8_t> snapshot;
  for (auto _ : state) p->KeepGame(snapshot);
}
BENCHMARK(BM_KeepGame)->Unit(benchmark::kMicrosecond);

void BM_PutGameBack(benchmark::State& state) {
  port::Port* p = TestDiscPort();
  if (!p) return state.SkipWithError("the test disc did not start");
  std::vector<uint8_t> snapshot;
  p->KeepGame(snapshot);
  for (auto _ : state) p->PutGameBack(snapshot);
}
BENCHMARK(BM_PutGameBack)->Unit(benchmark::kMicrosecond);

void BM_HiddenFrame(benchmark::State& state) {
  port::Port* p = TestDiscPort();
  if (!p) return state.SkipWithError("the test disc did not start");
  for (auto _ : state) p->NetStep(0, 0, false, false);
}
BENCHMARK(BM_HiddenFrame)->Unit(benchmark::kMillisecond);

}  // namespace
