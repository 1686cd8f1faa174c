// The TURN session with one relay server: the Allocate with its long-term credential, the
// retransmissions and give-ups, the keep-alive, Refresh and CreatePermission timers, and the Send
// and Data indications that carry relayed datagrams. It holds no socket and no clock: the caller
// passes the time in and sends what Poll gives back, so every timer can be driven by hand.
#pragma once

#include <cstddef>
#include <cstdint>
#include <string>
#include <vector>

#include "port/netplay/stun_message.h"
#include "port/netplay/stun_transaction_ids.h"

namespace port {

class RelayClient {
 public:
  enum State : int32_t { kOff = 0, kAllocating = 1, kAllocated = 2, kFailed = 3 };

  // What Take made of a datagram from the server.
  enum Taken : int { kNotForClient = 0, kHandled = 1, kRelayedDatagram = 2 };

  struct Pending {
    uint16_t method = 0;
    stun::TransactionId transaction{};
    std::vector<uint8_t> bytes;
    uint64_t firstSent = 0;
    uint64_t lastSent = 0;
    // The nonce the request was signed with, so a second 401 can tell a stale nonce from a wrong
    // password.
    std::string nonce;
  };

  // A fresh session on the current server: a new identifier sequence, no realm, nonce or key, and
  // an Allocate queued. The permits are kept, and resent once allocated.
  void Restart(uint64_t now, uint64_t seed, const std::string& username, const std::string& password);

  // Retransmits, gives up, runs the keep-alive, Refresh and permission timers, and hands out what
  // is queued for the server.
  std::vector<std::vector<uint8_t>> Poll(uint64_t now);

  // Builds, records as pending and queues one request of the method.
  void Request(uint16_t method, uint64_t now);

  // One datagram from the current server. For a relayed datagram the payload points into bytes.
  Taken Take(const uint8_t* bytes, size_t count, const uint8_t*& payload, size_t& payloadLength, uint32_t& peerAddress,
             uint16_t& peerPort, uint64_t now);

  void Fail(const std::string& reason);

  // Whether the relay can carry datagrams to the host-order IPv4 address.
  bool Reaches(uint32_t address) const;
  void AddPermit(uint32_t address);
  bool NeedsPermission() const;

  // A Send indication carrying the datagram to the peer; empty when it cannot be carried.
  std::vector<uint8_t> SendIndication(uint32_t address, uint16_t port, const void* data, size_t count);

  State CurrentState() const { return state_; }
  const std::string& Reason() const { return reason_; }
  const std::string& Realm() const { return realm_; }
  const std::string& Nonce() const { return nonce_; }
  uint32_t RelayedAddress() const { return relayedAddress_; }
  int32_t RelayedPort() const { return relayedPort_; }
  const std::vector<uint32_t>& Permits() const { return permits_; }
  const std::vector<Pending>& PendingRequests() const { return pending_; }
  uint64_t LastRefresh() const { return lastRefresh_; }
  uint64_t LastPermission() const { return lastPermission_; }
  uint64_t Started() const { return started_; }

 private:
  bool IsPending(uint16_t method) const;

  State state_ = kOff;
  std::string username_;
  std::string password_;
  std::string realm_;
  std::string nonce_;
  std::string reason_;
  std::vector<uint8_t> key_;
  stun::TransactionIds ids_;
  uint64_t started_ = 0;
  uint64_t lastRefresh_ = 0;
  uint64_t lastPermission_ = 0;
  uint64_t lastKeepAlive_ = 0;
  uint32_t relayedAddress_ = 0;
  int32_t relayedPort_ = 0;
  std::vector<uint32_t> permits_;
  bool permitsChanged_ = false;
  int32_t authRetries_ = 0;
  std::vector<Pending> pending_;
  std::vector<std::vector<uint8_t>> outbox_;
};

// Whether a host-order IPv4 address can be reached from the internet at large: not 0/8, 10/8,
// 127/8, 172.16/12, 192.168/16, 169.254/16, 100.64/10, nor 224.0.0.0 and above.
bool IsPublicIpv4(uint32_t address);

}  // namespace port
