// Feeds arbitrary answers to a relay client that waits on an Allocate, a Refresh and a
// CreatePermission. The first input byte picks which pending request's transaction the rest
// answers (or none), so mutated answers reach every branch of Take; the timers run after each.
#include <cstdint>
#include <cstring>
#include <vector>

#include "port/netplay/relay_client.h"
#include "port/netplay/stun_message.h"
#include "tests/support/fuzz_seeds.h"

namespace {

namespace stun = port::stun;

// Plays the server's side against a relay client whose clock is just the numbers passed in. The
// client is brought once to a fixed state with requests outstanding, and each input works on its
// own copy of it. The input goes through Take once, then Poll runs at a later time. The target
// traps if a relayed payload leaves the input buffer, if a failed client still has requests
// pending, or if a message Poll wants sent does not parse.
constexpr uint64_t kNow = 1000000;

// A client allocated on 203.0.113.5:50000 with one permit, waiting on all three kinds of request.
port::RelayClient ClientWithPendingRequests() {
  port::RelayClient client;
  client.Restart(kNow, 0x1234, "fuzz-user", "fuzz-pass");
  // The success built below has to carry this request's transaction, since that is what ties a
  // STUN answer to its request.
  const auto allocate = client.PendingRequests().front();
  std::vector<uint8_t> success = stun::NewMessage(stun::kAllocateSuccess, allocate.transaction);
  const auto relayed = stun::XorAddressValue(0xCB007105, 50000);
  stun::AddAttribute(success, stun::kXorRelayedAddress, relayed.data(), relayed.size());
  const uint8_t* payload = nullptr;
  size_t length = 0;
  uint32_t peer = 0;
  uint16_t port = 0;
  client.Take(success.data(), success.size(), payload, length, peer, port, kNow);
  client.AddPermit(0xC6336407);
  client.Request(stun::kAllocateRequest, kNow);
  client.Request(stun::kRefreshRequest, kNow);
  client.Poll(kNow);
  return client;
}

// Leaves the transaction at its default, because the target writes the picked request's own over
// it before Take.
std::vector<uint8_t> Answer(uint16_t type, const std::vector<std::pair<uint16_t, std::vector<uint8_t>>>& attributes) {
  std::vector<uint8_t> message = stun::NewMessage(type, {});
  for (const auto& [kind, value] : attributes) stun::AddAttribute(message, kind, value.data(), value.size());
  return message;
}

}  // namespace

std::vector<std::vector<uint8_t>> FuzzSeeds() {
  const auto relayed = stun::XorAddressValue(0xCB007105, 50001);
  const auto peer = stun::XorAddressValue(0xC6336407, 7846);
  // An error code's last two bytes are the hundreds and the remainder: 4, 1 is 401, 4, 38 is 438
  // and 4, 86 is 486.
  const std::vector<uint8_t> unauthorised = {0, 0, 4, 1};
  const std::vector<uint8_t> stale = {0, 0, 4, 38};
  const std::vector<uint8_t> quota = {0, 0, 4, 86};
  const std::vector<uint8_t> realm = {'r', 'e', 'a', 'l', 'm'};
  const std::vector<uint8_t> nonce = {'n', 'o', 'n', 'c', 'e', '-', '2'};
  const std::vector<std::pair<uint8_t, std::vector<uint8_t>>> answers = {
      {0, Answer(stun::kAllocateSuccess, {{stun::kXorRelayedAddress, {relayed.begin(), relayed.end()}}})},
      {0, Answer(0x0113, {{stun::kErrorCode, unauthorised}, {stun::kRealm, realm}, {stun::kNonce, nonce}})},
      {0, Answer(0x0113, {{stun::kErrorCode, quota}})},
      {1, Answer(stun::kRefreshSuccess, {})},
      {1, Answer(0x0114, {{stun::kErrorCode, stale}, {stun::kNonce, nonce}})},
      {2, Answer(stun::kCreatePermissionSuccess, {})},
      {2, Answer(0x0118, {{stun::kErrorCode, quota}})},
      {3, Answer(stun::kDataIndication, {{stun::kXorPeerAddress, {peer.begin(), peer.end()}}, {stun::kData, realm}})},
  };
  std::vector<std::vector<uint8_t>> seeds;
  for (const auto& [selector, bytes] : answers) {
    std::vector<uint8_t> seed = {selector};
    seed.insert(seed.end(), bytes.begin(), bytes.end());
    seeds.push_back(seed);
  }
  return seeds;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  static const port::RelayClient prepared = ClientWithPendingRequests();
  if (size == 0) return 0;
  // Take and Poll change the client, so working on a copy keeps a crash reproducible from its one
  // input.
  port::RelayClient client = prepared;
  // An exact copy, so a read past the end is one past the allocation.
  std::vector<uint8_t> bytes(data + 1, data + size);
  const auto& pending = client.PendingRequests();
  // The extra value means no request: with three pending the modulus is 4, so 0, 1 and 2 pick one,
  // while 3 and 7 leave the transaction as it came.
  const size_t pick = data[0] % (pending.size() + 1);
  // The transaction is bytes 8 to 19 of the 20-byte STUN header; shorter input reaches Take
  // unpatched.
  if (pick < pending.size() && bytes.size() >= 20) {
    std::memcpy(bytes.data() + 8, pending[pick].transaction.data(), 12);
  }
  const uint8_t* payload = nullptr;
  size_t length = 0;
  uint32_t peer = 0;
  uint16_t port = 0;
  const auto taken = client.Take(bytes.data(), bytes.size(), payload, length, peer, port, kNow + 1);
  if (taken == port::RelayClient::kRelayedDatagram &&
      (payload < bytes.data() || payload + length > bytes.data() + bytes.size())) {
    __builtin_trap();
  }
  if (client.CurrentState() == port::RelayClient::kFailed && !client.PendingRequests().empty()) __builtin_trap();
  for (const auto& message : client.Poll(kNow + 16000)) {
    stun::Message parsed;
    if (!stun::Parse(message.data(), message.size(), parsed)) __builtin_trap();
  }
  return 0;
}
