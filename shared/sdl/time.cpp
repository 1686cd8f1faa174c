// Clocks and the precise wait the window's pacing relies on.
#include "shared/sdl/compat.h"

#include <sched.h>
#include <time.h>

#include <cerrno>

namespace recomp::sdl {

namespace {

constexpr uint64_t kNsPerSecond = 1'000'000'000;
// Sleeps end late by up to about a scheduler tick; the rest of the wait is spent yielding.
constexpr uint64_t kSpinNs = 1'000'000;

}  // namespace

uint64_t TicksNS() {
  static const uint64_t frequency = SDL_GetPerformanceFrequency();
  const uint64_t counter = SDL_GetPerformanceCounter();
  // Whole seconds and the remainder apart, so counter * 1e9 never overflows.
  return counter / frequency * kNsPerSecond + counter % frequency * kNsPerSecond / frequency;
}

uint64_t TicksMS() { return SDL_GetTicks64(); }

void DelayPrecise(uint64_t ns) {
  const uint64_t deadline = TicksNS() + ns;
  for (;;) {
    const uint64_t now = TicksNS();
    if (now >= deadline) return;
    const uint64_t remaining = deadline - now;
    if (remaining > kSpinNs) {
      const uint64_t sleep = remaining - kSpinNs;
      timespec span{time_t(sleep / kNsPerSecond), long(sleep % kNsPerSecond)};
      // An interrupted sleep simply goes round again: the deadline is re-read from the clock.
      clock_nanosleep(CLOCK_MONOTONIC, 0, &span, nullptr);
    } else {
      sched_yield();
    }
  }
}

}  // namespace recomp::sdl
