// The headless rollback test: the game is run as online play's rollback runs it, without a
// network, so that putting it back and stepping it again must give the very same run.
#include <cstdio>
#include <vector>

#include "port/port.h"
#include "port/states/rollback.h"

namespace port {

namespace {

// Deeper rollbacks than this would hold gigabytes of snapshots; online play goes back far less.
constexpr uint64_t kMostFramesBack = 1024;

Movie::Pads MovieInputs(const Movie& movie, uint64_t frame) {
  auto it = movie.entries.upper_bound(frame);
  if (it == movie.entries.begin()) return {0, 0};
  return std::prev(it)->second;
}

}  // namespace

int RollbackTest(Port& port, const std::string& text) {
  unsigned long long every = 0, back = 0, madeUp = 0;
  std::sscanf(text.c_str(), "%llu:%llu:%llu", &every, &back, &madeUp);
  if (back > kMostFramesBack) {
    std::fprintf(stderr, "rollback test: at most %llu frames back\n", (unsigned long long)kMostFramesBack);
    return 2;
  }
  const uint64_t ringSize = back + 1;
  std::vector<std::vector<uint8_t>> ring(ringSize);
  uint32_t x = 0x12345678;
  uint64_t rollbacks = 0;
  const uint64_t frames = port.options.frames;
  while ((frames == 0 || port.frame < frames) && !port.quitRequested) {
    uint64_t f = port.frame;
    Movie::Pads inputs = MovieInputs(port.movie, f);
    if (madeUp && every && back) {
      x ^= x << 13;
      x ^= x >> 17;
      x ^= x << 5;
      inputs = {uint16_t(x), uint16_t(x >> 16)};
    }
    port.KeepGame(ring[f % ringSize]);
    port.NetStep(inputs.first, inputs.second, true, true);
    f = port.frame;
    if (port.options.shotEvery && f % port.options.shotEvery == 1) {
      char path[1024];
      std::snprintf(path, sizeof path, "%s%06llu.png", port.options.shotPrefix.c_str(), (unsigned long long)f);
      port.SaveShot(path);
    }
    if (every && back && f % every == 0 && f > back) {
      const uint64_t s = f - back;
      port.PutGameBack(ring[s % ringSize]);
      for (uint64_t g = s; g < f; ++g) {
        const Movie::Pads again = MovieInputs(port.movie, g);
        if (g != s) port.KeepGame(ring[g % ringSize]);
        port.NetStep(again.first, again.second, false, g + 1 == f);
      }
      ++rollbacks;
    }
    if (port.hashLog) std::fprintf(port.hashLog, "%llu %08x\n", (unsigned long long)f, port.GameHash());
  }
  std::fprintf(stderr, "rollback test: %llu frames, %llu rollbacks of %llu frames\n", (unsigned long long)port.frame,
               (unsigned long long)rollbacks, back);
  return 0;
}

}  // namespace port
