/*
 * Finds out how the internet sees this machine. The setting text becomes a server list through
 * ResolveStunServers, AskStun sends every server one Binding request under a shared transaction
 * id, and TakeStun matches incoming datagrams against that id and the server list. What the
 * answers say is kept per server, and the first two servers' texts are compared to judge the
 * router. KeepOpen repeats the batch later and marks it, so that a different address can ask for a
 * renewal.
 */
#include "port/netplay/stun_client.h"

#include <sys/random.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <cstring>

#include "port/netplay/udp_socket.h"

namespace port {

namespace {

constexpr uint64_t kKeepOpenMs = 15000;
constexpr uint16_t kDefaultPorts[2] = {3478, 19302};
// The upper half of the magic cookie 0x2112A442. A mapped port is XORed with it on the wire, so
// port 5000 (0x1388) travels as 0x329A.
constexpr uint16_t kXorPortMask = 0x2112;

uint16_t Big16(const uint8_t* at) { return uint16_t(at[0] << 8 | at[1]); }
uint32_t Big32(const uint8_t* at) { return uint32_t(at[0]) << 24 | uint32_t(at[1]) << 16 | uint32_t(at[2]) << 8 | at[3]; }

// Records that differ as a whole still count as one server when both give the same IPv4 address
// and port.
bool SameServer(const NetAddress& a, const NetAddress& b) {
  if (a == b) return true;
  uint32_t first = 0, second = 0;
  uint16_t firstPort = 0, secondPort = 0;
  return a.Ipv4(first, firstPort) && b.Ipv4(second, secondPort) && first == second && firstPort == secondPort;
}

}  // namespace

std::string StunServerSetting() {
  const char* fromEnvironment = std::getenv("NEMRECOMP_NET_STUN");
  if (fromEnvironment && *fromEnvironment) return fromEnvironment;
  // A build setting (port/CMakeLists.txt).
  return KESTRUNE_NET_STUN;
}

std::vector<NetAddress> ResolveStunServers(const std::string& setting) {
  std::vector<NetAddress> servers;
  size_t at = 0;
  // The default port follows the entry's position, even when an earlier entry is skipped: in
  // ",host" the first item is empty and host gets 19302. Without a further comma, at becomes size
  // + 1 and the loop ends.
  for (int entry = 0; entry < 2 && at <= setting.size(); ++entry) {
    size_t end = setting.find(',', at);
    if (end == std::string::npos) end = setting.size();
    const std::string item = setting.substr(at, end - at);
    at = end + 1;
    std::string host;
    int port = kDefaultPorts[entry];
    UdpSocket::Split(item, host, port);
    NetAddress address;
    std::string error;
    // The range is checked while port is still an int; after the cast to 16 bits, 70000 would pass
    // as 4464.
    if (host.empty() || port < 1 || port > 65535) continue;
    if (UdpSocket::Resolve(host, uint16_t(port), address, error, true)) servers.push_back(address);
  }
  return servers;
}

std::vector<NetAddress> ResolveStunServers() { return ResolveStunServers(StunServerSetting()); }

std::vector<uint8_t> BindingRequest(const stun::TransactionId& id) {
  std::vector<uint8_t> request(stun::kHeaderSize, 0);
  request[1] = 0x01;
  // Writes the cookie high byte first, as 21 12 A4 42. Bytes 2 and 3 stay zero because the request
  // has no attributes.
  for (int i = 0; i < 4; ++i) request[4 + i] = uint8_t(stun::kMagicCookie >> (24 - 8 * i));
  std::copy(id.begin(), id.end(), request.begin() + 8);
  return request;
}

bool IsBindingAnswer(const uint8_t* data, size_t length, const stun::TransactionId& id) {
  stun::Message message;
  // Parse holds the magic cookie and a length field that stays within the datagram.
  return stun::Parse(data, length, message) && message.type == 0x0101 && message.transaction == id &&
         stun::FingerprintHolds(data, message);
}

bool MappedAddressText(const uint8_t* data, size_t length, std::string& text) {
  stun::Message message;
  if (!stun::Parse(data, length, message)) return false;
  for (const stun::Attribute& a : message.attributes) {
    // The length test comes first, so the family byte (1 is IPv4) and the port and address up to
    // value[7] lie within the attribute. Unfit attributes are passed over and the search goes on.
    if (a.type != stun::kXorMappedAddress || a.length < 8 || a.value[1] != 1) continue;
    const uint16_t port = Big16(a.value + 2) ^ kXorPortMask;
    const uint32_t address = Big32(a.value + 4) ^ stun::kMagicCookie;
    // No server sees anyone at address 0 or port 0: such a mapping is a broken or forged answer.
    if (address == 0 || port == 0) return false;
    text = AddressText(address, port);
    return true;
  }
  return false;
}

stun::TransactionId StunClient::NewTransaction() {
  stun::TransactionId id{};
  // An id nobody can guess, so no one but the server asked can answer for it.
  if (getrandom(id.data(), id.size(), 0) == ssize_t(id.size())) return id;
  // Seeded once only; later calls continue the sequence instead of restarting it from the clock.
  if (!fallbackSeeded_) {
    fallbackIds_.Seed(uint64_t(std::chrono::steady_clock::now().time_since_epoch().count()));
    fallbackSeeded_ = true;
  }
  return fallbackIds_.Next();
}

void StunClient::AskStun(uint64_t now, RelaySocket& socket) {
  // Replacing the id is what retires earlier batches, since TakeStun compares with this one alone.
  // All servers get the same id, so only the sender's address tells their answers apart.
  transaction_ = NewTransaction();
  asked_ = true;
  const std::vector<uint8_t> request = BindingRequest(transaction_);
  for (const NetAddress& server : servers_) socket.Send(server, request.data(), request.size());
  lastBatch_ = now;
}

void StunClient::KeepOpen(uint64_t now, RelaySocket& socket) {
  // Exactly 15000 ms after the last batch is still too early; 15001 sends.
  if (servers_.empty() || now - lastBatch_ <= kKeepOpenMs) return;
  // The mark is not cleared again in this class, so answers to all later batches count as rechecks
  // too.
  recheck_ = true;
  AskStun(now, socket);
}

bool StunClient::TakeStun(const uint8_t* data, size_t length, const NetAddress& sender, uint64_t now) {
  if (!asked_ || !IsBindingAnswer(data, length, transaction_)) return false;
  bool fromServer = false;
  for (const NetAddress& server : servers_) fromServer = fromServer || SameServer(server, sender);
  if (!fromServer) return false;

  std::string seen;
  // An answer without a usable mapping is still consumed, but leaves the stored addresses and the
  // verdict as they were.
  if (!MappedAddressText(data, length, seen)) return true;
  if (seenAs_.empty()) {
    seenAs_ = seen;
    seenAsServer_ = sender;
    seenAt_ = now;
    renewalWanted_ = recheck_;
  } else if (recheck_ && SameServer(sender, seenAsServer_) && seen != seenAs_) {
    std::fprintf(stderr, "online: the internet sees this machine at %s now (it was %s)\n", seen.c_str(),
                 seenAs_.c_str());
    seenAs_ = seen;
    if (verdict_ != kStrict) renewalWanted_ = true;
  }
  // Slot i belongs to servers_[i]; resizing keeps the texts already stored, and a server that has
  // not answered leaves its slot empty.
  seenPerServer_.resize(servers_.size());
  for (size_t i = 0; i < servers_.size(); ++i) {
    if (SameServer(servers_[i], sender)) seenPerServer_[i] = seen;
  }
  // Decided once, when both of the first two servers have answered. Mappings ending in ports 40000
  // and 40000 give kKeepsOneAddress, 40000 and 40001 give kStrict; later answers do not alter it.
  if (verdict_ == kUnknown && seenPerServer_.size() >= 2 && !seenPerServer_[0].empty() && !seenPerServer_[1].empty()) {
    verdict_ = seenPerServer_[0] == seenPerServer_[1] ? kKeepsOneAddress : kStrict;
    std::fprintf(stderr, "online: the network %s (STUN: %s, %s)\n",
                 verdict_ == kKeepsOneAddress
                     ? "keeps one address"
                     : "looks strict: each server saw another port, so direct connections may fail (the router's "
                       "forward or the relay will be needed)",
                 seenPerServer_[0].c_str(), seenPerServer_[1].c_str());
  }
  return true;
}

}  // namespace port
