// The cost of online play's rollback on the test disc: a snapshot kept, put back, and frames
// stepped again unseen. One rollback step is a snapshot plus a put-back plus one re-stepped frame;
// online play must fit eight re-stepped frames into one frame time (16.7 ms).
#include <benchmark/benchmark.h>

#include "port/netplay/datagrams.h"
#include "port/netplay/nembra_net_game.h"
#include "port/netplay/netplay.h"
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

// A whole online frame with the network's own work: the peer's Inputs taken, Ready's pass over the
// socket, and a Frame whose guess of eight frames back was wrong, so it puts the game back and
// steps eight frames again before the shown one.
void BM_NetplayFrameRollingBackEight(benchmark::State& state) {
  port::Port* p = TestDiscPort();
  if (!p) return state.SkipWithError("the test disc did not start");
  port::NembraNetGame game(p);
  port::Netplay match(port::Netplay::Settings{});
  std::string error;
  if (!match.Socket().Open(0, error)) return state.SkipWithError(error.c_str());
  port::UdpSocket peer;
  if (!peer.Open(0, error)) return state.SkipWithError(error.c_str());
  match.SetPeer(port::NetAddress::FromIpv4(0x7F000001, peer.LocalPort()));
  match.StartAt(0);
  match.Rollback().ResumeAtForTest(p->frame);
  match.Link().Heard(port::SteadyNetClock().Milliseconds());
  for (int i = 0; i < 8; ++i) match.Frame(game, 0, false);
  port::InputsFields inputs;
  uint16_t word = 0x0100;
  std::vector<uint8_t> drain(2048);
  port::NetAddress from;
  for (auto _ : state) {
    // Always other than the guess, which repeats the last word received.
    word ^= 0x0500;
    inputs.first = uint32_t(match.Rollback().PeerInputCount());
    inputs.frame = inputs.first;
    inputs.peerInputCount = uint32_t(match.Rollback().OwnInputCount());
    inputs.inputs = {word};
    inputs.sendTime = uint32_t(port::SteadyNetClock().Milliseconds());
    const std::vector<uint8_t> d = port::BuildInputs(inputs);
    match.Take(d.data(), d.size());
    match.Link().Heard(port::SteadyNetClock().Milliseconds());
    match.Ready(p->frame);
    match.Frame(game, 0, false);
    while (peer.Receive(drain.data(), drain.size(), from) >= 0) {
    }
  }
  const port::MatchRollback::Figures& figures = match.Rollback().Counts();
  state.counters["frames again"] = double(figures.framesRunAgain) / double(figures.rollbacks ? figures.rollbacks : 1);
}
BENCHMARK(BM_NetplayFrameRollingBackEight)->Unit(benchmark::kMillisecond);

// A frame played and shown, for comparison with the hidden one.
void BM_ShownFrame(benchmark::State& state) {
  port::Port* p = TestDiscPort();
  if (!p) return state.SkipWithError("the test disc did not start");
  for (auto _ : state) p->NetStep(0, 0, true, true);
}
BENCHMARK(BM_ShownFrame)->Unit(benchmark::kMillisecond);

void BM_KeepGame(benchmark::State& state) {
  port::Port* p = TestDiscPort();
  if (!p) return state.SkipWithError("the test disc did not start");
  std::vector<uint8_t> snapshot;
  for (auto _ : state) p->KeepGame(snapshot);
}
BENCHMARK(BM_KeepGame)->Unit(benchmark::kMicrosecond);

// Rollback keeps each frame into the snapshot of a frame several keeps before it: the storage is
// long out of the caches by then.
void BM_KeepGameIntoRing(benchmark::State& state) {
  port::Port* p = TestDiscPort();
  if (!p) return state.SkipWithError("the test disc did not start");
  std::vector<std::vector<uint8_t>> ring(9);
  for (std::vector<uint8_t>& snapshot : ring) p->KeepGame(snapshot);
  size_t next = 0;
  for (auto _ : state) {
    p->KeepGame(ring[next]);
    next = (next + 1) % ring.size();
  }
}
BENCHMARK(BM_KeepGameIntoRing)->Unit(benchmark::kMicrosecond);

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
