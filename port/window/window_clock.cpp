/*
 * Forwards time reads and waits to SDL through one static clock, built on the first call and
 * shared by all callers.
 */
#include "port/window/window_clock.h"

#include "shared/sdl/compat.h"

namespace port {

namespace {

class SdlClock : public WindowClock {
 public:
  uint64_t NowNs() override { return recomp::sdl::TicksNS(); }
  void Delay(uint64_t ns) override { recomp::sdl::DelayPrecise(ns); }
};

}  // namespace

WindowClock& SystemWindowClock() {
  static SdlClock clock;
  return clock;
}

}  // namespace port
