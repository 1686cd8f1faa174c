// An online clock that moves only when a test advances it, so timers of many seconds run at once.
#pragma once

#include <cstdint>

#include "port/netplay/net_clock.h"

namespace testsupport {

class ManualNetClock final : public port::NetClock {
 public:
  // Starts well away from 0, which online code may take for "never".
  explicit ManualNetClock(uint64_t startMilliseconds = 1000000) : nanoseconds_(startMilliseconds * 1000000) {}

  uint64_t Milliseconds() const override { return nanoseconds_ / 1000000; }
  uint64_t Nanoseconds() const override { return nanoseconds_; }

  void Advance(uint64_t milliseconds) { nanoseconds_ += milliseconds * 1000000; }
  void AdvanceNanoseconds(uint64_t nanoseconds) { nanoseconds_ += nanoseconds; }

 private:
  uint64_t nanoseconds_;
};

}  // namespace testsupport
