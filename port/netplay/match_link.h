// The link to the other player that every part of a match speaks through: the game's socket, the send
// path, the peer's address and when the peer was last heard.
#pragma once

#include <cstdint>
#include <cstdio>
#include <vector>

#include "port/netplay/net_address.h"
#include "port/netplay/net_clock.h"
#include "port/netplay/relay_socket.h"
#include "port/netplay/simulated_network.h"

namespace port {

class MatchLink {
 public:
  MatchLink(const NetClock& clock, int latency, int jitter, int loss)
      : clock_(clock), socket_(clock), network_(socket_, clock, latency, jitter, loss) {}
  MatchLink(const MatchLink&) = delete;
  MatchLink& operator=(const MatchLink&) = delete;

  const NetClock& Clock() const { return clock_; }
  uint64_t Now() const { return clock_.Milliseconds(); }
  RelaySocket& Socket() { return socket_; }
  const RelaySocket& Socket() const { return socket_; }
  SimulatedNetwork& Network() { return network_; }
  const SimulatedNetwork& Network() const { return network_; }

  const NetAddress& Peer() const { return peer_; }
  void SetPeer(const NetAddress& peer) { peer_ = peer; }

  // Through the simulated network when --net-fake set one, else at once.
  void SendTo(const NetAddress& to, const std::vector<uint8_t>& bytes) { network_.SendTo(to, bytes); }
  void Send(const std::vector<uint8_t>& bytes) { network_.SendTo(peer_, bytes); }
  void Pump() { network_.Pump(); }
  // Past the simulated network, straight through the socket.
  void SendNow(const NetAddress& to, const std::vector<uint8_t>& bytes) {
    socket_.Send(to, bytes.data(), bytes.size());
  }

  // Anything the peer sends that belongs to the match or its start keeps the silence timers off.
  void Heard(uint64_t now) { lastHeard_ = now; }
  uint64_t LastHeard() const { return lastHeard_; }

  // A datagram of the peer whose counts cannot be (past what this side sent, or behind what the
  // peer itself said before) is dropped and counted here; the first is logged, the rest would
  // only flood the log.
  void Refused() {
    if (refused_++ == 0)
      std::fprintf(stderr, "online: the other side sent a datagram whose counts cannot be; such datagrams are dropped\n");
  }
  uint64_t RefusedCount() const { return refused_; }

 private:
  const NetClock& clock_;
  RelaySocket socket_;
  SimulatedNetwork network_;
  NetAddress peer_;
  uint64_t lastHeard_ = 0;
  uint64_t refused_ = 0;
};

}  // namespace port
