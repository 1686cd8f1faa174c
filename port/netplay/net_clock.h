// The one source of online time: steady milliseconds for every timer of online play, and
// nanoseconds to seed its generators. Online code reads time only through a NetClock it is given,
// so tests drive the timers with a clock they advance by hand.
#pragma once

#include <cstdint>

namespace port {

class NetClock {
 public:
  virtual ~NetClock() = default;
  // Milliseconds of a steady clock; datagram fields carry the low 32 bits.
  virtual uint64_t Milliseconds() const = 0;
  // Nanoseconds of the same clock.
  virtual uint64_t Nanoseconds() const = 0;
};

// The system's steady clock, shared by the whole program.
const NetClock& SteadyNetClock();

}  // namespace port
