// The send path's simulated bad network (--net-fake): datagrams held back by a latency with jitter or
// dropped at a loss rate, the same way every run. With none set it sends at once.
#pragma once

#include <cstdint>
#include <deque>
#include <vector>

#include "port/netplay/net_address.h"
#include "port/netplay/net_clock.h"
#include "port/netplay/relay_socket.h"

namespace port {

class SimulatedNetwork {
 public:
  struct Held {
    uint64_t due;
    NetAddress to;
    std::vector<uint8_t> bytes;
  };

  // Milliseconds, milliseconds, percent; values out of range are brought into it.
  SimulatedNetwork(RelaySocket& socket, const NetClock& clock, int latency, int jitter, int loss);

  void SendTo(const NetAddress& to, const std::vector<uint8_t>& bytes);
  // Sends every held datagram whose time has come.
  void Pump();
  // Sends everything held, due or not.
  void Flush();
  size_t HeldCount() const { return queue_.size(); }

 private:
  uint64_t NextRandom();

  RelaySocket& socket_;
  const NetClock& clock_;
  int latency_, jitter_, loss_;
  uint64_t generator_;
  std::deque<Held> queue_;
};

}  // namespace port
