// STUN and TURN messages as the relay client builds and reads them: the 20-byte header with the
// magic cookie, attributes padded to four bytes, MESSAGE-INTEGRITY and FINGERPRINT, and the IPv4
// XOR address coding.
#pragma once

#include <array>
#include <cstddef>
#include <cstdint>
#include <string>
#include <vector>

namespace port::stun {

constexpr uint32_t kMagicCookie = 0x2112A442;
constexpr size_t kHeaderSize = 20;

enum MessageType : uint16_t {
  kBindingRequest = 0x0001,
  kAllocateRequest = 0x0003,
  kRefreshRequest = 0x0004,
  kCreatePermissionRequest = 0x0008,
  kSendIndication = 0x0016,
  kDataIndication = 0x0017,
  kAllocateSuccess = 0x0103,
  kRefreshSuccess = 0x0104,
  kCreatePermissionSuccess = 0x0108,
};

enum AttributeType : uint16_t {
  kUsername = 0x0006,
  kMessageIntegrity = 0x0008,
  kErrorCode = 0x0009,
  kLifetime = 0x000D,
  kXorPeerAddress = 0x0012,
  kData = 0x0013,
  kRealm = 0x0014,
  kNonce = 0x0015,
  kXorRelayedAddress = 0x0016,
  kRequestedTransport = 0x0019,
  kXorMappedAddress = 0x0020,
  kFingerprint = 0x8028,
};

using TransactionId = std::array<uint8_t, 12>;

// One attribute of a parsed message; value points into the bytes that were parsed.
struct Attribute {
  uint16_t type = 0;
  const uint8_t* value = nullptr;
  uint16_t length = 0;
};

// A parsed message, valid only while the parsed bytes live.
struct Message {
  uint16_t type = 0;
  TransactionId transaction{};
  std::vector<Attribute> attributes;
};

// True and the message filled when the bytes are a STUN message; bytes past the stated length are
// ignored.
bool Parse(const uint8_t* data, size_t count, Message& message);

// The 20-byte header of a new message with no attributes yet.
std::vector<uint8_t> NewMessage(uint16_t type, const TransactionId& transaction);

// Appends one attribute and its padding and sets the header's length. False, with nothing
// appended, when the value or the message would outgrow the 16-bit length fields.
bool AddAttribute(std::vector<uint8_t>& message, uint16_t type, const void* value, size_t length);

// The message with MESSAGE-INTEGRITY under the key (when the key is not empty), then FINGERPRINT.
std::vector<uint8_t> Finish(std::vector<uint8_t> message, const std::vector<uint8_t>& key);

// The long-term credential's key: MD5 of "username:realm:password".
std::vector<uint8_t> LongTermKey(const std::string& username, const std::string& realm, const std::string& password);

// The 8-byte IPv4 XOR address value for a host-order address and port.
std::array<uint8_t, 8> XorAddressValue(uint32_t address, uint16_t port);

// Decodes the first attribute of the type as an IPv4 XOR address (host order); false when there is
// none, or the first one is too short or not IPv4.
bool FindXorAddress(const Message& message, uint16_t type, uint32_t& address, uint16_t& port);

// Checks of a message parsed from `data` (the same bytes): FINGERPRINT, when there is one, is the
// last attribute and its CRC matches; MESSAGE-INTEGRITY is there, under the key, and nothing but
// FINGERPRINT follows it.
bool FingerprintHolds(const uint8_t* data, const Message& message);
bool IntegrityHolds(const uint8_t* data, const Message& message, const std::vector<uint8_t>& key);

// The first attribute of the type, or null.
const Attribute* FindAttribute(const Message& message, uint16_t type);

}  // namespace port::stun
