/*
 * Runs one TURN session as a state machine driven by the caller. Restart queues an unsigned
 * Allocate; the server's challenge reaches Take, which stores realm and nonce, derives the key and
 * has the request built again, signed. Request puts the bytes in pending_, for resending and for
 * matching answers by transaction, and in outbox_, which Poll empties. Once allocated, Poll's
 * timers keep the address and permissions alive, until Fail stops the session and a new Restart is
 * needed.
 */
#include "port/netplay/relay_client.h"

#include <algorithm>

namespace port {

namespace {

constexpr uint64_t kRetransmitMs = 500;
constexpr uint64_t kSlowRetransmitMs = 2000;
constexpr uint64_t kAllocateGiveUpMs = 5000;
constexpr uint64_t kRequestGiveUpMs = 120000;
constexpr uint64_t kKeepAliveMs = 15000;
// A Refresh starts after 300 s and may go unanswered for about 120 s more, which still falls
// inside the 600 s lifetime asked for.
constexpr uint64_t kRefreshMs = 300000;
constexpr uint64_t kPermissionMs = 240000;
constexpr uint32_t kLifetimeSeconds = 600;
constexpr uint8_t kUdpTransport = 17;
constexpr int32_t kMostAuthRetries = 4;

int ErrorCode(const stun::Message& message) {
  const stun::Attribute* error = stun::FindAttribute(message, stun::kErrorCode);
  if (!error || error->length < 4) return 0;
  // The hundreds digit sits in the low three bits of one byte and the rest in the next: 4 and 38
  // make 438. The 0 above stands for a message without an error.
  return (error->value[2] & 7) * 100 + error->value[3];
}

std::string Text(const stun::Message& message, uint16_t type) {
  const stun::Attribute* attribute = stun::FindAttribute(message, type);
  if (!attribute) return {};
  return std::string(reinterpret_cast<const char*>(attribute->value), attribute->length);
}

}  // namespace

bool IsPublicIpv4(uint32_t address) {
  const uint32_t first = address >> 24;
  if (first == 0 || first == 10 || first == 127 || first >= 224) return false;
  if ((address & 0xFFF00000) == 0xAC100000) return false;  // 172.16/12
  if ((address & 0xFFFF0000) == 0xC0A80000) return false;  // 192.168/16
  if ((address & 0xFFFF0000) == 0xA9FE0000) return false;  // 169.254/16
  if ((address & 0xFFC00000) == 0x64400000) return false;  // 100.64/10
  return true;
}

// Clearing the nonce makes the first Allocate go out unsigned, which is how the server is brought
// to send its challenge. Pending requests are dropped, so late answers to them no longer match.
void RelayClient::Restart(uint64_t now, uint64_t seed, const std::string& username, const std::string& password) {
  username_ = username;
  password_ = password;
  ids_.Seed(seed);
  started_ = now;
  realm_.clear();
  nonce_.clear();
  reason_.clear();
  key_.clear();
  pending_.clear();
  outbox_.clear();
  relayedAddress_ = 0;
  relayedPort_ = 0;
  authRetries_ = 0;
  permitsChanged_ = !permits_.empty();
  state_ = kAllocating;
  Request(stun::kAllocateRequest, now);
}

bool RelayClient::IsPending(uint16_t method) const {
  return std::any_of(pending_.begin(), pending_.end(), [method](const Pending& p) { return p.method == method; });
}

void RelayClient::Request(uint16_t method, uint64_t now) {
  Pending request;
  request.method = method;
  request.transaction = ids_.Next();
  std::vector<uint8_t> message = stun::NewMessage(method, request.transaction);
  if (method == stun::kAllocateRequest) {
    const uint8_t transport[4] = {kUdpTransport, 0, 0, 0};
    stun::AddAttribute(message, stun::kRequestedTransport, transport, sizeof transport);
  } else if (method == stun::kRefreshRequest) {
    // Big-endian: 600 is 0x258, so the bytes are 0, 0, 2 and 88.
    const uint8_t lifetime[4] = {uint8_t(kLifetimeSeconds >> 24), uint8_t(kLifetimeSeconds >> 16),
                                 uint8_t(kLifetimeSeconds >> 8), uint8_t(kLifetimeSeconds)};
    stun::AddAttribute(message, stun::kLifetime, lifetime, sizeof lifetime);
  } else if (method == stun::kCreatePermissionRequest) {
    for (const uint32_t permit : permits_) {
      if (!Reaches(permit)) continue;
      const auto value = stun::XorAddressValue(permit, 0);
      stun::AddAttribute(message, stun::kXorPeerAddress, value.data(), value.size());
    }
    // Cleared when the request is built, not when it is answered, so a permit added in the
    // meantime sets it again and gets a request of its own.
    permitsChanged_ = false;
  }
  if (!nonce_.empty()) {
    stun::AddAttribute(message, stun::kUsername, username_.data(), username_.size());
    stun::AddAttribute(message, stun::kRealm, realm_.data(), realm_.size());
    stun::AddAttribute(message, stun::kNonce, nonce_.data(), nonce_.size());
  }
  request.bytes = stun::Finish(std::move(message), nonce_.empty() ? std::vector<uint8_t>{} : key_);
  request.firstSent = now;
  request.lastSent = now;
  request.nonce = nonce_;
  outbox_.push_back(request.bytes);
  pending_.push_back(std::move(request));
}

std::vector<std::vector<uint8_t>> RelayClient::Poll(uint64_t now) {
  if (state_ == kAllocating || state_ == kAllocated) {
    for (Pending& request : pending_) {
      const bool allocate = request.method == stun::kAllocateRequest;
      const uint64_t sinceFirst = now - request.firstSent;
      // An Allocate repeats every 500 ms and fails the session after about 5 s. Other requests
      // slow down to every 2 s after their first 5 s and may wait 120 s, so a short outage does
      // not cost the address.
      const uint64_t interval = allocate || sinceFirst < kAllocateGiveUpMs ? kRetransmitMs : kSlowRetransmitMs;
      if (now - request.lastSent < interval) continue;
      if (sinceFirst > (allocate ? kAllocateGiveUpMs : kRequestGiveUpMs)) {
        Fail(allocate ? "the relay server did not answer" : "the relay server stopped answering");
        // Fail has emptied pending_, which this loop is walking, so the function has to return at
        // once.
        return {};
      }
      request.lastSent = now;
      outbox_.push_back(request.bytes);
    }
    if (state_ == kAllocated) {
      if (now - lastKeepAlive_ > kKeepAliveMs) {
        lastKeepAlive_ = now;
        // Only keeps the router's mapping towards the server open; its answer is not awaited.
        outbox_.push_back(stun::Finish(stun::NewMessage(stun::kBindingRequest, ids_.Next()), {}));
      }
      if (now - lastRefresh_ > kRefreshMs && !IsPending(stun::kRefreshRequest)) {
        Request(stun::kRefreshRequest, now);
      }
      // Due when a permit was added or 240 s have passed, as a TURN permission runs out after 300
      // s. With no reachable permit nothing is sent, since the request would carry no peer
      // address.
      const bool permissionDue = permitsChanged_ || (now - lastPermission_ > kPermissionMs && !permits_.empty());
      if (permissionDue && !IsPending(stun::kCreatePermissionRequest)) {
        if (NeedsPermission()) {
          Request(stun::kCreatePermissionRequest, now);
        } else {
          permitsChanged_ = false;
        }
      }
    }
  }
  std::vector<std::vector<uint8_t>> out;
  out.swap(outbox_);
  return out;
}

RelayClient::Taken RelayClient::Take(const uint8_t* bytes, size_t count, const uint8_t*& payload, size_t& payloadLength,
                                     uint32_t& peerAddress, uint16_t& peerPort, uint64_t now) {
  stun::Message message;
  if (!stun::Parse(bytes, count, message)) return kNotForClient;
  if (message.type == stun::kDataIndication) {
    const stun::Attribute* data = stun::FindAttribute(message, stun::kData);
    uint32_t address = 0;
    uint16_t port = 0;
    if (data && stun::FindXorAddress(message, stun::kXorPeerAddress, address, port)) {
      payload = data->value;
      payloadLength = data->length;
      peerAddress = address;
      peerPort = port;
      return kRelayedDatagram;
    }
    return kHandled;
  }
  const auto match = std::find_if(pending_.begin(), pending_.end(),
                                  [&](const Pending& p) { return p.transaction == message.transaction; });
  // Answers to the keep-alive end up here too, as that request is not put in pending_.
  if (match == pending_.end()) return kNotForClient;
  const int code = ErrorCode(message);
  // Once a key is known only the server that shares it can answer: an answer without its integrity
  // is dropped and the request stays pending. The challenges are the exception, as a server cannot
  // sign with a key it does not accept; they only ever lead to a new signed request or a failure.
  const bool challenge = code == 401 || code == 438;
  if (!stun::FingerprintHolds(bytes, message) || (!key_.empty() && !challenge && !stun::IntegrityHolds(bytes, message, key_)))
    return kHandled;
  // Moved out before the erase, which invalidates match; Request below may also add to the same
  // vector.
  const Pending request = std::move(*match);
  pending_.erase(match);

  if (code == 401 || code == 438) {
    const std::string realm = Text(message, stun::kRealm);
    const std::string nonce = Text(message, stun::kNonce);
    if (!nonce.empty() && authRetries_ < kMostAuthRetries) {
      ++authRetries_;
      // A 401 for the very nonce the request was signed with means the login itself is wrong.
      // Example: the unsigned Allocate gets 401 with nonce A and is resent signed; a second 401
      // with A ends the session. A 438 means only a stale nonce and is retried, up to four
      // challenges between successes.
      const bool sameNonceRefused = code == 401 && !nonce_.empty() && nonce == nonce_ && request.nonce == nonce_;
      if (!sameNonceRefused) {
        if (!realm.empty()) realm_ = realm;
        nonce_ = nonce;
        key_ = stun::LongTermKey(username_, realm_, password_);
        // The repeat is a new request with a new transaction, built only after nonce_ and key_ are
        // in place because Request signs with them.
        Request(request.method, now);
        return kHandled;
      }
    }
    Fail("the relay server refused the credentials");
    return kHandled;
  }

  if (request.method == stun::kAllocateRequest) {
    uint32_t address = 0;
    uint16_t port = 0;
    if (message.type == stun::kAllocateSuccess &&
        stun::FindXorAddress(message, stun::kXorRelayedAddress, address, port)) {
      state_ = kAllocated;
      relayedAddress_ = address;
      relayedPort_ = port;
      authRetries_ = 0;
      lastKeepAlive_ = now;
      lastRefresh_ = now;
    } else {
      Fail("the relay server would not give an address (" + std::to_string(code) + ")");
    }
  } else if (request.method == stun::kRefreshRequest) {
    if (message.type == stun::kRefreshSuccess) {
      lastRefresh_ = now;
      authRetries_ = 0;
    } else {
      Fail("the relay server dropped the address (" + std::to_string(code) + ")");
    }
  } else if (request.method == stun::kCreatePermissionRequest && message.type == stun::kCreatePermissionSuccess) {
    lastPermission_ = now;
    authRetries_ = 0;
  }
  return kHandled;
}

// Dropping the queue along with the pending requests means Poll hands out nothing more until
// Restart.
void RelayClient::Fail(const std::string& reason) {
  state_ = kFailed;
  reason_ = reason;
  pending_.clear();
  outbox_.clear();
}

bool RelayClient::Reaches(uint32_t address) const {
  if (state_ != kAllocated) return false;
  if (IsPublicIpv4(address)) return true;
  // A relay that itself has a non-public address is taken to reach peers sharing its upper 16
  // bits: 0xC0A80105 reaches 0xC0A80709 but not 0x0A000001.
  return !IsPublicIpv4(relayedAddress_) && (address >> 16) == (relayedAddress_ >> 16);
}

void RelayClient::AddPermit(uint32_t address) {
  if (address == 0 || std::find(permits_.begin(), permits_.end(), address) != permits_.end()) return;
  permits_.push_back(address);
  permitsChanged_ = true;
}

bool RelayClient::NeedsPermission() const {
  return std::any_of(permits_.begin(), permits_.end(), [this](uint32_t permit) { return Reaches(permit); });
}

// Handed straight back rather than queued or recorded as pending, since an indication gets no
// answer to wait for.
std::vector<uint8_t> RelayClient::SendIndication(uint32_t address, uint16_t port, const void* data, size_t count) {
  std::vector<uint8_t> message = stun::NewMessage(stun::kSendIndication, ids_.Next());
  const auto peer = stun::XorAddressValue(address, port);
  if (!stun::AddAttribute(message, stun::kXorPeerAddress, peer.data(), peer.size()) ||
      !stun::AddAttribute(message, stun::kData, data, count)) {
    return {};
  }
  return message;
}

}  // namespace port
