/*
 * Checks the wrapper's clocks against each other and its precise delay against the nanosecond
 * clock, in real time.
 */
#include <gtest/gtest.h>

#include "shared/sdl/compat.h"

namespace {

using recomp::sdl::DelayPrecise;
using recomp::sdl::TicksNS;

TEST(PreciseDelay, NeverReturnsBeforeItsDeadline) {
  // Waits around the point where sleeping gives way to yielding, and a few frame-sized ones.
  for (const uint64_t wait : {0ull, 1ull, 50'000ull, 999'999ull, 1'000'000ull, 1'000'001ull, 1'500'000ull,
                              2'000'000ull, 4'166'667ull, 8'333'333ull}) {
    // Repeated, since one round could pass by lucky timing.
    for (int round = 0; round < 3; ++round) {
      const uint64_t start = TicksNS();
      DelayPrecise(wait);
      // Only the lower bound is checked: a busy machine may return late.
      EXPECT_GE(TicksNS() - start, wait) << "wait " << wait;
    }
  }
}

TEST(Clocks, NanosecondsAreMonotonicAndAgreeWithMilliseconds) {
  uint64_t previous = TicksNS();
  for (int i = 0; i < 10000; ++i) {
    const uint64_t now = TicksNS();
    // Equal readings are allowed, as the clock may not tick between two calls.
    ASSERT_GE(now, previous);
    previous = now;
  }
  ASSERT_EQ(SDL_InitSubSystem(SDL_INIT_TIMER), 0);
  const uint64_t ms0 = recomp::sdl::TicksMS(), ns0 = TicksNS();
  DelayPrecise(20'000'000);
  const uint64_t ms = recomp::sdl::TicksMS() - ms0, ns = TicksNS() - ns0;
  // Whole milliseconds and the gap between the paired readings can put the two apart, hence the 2
  // ms of tolerance.
  EXPECT_NEAR(double(ms), double(ns) / 1e6, 2.0);
  SDL_QuitSubSystem(SDL_INIT_TIMER);
}

}  // namespace
