// The match's one socket: the game socket for direct traffic, plus a second socket through which
// a TURN relay carries datagrams to peers that cannot be reached directly. The rest of online play
// sends and receives only through Send and Receive here. Main thread only; nothing blocks.
#pragma once

#include <cstddef>
#include <cstdint>
#include <string>
#include <vector>

#include "port/netplay/net_address.h"
#include "port/netplay/net_clock.h"
#include "port/netplay/relay_client.h"
#include "port/netplay/udp_socket.h"

namespace port {

class RelaySocket : public UdpSocket {
 public:
  // Debug lines ("relay: ") follow NEMRECOMP_NET_DEBUG as it is when the socket is made.
  explicit RelaySocket(const NetClock& clock = SteadyNetClock());

  // Starts a session on the first server and sends its first Allocate at once; nothing when the
  // list is empty. The relay's socket refuses dual stack when this socket was told to.
  void StartRelay(const std::vector<NetAddress>& servers, const std::string& username, const std::string& credential,
                  bool relayOnly);

  // Moves on from a server that does not allocate, runs the client's timers, sends what it queued.
  void Tick();

  // The relayed address as "a.b.c.d:port" while allocated, else empty.
  std::string RelayAddress() const;

  // Lets the peer's IPv4 (plain or mapped) through the relay; others are ignored.
  void Permit(const NetAddress& peer);

  bool HeardThrough(const NetAddress& peer) const;
  bool HeardDirectly(const NetAddress& peer) const;

  // Whether datagrams to the peer now go through the relay: in relay-only mode whenever the relay
  // is allocated and reaches it, otherwise only for peers heard through the relay and never directly.
  bool Through(const NetAddress& peer) const;

  // One datagram to a peer, relayed when Through says so. The count when it went through the
  // relay, 0 when relay-only mode dropped it, otherwise the game socket's result.
  long Send(const NetAddress& to, const void* data, size_t count);

  // One datagram through the relay whatever the heard lists say; the count, or 0 when the relay
  // cannot carry it.
  long SendRelayed(const NetAddress& to, const void* data, size_t count);

  // The next datagram for the match, relayed or direct, and its sender; -1 when none waits.
  long Receive(void* buffer, size_t size, NetAddress& from);

  const RelayClient& Client() const { return client_; }
  const UdpSocket& RelaysSocket() const { return relay_; }
  void SetDebug(bool on) { debug_ = on; }

 private:
  bool IsCurrentServer(const NetAddress& address) const;
  bool RelayCarries(const NetAddress& peer, uint32_t& address, uint16_t& port) const;
  long SendThroughRelay(uint32_t address, uint16_t port, const void* data, size_t count);
  void SendToServer(const std::vector<uint8_t>& message);
  static void Remember(std::vector<NetAddress>& list, const NetAddress& address);

  const NetClock& clock_;
  UdpSocket relay_;
  RelayClient client_;
  NetAddress server_;
  std::vector<NetAddress> servers_;
  size_t nextServer_ = 0;
  std::string username_;
  std::string credential_;
  bool relayOnly_ = false;
  bool stopReported_ = false;
  bool debug_ = false;
  int32_t relayedSendLines_ = 0;
  int32_t relayedReceiveLines_ = 0;
  int32_t directSendLines_ = 0;
  std::vector<NetAddress> heardDirectly_;
  std::vector<NetAddress> heardThrough_;
  std::vector<uint8_t> relayBuffer_;
};

}  // namespace port
