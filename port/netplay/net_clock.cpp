/*
 * Serves online time from std::chrono's steady clock, which does not go backwards when the
 * system's date changes, through one stateless object built on the first call.
 */
#include "port/netplay/net_clock.h"

#include <chrono>

namespace port {

namespace {

class SteadyClock final : public NetClock {
 public:
  uint64_t Milliseconds() const override { return Nanoseconds() / 1000000; }
  uint64_t Nanoseconds() const override {
    return uint64_t(
        std::chrono::duration_cast<std::chrono::nanoseconds>(std::chrono::steady_clock::now().time_since_epoch())
            .count());
  }
};

}  // namespace

const NetClock& SteadyNetClock() {
  static const SteadyClock clock;
  return clock;
}

}  // namespace port
