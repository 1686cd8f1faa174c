// The match's small STUN client: asks two public STUN servers how this machine looks from outside,
// tells from their two answers whether the router keeps one outside address for every destination,
// and notices a changed outside address after a keep-alive. Main thread only, except
// ResolveStunServers, which runs on a job's thread and touches nothing of a client.
#pragma once

#include <cstddef>
#include <cstdint>
#include <string>
#include <vector>

#include "port/netplay/net_address.h"
#include "port/netplay/relay_socket.h"
#include "port/netplay/stun_message.h"
#include "port/netplay/stun_transaction_ids.h"

namespace port {

// NEMRECOMP_NET_STUN when set and not empty, else the pair this build was made with:
// "host:port,host:port".
std::string StunServerSetting();

// The setting's servers that resolve (IPv4 only, in the mapped form), in its order, at most two;
// an entry without a port takes 3478 for the first server and 19302 for the second. Blocking.
std::vector<NetAddress> ResolveStunServers(const std::string& setting);
std::vector<NetAddress> ResolveStunServers();

// The 20-byte Binding request with the transaction id.
std::vector<uint8_t> BindingRequest(const stun::TransactionId& id);

// Whether the datagram is a whole Binding success answer carrying the id: the magic cookie, a length
// field within the datagram, attributes within it, and a FINGERPRINT that holds when there is one.
bool IsBindingAnswer(const uint8_t* data, size_t length, const stun::TransactionId& id);

// The first XOR-MAPPED-ADDRESS of a Binding answer that is whole and IPv4, as "a.b.c.d:port";
// false when the message is not whole or that mapping says address 0 or port 0.
bool MappedAddressText(const uint8_t* data, size_t length, std::string& text);

class StunClient {
 public:
  enum Verdict : int { kUnknown = -1, kKeepsOneAddress = 0, kStrict = 1 };

  void SetServers(std::vector<NetAddress> servers) { servers_ = std::move(servers); }
  const std::vector<NetAddress>& Servers() const { return servers_; }

  // A batch: a fresh unpredictable transaction id, a Binding request to every server. Answers to
  // earlier batches are no longer taken.
  void AskStun(uint64_t now, RelaySocket& socket);

  // The keep-alive: a batch, marked so that a changed outside address is noticed, once more than
  // 15000 ms have passed since the last one.
  void KeepOpen(uint64_t now, RelaySocket& socket);

  // True when the datagram is an answer to the current batch from one of the servers; it is then
  // consumed, and what it says is kept.
  bool TakeStun(const uint8_t* data, size_t length, const NetAddress& sender, uint64_t now);

  const std::string& SeenAs() const { return seenAs_; }
  uint64_t SeenAt() const { return seenAt_; }
  const std::vector<std::string>& SeenPerServer() const { return seenPerServer_; }
  int NatVerdict() const { return verdict_; }
  bool RecheckMark() const { return recheck_; }
  uint64_t LastBatch() const { return lastBatch_; }
  const stun::TransactionId& Transaction() const { return transaction_; }

  // Set when what the servers said calls for new addresses at the service.
  bool RenewalWanted() const { return renewalWanted_; }
  void SetRenewalWanted(bool wanted) { renewalWanted_ = wanted; }

 private:
  stun::TransactionId NewTransaction();

  std::vector<NetAddress> servers_;
  stun::TransactionId transaction_{};
  bool asked_ = false;
  uint64_t lastBatch_ = 0;
  std::string seenAs_;
  NetAddress seenAsServer_;
  std::vector<std::string> seenPerServer_;
  uint64_t seenAt_ = 0;
  int verdict_ = kUnknown;
  bool recheck_ = false;
  bool renewalWanted_ = false;
  // Only where the system has no random source of its own.
  stun::TransactionIds fallbackIds_;
  bool fallbackSeeded_ = false;
};

}  // namespace port
