/*
 * Carries a match's datagrams over the game socket or through a relay, choosing for each peer from
 * what has been heard so far. StartRelay opens a second socket and begins the client's session,
 * which Tick then drives. Receive calls Tick, so reading the socket also keeps the session moving.
 * Receive records senders as heard directly or through the relay, and Through reads those two
 * lists to route Send.
 */
#include "port/netplay/relay_socket.h"

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <cstring>

namespace port {

namespace {

constexpr int32_t kDebugLines = 40;
constexpr size_t kHeardLimit = 64;
// A whole UDP datagram, so an indication is never cut short before it is parsed.
constexpr size_t kRelayBufferSize = 65536;

}  // namespace

RelaySocket::RelaySocket(const NetClock& clock)
    : clock_(clock), debug_(std::getenv("NEMRECOMP_NET_DEBUG") != nullptr), relayBuffer_(kRelayBufferSize) {}

void RelaySocket::StartRelay(const std::vector<NetAddress>& servers, const std::string& username,
                             const std::string& credential, bool relayOnly) {
  if (servers.empty()) return;
  servers_ = servers;
  username_ = username;
  credential_ = credential;
  relayOnly_ = relayOnly;
  relay_.SetName("the relay's");
  if (RefusesDualStack()) relay_.RefuseDualStack();
  std::string error;
  if (!relay_.Open(0, error)) {
    std::fprintf(stderr, "online: no relay: %s\n", error.c_str());
    return;
  }
  server_ = servers_[0];
  // This index is also the one-based number of the current server, which Tick's log line relies
  // on: at 1 it reports server 1 and then moves to index 1, the second.
  nextServer_ = 1;
  client_.Restart(clock_.Milliseconds(), clock_.Nanoseconds(), username_, credential_);
  Tick();
}

bool RelaySocket::IsCurrentServer(const NetAddress& address) const {
  if (address == server_) return true;
  // A server given in another form than the one its answers arrive in is still the same server.
  uint32_t a = 0, b = 0;
  uint16_t aPort = 0, bPort = 0;
  return address.Ipv4(a, aPort) && server_.Ipv4(b, bPort) && a == b && aPort == bPort;
}

void RelaySocket::SendToServer(const std::vector<uint8_t>& message) {
  if (!message.empty()) relay_.Send(server_, message.data(), message.size());
}

void RelaySocket::Tick() {
  if (client_.CurrentState() == RelayClient::kOff) return;
  const uint64_t now = clock_.Milliseconds();
  // A server is given up after more than 1200 ms of silence, or when it fails before giving an
  // address. The count starts anew with each Restart, so with three silent servers the third is
  // tried a little after 2400 ms.
  const bool stillAllocating = client_.CurrentState() == RelayClient::kAllocating && now - client_.Started() > 1200;
  const bool failedUnallocated = client_.CurrentState() == RelayClient::kFailed && client_.RelayedPort() == 0;
  if ((stillAllocating || failedUnallocated) && nextServer_ < servers_.size()) {
    const std::string reason = stillAllocating ? std::string("no answer") : client_.Reason();
    std::fprintf(stderr, "online: the relay server %zu of %zu: %s; trying the next\n", nextServer_, servers_.size(),
                 reason.c_str());
    server_ = servers_[nextServer_++];
    client_.Restart(now, clock_.Nanoseconds(), username_, credential_);
  }
  for (const auto& message : client_.Poll(now)) SendToServer(message);
  if (client_.CurrentState() == RelayClient::kFailed && !stopReported_) {
    stopReported_ = true;
    std::fprintf(stderr, "online: the relay stopped: %s\n", client_.Reason().c_str());
  }
}

std::string RelaySocket::RelayAddress() const {
  if (client_.CurrentState() != RelayClient::kAllocated) return {};
  return AddressText(client_.RelayedAddress(), uint16_t(client_.RelayedPort()));
}

void RelaySocket::Permit(const NetAddress& peer) {
  uint32_t address = 0;
  uint16_t port = 0;
  if (client_.CurrentState() != RelayClient::kOff && peer.Ipv4(address, port)) client_.AddPermit(address);
}

bool RelaySocket::HeardThrough(const NetAddress& peer) const {
  // The list outlives the allocation, so the state is checked too: once the relay stops, an old
  // entry no longer counts.
  return client_.CurrentState() == RelayClient::kAllocated &&
         std::find(heardThrough_.begin(), heardThrough_.end(), peer) != heardThrough_.end();
}

bool RelaySocket::HeardDirectly(const NetAddress& peer) const {
  return std::find(heardDirectly_.begin(), heardDirectly_.end(), peer) != heardDirectly_.end();
}

// Fills address and port on the way to its answer, so callers use them only after true. The relay
// server itself doesn't count as a peer.
bool RelaySocket::RelayCarries(const NetAddress& peer, uint32_t& address, uint16_t& port) const {
  return client_.CurrentState() == RelayClient::kAllocated && !IsCurrentServer(peer) && peer.Ipv4(address, port) &&
         client_.Reaches(address);
}

bool RelaySocket::Through(const NetAddress& peer) const {
  uint32_t address = 0;
  uint16_t port = 0;
  if (!RelayCarries(peer, address, port)) return false;
  if (relayOnly_) return true;
  // A direct packet outweighs the relay for good, since entries are not removed: a peer heard
  // through the relay first and directly later moves to the direct way.
  return HeardThrough(peer) && !HeardDirectly(peer);
}

long RelaySocket::SendThroughRelay(uint32_t address, uint16_t port, const void* data, size_t count) {
  // A TURN server drops data for a peer without a permission, so the address is put forward before
  // anything is sent to it.
  client_.AddPermit(address);
  const std::vector<uint8_t> indication = client_.SendIndication(address, port, data, count);
  if (indication.empty()) return 0;
  const long sent = relay_.Send(server_, indication.data(), indication.size());
  // Gives the caller's own count, not the size of the longer indication, so 100 bytes sent count
  // as 100 either way.
  return sent < 0 ? sent : long(count);
}

long RelaySocket::Send(const NetAddress& to, const void* data, size_t count) {
  uint32_t address = 0;
  uint16_t port = 0;
  if (Through(to)) {
    to.Ipv4(address, port);
    if (debug_ && relayedSendLines_ < kDebugLines) {
      ++relayedSendLines_;
      std::fprintf(stderr, "relay: to %s through the relay (%zu bytes)\n", AddressText(address, port).c_str(), count);
    }
    return SendThroughRelay(address, port, data, count);
  }
  if (relayOnly_ && client_.CurrentState() == RelayClient::kAllocated) return 0;
  if (debug_ && client_.CurrentState() != RelayClient::kOff && directSendLines_ < kDebugLines) {
    ++directSendLines_;
    if (!to.Ipv4(address, port)) {
      address = 0;
      port = 0;
    }
    std::fprintf(stderr, "relay: to %s directly (ready %d, failed %d)\n", AddressText(address, port).c_str(),
                 client_.CurrentState() == RelayClient::kAllocated ? 1 : 0,
                 client_.CurrentState() == RelayClient::kFailed ? 1 : 0);
  }
  return UdpSocket::Send(to, data, count);
}

long RelaySocket::SendRelayed(const NetAddress& to, const void* data, size_t count) {
  uint32_t address = 0;
  uint16_t port = 0;
  if (!RelayCarries(to, address, port)) return 0;
  return SendThroughRelay(address, port, data, count);
}

void RelaySocket::Remember(std::vector<NetAddress>& list, const NetAddress& address) {
  // Each address is kept once, and a full list takes no newcomers, which bounds both its size and
  // the search.
  if (list.size() < kHeardLimit && std::find(list.begin(), list.end(), address) == list.end()) {
    list.push_back(address);
  }
}

long RelaySocket::Receive(void* buffer, size_t size, NetAddress& from) {
  Tick();
  while (client_.CurrentState() != RelayClient::kOff) {
    NetAddress sender;
    const long got = relay_.Receive(relayBuffer_.data(), relayBuffer_.size(), sender);
    if (got < 0) break;
    // A late answer from a server that Tick has already left is dropped here, before it can reach
    // the new session.
    if (!IsCurrentServer(sender)) continue;
    const uint8_t* payload = nullptr;
    size_t length = 0;
    uint32_t peerAddress = 0;
    uint16_t peerPort = 0;
    const auto taken =
        client_.Take(relayBuffer_.data(), size_t(got), payload, length, peerAddress, peerPort, clock_.Milliseconds());
    // Take consumes the session's own messages, and Tick then sends what the client queued because
    // of them. A datagram too long for the caller's buffer is dropped whole, not cut.
    if (taken != RelayClient::kRelayedDatagram || length > size) {
      Tick();
      continue;
    }
    if (length) std::memcpy(buffer, payload, length);
    // The record Resolve makes of the peer's dotted quad, so it equals the one the match keeps.
    from = NetAddress::FromIpv4(peerAddress, peerPort);
    if (debug_ && relayedReceiveLines_ < kDebugLines) {
      ++relayedReceiveLines_;
      std::fprintf(stderr, "relay: from %s through the relay (%zu bytes)\n", AddressText(peerAddress, peerPort).c_str(),
                   length);
    }
    Remember(heardThrough_, from);
    return long(length);
  }
  for (;;) {
    const long got = UdpSocket::Receive(buffer, size, from);
    if (got < 0) return -1;
    stun::Message message;
    // With the relay ready in relay-only mode, direct traffic is dropped unless it parses as STUN,
    // which finding this side's address needs on the game socket. Its sender still enters
    // heardDirectly_, but Through doesn't read the lists in this mode.
    if (relayOnly_ && client_.CurrentState() == RelayClient::kAllocated &&
        !stun::Parse(static_cast<const uint8_t*>(buffer), size_t(got), message)) {
      continue;
    }
    Remember(heardDirectly_, from);
    return got;
  }
}

}  // namespace port
