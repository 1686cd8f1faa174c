/*
 * Works out from the socket's records and the other side's Reached messages whether a match is
 * relayed, then tells the other side and the log. Notice sends Reached at intervals while this
 * side is relayed, and TakeReached stamps the arrival of the other side's. That stamp counts as
 * proof for a limited time. Notice, SayReached and Relayed all read it, and zero means that no
 * Reached has come.
 */
#include "port/netplay/relay_notes.h"

#include <algorithm>
#include <cstdio>

#include "port/netplay/datagrams.h"
#include "port/netplay/own_addresses.h"

namespace port {

namespace {

constexpr uint64_t kReachedEveryMs = 2000;
// Longer than two send intervals, so one lost Reached changes nothing: heard at 10000 and lost at
// 12000, the next at 14000 comes 4000 ms after the last, still within the hold.
constexpr uint64_t kReachedHeldMs = 5000;

bool Among(const std::vector<NetAddress>& list, const NetAddress& a) {
  return std::find(list.begin(), list.end(), a) != list.end();
}

}  // namespace

bool RelayNotes::Notice(uint64_t now) {
  const RelaySocket& socket = link_.Socket();
  const bool relayed = socket.Through(link_.Peer()) || socket.HeardThrough(link_.Peer());
  if (relayed && (!reachedSent_ || now - lastReachedSend_ >= kReachedEveryMs)) {
    link_.Send(NewDatagram(NetKind::kReached));
    reachedSent_ = true;
    lastReachedSend_ = now;
  }
  // The send above has to come before this return, because it goes on as long as this side is
  // relayed while the announcement is made once.
  if (relayAnnounced_) return false;
  if (!relayed && !(lastReachedHeard_ != 0 && now - lastReachedHeard_ < kReachedHeldMs)) return false;
  relayAnnounced_ = true;
  std::fprintf(stderr, "online: the match goes through a relay\n");
  return true;
}

bool RelayNotes::TakeReached(uint64_t now) {
  const bool first = lastReachedHeard_ == 0;
  lastReachedHeard_ = now;
  return first;
}

void RelayNotes::SayReached(const Ways& ways) {
  const RelaySocket& socket = link_.Socket();
  const NetAddress& peer = link_.Peer();
  const uint64_t now = link_.Now();
  std::string way;
  if (socket.Through(peer)) {
    way = "through this side's relay";
  } else if (lastReachedHeard_ != 0 && now - lastReachedHeard_ < kReachedHeldMs) {
    way = "directly to the other side's relay address (its side found no direct way)";
  } else if (!ways.typed) {
    uint32_t address = 0;
    uint16_t port = 0;
    const bool home = peer.Ipv4(address, port) && PrivateIPv4(address);
    way = std::string("directly, at ") + (home ? "a home network's address" : "an internet address");
    if (ways.serviceAddresses && !ways.serviceAddresses->empty())
      way += Among(*ways.serviceAddresses, peer)
                 ? " the service gave"
                 : " the service didn't give (its strict router's own port for this side)";
  } else {
    way = "directly, at the address typed";
  }
  const bool allocated = socket.Client().CurrentState() == RelayClient::kAllocated;
  if (socket.HeardDirectly(peer)) {
    way += "; its packets come directly";
  } else if (allocated && socket.HeardThrough(peer)) {
    way += "; its packets come through this side's relay (no direct way answered)";
  }
  // The way text alone is compared: a change in it, such as direct packets starting to come,
  // prints the line again, while a change in the forward alone does not.
  if (way == lastWayText_) return;
  lastWayText_ = way;
  std::fprintf(stderr,
               "online: the other side is reached %s. This side's ways: internet address %s, router's forward %s, "
               "relay %s\n",
               way.c_str(), ways.internetAddressKnown ? "known" : "unknown", ways.forwardMade ? "made" : "none",
               allocated ? "ready" : "none");
}

bool RelayNotes::Relayed() const {
  const uint64_t now = link_.Now();
  const RelaySocket& socket = link_.Socket();
  return socket.Through(link_.Peer()) || socket.HeardThrough(link_.Peer()) ||
         (lastReachedHeard_ != 0 && now - lastReachedHeard_ < kReachedHeldMs);
}

}  // namespace port
