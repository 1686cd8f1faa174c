/*
 * Advances the generator once per id byte and keeps the state, so successive ids continue one
 * sequence.
 */
#include "port/netplay/stun_transaction_ids.h"

namespace port::stun {

TransactionId TransactionIds::Next() {
  TransactionId id{};
  for (uint8_t& byte : id) {
    state_ = state_ * 6364136223846793005ull + 1442695040888963407ull;
    byte = uint8_t(state_ >> 56);
  }
  return id;
}

}  // namespace port::stun
