/*
 * Imitates a poor connection on the sending side: a datagram is dropped, sent at once, or held in
 * a queue ordered by due time. Held ones leave only when Pump or Flush is called, so Pump has to
 * run often for the delays to come out right.
 */
#include "port/netplay/simulated_network.h"

#include <algorithm>

namespace port {

namespace {

// Any non-zero value: runs of the simulated network repeat.
constexpr uint64_t kGeneratorStart = 0x853C49E6748FEA9Bull;

}  // namespace

SimulatedNetwork::SimulatedNetwork(RelaySocket& socket, const NetClock& clock, int latency, int jitter, int loss)
    : socket_(socket),
      clock_(clock),
      // Out-of-range values from the command line would make the jitter's modulus zero or negative.
      latency_(std::max(0, latency)),
      jitter_(std::clamp(jitter, 0, 1 << 20)),
      loss_(std::clamp(loss, 0, 100)),
      generator_(kGeneratorStart) {}

uint64_t SimulatedNetwork::NextRandom() {
  generator_ = generator_ * 6364136223846793005ull + 1442695040888963407ull;
  // The low bits of such a generator repeat after short periods, so only the top 31 are used.
  return generator_ >> 33;
}

void SimulatedNetwork::SendTo(const NetAddress& to, const std::vector<uint8_t>& bytes) {
  if (loss_ != 0 && NextRandom() % 100 < uint64_t(loss_)) return;
  if (latency_ == 0 && jitter_ == 0) {
    socket_.Send(to, bytes.data(), bytes.size());
    return;
  }
  const uint64_t r = NextRandom();
  // With jitter 20 the remainder by 41 gives an offset of -20 to 20, so a latency of 50 becomes 30
  // to 70 ms.
  const int64_t offset = jitter_ != 0 ? int64_t(r % uint64_t(2 * jitter_ + 1)) - jitter_ : 0;
  const uint64_t due = clock_.Milliseconds() + uint64_t(std::max<int64_t>(0, int64_t(latency_) + offset));
  // upper_bound places a datagram behind those with the same due time, so ties keep their sending
  // order.
  const auto at = std::upper_bound(queue_.begin(), queue_.end(), due,
                                   [](uint64_t t, const Held& d) { return t < d.due; });
  queue_.insert(at, Held{due, to, bytes});
}

void SimulatedNetwork::Pump() {
  const uint64_t now = clock_.Milliseconds();
  while (!queue_.empty() && queue_.front().due <= now) {
    const Held& d = queue_.front();
    socket_.Send(d.to, d.bytes.data(), d.bytes.size());
    queue_.pop_front();
  }
}

void SimulatedNetwork::Flush() {
  for (const Held& d : queue_) socket_.Send(d.to, d.bytes.data(), d.bytes.size());
  queue_.clear();
}

}  // namespace port
