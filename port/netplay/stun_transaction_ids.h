// The transaction identifiers of the relay client's STUN and TURN messages: twelve steps of a 64-bit
// linear congruential generator a message, one byte (the state's top byte) a step.
#pragma once

#include <cstdint>

#include "port/netplay/stun_message.h"

namespace port::stun {

class TransactionIds {
 public:
  explicit TransactionIds(uint64_t state = 1) : state_(state) {}

  // A fresh sequence from a clock's nanosecond count; the lowest bit is set so no seed is 0.
  void Seed(uint64_t nanoseconds) { state_ = nanoseconds | 1; }

  TransactionId Next();

  uint64_t State() const { return state_; }

 private:
  uint64_t state_;
};

}  // namespace port::stun
