// The relay notes: telling the other side that this one goes through its relay, and the one line
// that says how the other side is reached whenever that changes.
#include <algorithm>
#include <cstdio>

#include "port/netplay/netplay.h"
#include "port/netplay/own_addresses.h"
#include "port/netplay/service_introduction.h"

namespace port {

namespace {

constexpr uint64_t kReachedEveryMs = 2000;
// With a note sent every 2 seconds, this window outlasts one lost note; two lost in a row can let
// it lapse.
constexpr uint64_t kReachedHeldMs = 5000;

bool Among(const std::vector<NetAddress>& list, const NetAddress& a) {
  return std::find(list.begin(), list.end(), a) != list.end();
}

}  // namespace

// Runs on every tick that gets this far in Ready. A relay in either direction counts, since the
// two directions can take different ways.
void Netplay::RelayNotice(uint64_t now) {
  const bool relayed = socket.Through(peer) || socket.HeardThrough(peer);
  if (relayed && (!reachedSent || now - lastReachedSend >= kReachedEveryMs)) {
    Send(NewDatagram(NetKind::kReached));
    reachedSent = true;
    lastReachedSend = now;
  }
  // Stands after the sending above, so the notes go on for the other side once the line has been
  // printed here.
  if (relayAnnounced) return;
  // A lastReachedHeard of 0 means that no note has come yet; without that test a clock still below
  // 5000 ms would read as one just heard.
  if (relayed || (lastReachedHeard != 0 && now - lastReachedHeard < kReachedHeldMs)) {
    relayAnnounced = true;
    std::fprintf(stderr, "online: the match goes through a relay\n");
    SayReached();
  }
}

void Netplay::SayReached() {
  const uint64_t now = clock.Milliseconds();
  std::string way;
  if (socket.Through(peer)) {
    way = "through this side's relay";
  } else if (lastReachedHeard != 0 && now - lastReachedHeard < kReachedHeldMs) {
    way = "directly to the other side's relay address (its side found no direct way)";
  } else if (settings.host || !joinCode.empty()) {
    uint32_t address = 0;
    uint16_t port = 0;
    // Ipv4 fails for a true IPv6 peer, which is therefore described as an internet address.
    const bool home = peer.Ipv4(address, port) && PrivateIPv4(address);
    way = std::string("directly, at ") + (home ? "a home network's address" : "an internet address");
    if (!serviceAddresses.empty())
      way += Among(serviceAddresses, peer) ? " the service gave"
                                           : " the service didn't give (its strict router's own port for this side)";
  } else {
    way = "directly, at the address typed";
  }
  const bool allocated = socket.Client().CurrentState() == RelayClient::kAllocated;
  const bool internetAddressKnown = intro && !intro->Stun().SeenAs().empty();
  const bool forwardMade = intro && intro->Forward().ok;
  // Sending and receiving are told apart: this side may send directly while the peer's packets
  // still arrive through the relay. A direct arrival takes precedence when both hold.
  if (socket.HeardDirectly(peer)) {
    way += "; its packets come directly";
  } else if (allocated && socket.HeardThrough(peer)) {
    way += "; its packets come through this side's relay (no direct way answered)";
  }
  // Only the way is compared, so a change in the internet address, forward or relay state alone
  // prints nothing.
  if (way == lastWayText) return;
  lastWayText = way;
  std::fprintf(stderr,
               "online: the other side is reached %s. This side's ways: internet address %s, router's forward %s, "
               "relay %s\n",
               way.c_str(), internetAddressKnown ? "known" : "unknown", forwardMade ? "made" : "none",
               allocated ? "ready" : "none");
}

// Worked out afresh on every call, so unlike relayAnnounced it turns false again once no relay is
// in use and the last note is 5 seconds old.
bool Netplay::Relayed() const {
  const uint64_t now = clock.Milliseconds();
  return socket.Through(peer) || socket.HeardThrough(peer) ||
         (lastReachedHeard != 0 && now - lastReachedHeard < kReachedHeldMs);
}

}  // namespace port
