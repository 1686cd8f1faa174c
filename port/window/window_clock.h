// The clock the window's pacing, notes, cursor and logs read, so that tests advance time by hand
// instead of waiting for it.
#pragma once

#include <cstdint>

namespace port {

class WindowClock {
 public:
  virtual ~WindowClock() = default;
  // Nanoseconds, monotonic.
  virtual uint64_t NowNs() = 0;
  uint64_t NowMs() { return NowNs() / 1000000; }
  // Waits at least ns nanoseconds.
  virtual void Delay(uint64_t ns) = 0;
};

// SDL's tick clock and its precise delay.
WindowClock& SystemWindowClock();

// A clock that moves only when told to; Delay moves it by the delay.
class ManualWindowClock : public WindowClock {
 public:
  uint64_t NowNs() override { return now; }
  void Delay(uint64_t ns) override {
    now += ns;
    slept += ns;
  }
  uint64_t now = 1000000000;
  uint64_t slept = 0;
};

}  // namespace port
