// The relay notes of a match: telling the other side that this one goes through its relay, and the
// one line that says how the other side is reached whenever that changes.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "port/netplay/match_link.h"
#include "port/netplay/net_address.h"

namespace port {

class RelayNotes {
 public:
  // What the start of the match learned of the ways to the other side, for the way line.
  struct Ways {
    bool typed = false;  // a joiner that typed the host's address
    const std::vector<NetAddress>* serviceAddresses = nullptr;  // the peer's, as the service gave them
    bool internetAddressKnown = false;
    bool forwardMade = false;
  };

  explicit RelayNotes(MatchLink& link) : link_(link) {}

  // Once per tick: a Reached for the other side while this one is relayed, and the one-time line
  // when the match turns out to go through a relay; true then, when the way is to be said again.
  bool Notice(uint64_t now);
  // The other side's Reached: it is relayed. True for the first, when the way is to be said again.
  bool TakeReached(uint64_t now);
  // The way line, when it differs from the last one said.
  void SayReached(const Ways& ways);
  // Either side goes through a relay (the other's word holds for 5 s).
  bool Relayed() const;

 private:
  MatchLink& link_;
  uint64_t lastReachedSend_ = 0;
  bool reachedSent_ = false;
  uint64_t lastReachedHeard_ = 0;
  bool relayAnnounced_ = false;
  std::string lastWayText_;
};

}  // namespace port
