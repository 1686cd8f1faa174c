/*
 * Builds, signs, reads and checks STUN messages as plain byte vectors. An outgoing message starts
 * in NewMessage, grows through AddAttribute and is closed by Finish, which must come last because
 * its checksums cover everything before them. An incoming one goes through Parse first; the checks
 * and lookups then work on the parsed attributes, which point into the received bytes, so those
 * bytes must stay alive and unchanged. The header's length field is kept current throughout, since
 * both the integrity digest and the fingerprint cover it.
 */
#include "port/netplay/stun_message.h"

#include <cstring>

#include "port/netplay/stun_digests.h"

namespace port::stun {

namespace {

constexpr uint32_t kFingerprintXor = 0x5354554E;
// The largest length field that is a multiple of four, less what Finish adds (integrity 24,
// fingerprint 8).
constexpr size_t kMaxBody = 0xFFFC - 32;

uint16_t Read16(const uint8_t* p) { return uint16_t(p[0] << 8 | p[1]); }

void Put16(uint8_t* p, size_t value) {
  p[0] = uint8_t(value >> 8);
  p[1] = uint8_t(value);
}

void Append32(std::vector<uint8_t>& out, uint32_t value) {
  for (int shift = 24; shift >= 0; shift -= 8) out.push_back(uint8_t(value >> shift));
}

void SetLength(std::vector<uint8_t>& message, size_t bodyLength) { Put16(message.data() + 2, bodyLength); }

}  // namespace

// Works on a local Message and moves it out at the end, so a false result leaves the caller's
// message untouched.
bool Parse(const uint8_t* data, size_t count, Message& message) {
  // A STUN message has its two top bits clear, so its first byte is below 64. The size test comes
  // first because the header bytes are read next.
  if (count < kHeaderSize || data[0] >= 64) return false;
  if (data[4] != 0x21 || data[5] != 0x12 || data[6] != 0xA4 || data[7] != 0x42) return false;
  const size_t length = Read16(data + 2);
  if (length % 4 != 0 || count < kHeaderSize + length) return false;
  Message parsed;
  parsed.type = Read16(data);
  std::memcpy(parsed.transaction.data(), data + 8, parsed.transaction.size());
  const size_t end = kHeaderSize + length;
  size_t offset = kHeaderSize;
  while (offset + 4 <= end) {
    Attribute attribute;
    attribute.type = Read16(data + offset);
    attribute.length = Read16(data + offset + 2);
    // Testing the unpadded value is enough: offset and end are both multiples of four, so when the
    // value fits, its padding does too. A 5-byte value advances offset by 4 + 8 = 12.
    if (offset + 4 + attribute.length > end) return false;
    attribute.value = data + offset + 4;
    parsed.attributes.push_back(attribute);
    offset += 4 + ((size_t(attribute.length) + 3) & ~size_t(3));
  }
  message = std::move(parsed);
  return true;
}

std::vector<uint8_t> NewMessage(uint16_t type, const TransactionId& transaction) {
  std::vector<uint8_t> message(kHeaderSize, 0);
  // Keeps the type's top two bits clear, which Parse demands of the first byte.
  Put16(message.data(), type & 0x3FFF);
  message[4] = 0x21;
  message[5] = 0x12;
  message[6] = 0xA4;
  message[7] = 0x42;
  std::memcpy(message.data() + 8, transaction.data(), transaction.size());
  return message;
}

bool AddAttribute(std::vector<uint8_t>& message, uint16_t type, const void* value, size_t length) {
  const size_t padded = (length + 3) & ~size_t(3);
  // The header test keeps the subtraction from wrapping below zero. The body may reach 65500
  // bytes, which leaves room for the 32 bytes Finish can add.
  if (message.size() < kHeaderSize || length > 0xFFFF || message.size() - kHeaderSize + 4 + padded > kMaxBody) {
    return false;
  }
  const size_t at = message.size();
  // The new bytes are zero, which fills the padding. A 5-byte value grows the message by 12, while
  // its own length field still says 5.
  message.resize(at + 4 + padded, 0);
  Put16(message.data() + at, type);
  Put16(message.data() + at + 2, length);
  // An empty attribute may come with a null value, which memcpy must not be given.
  if (length) std::memcpy(message.data() + at + 4, value, length);
  SetLength(message, message.size() - kHeaderSize);
  return true;
}

// Takes its own copy and returns it finished; the integrity goes in first because the fingerprint
// must be last and covers it. Input shorter than a header comes back unchanged.
std::vector<uint8_t> Finish(std::vector<uint8_t> message, const std::vector<uint8_t>& key) {
  if (message.size() < kHeaderSize) return message;
  if (!key.empty()) {
    // The integrity covers a header whose length already counts the integrity attribute.
    SetLength(message, message.size() - kHeaderSize + 24);
    const auto digest = HmacSha1(key.data(), key.size(), message.data(), message.size());
    message.push_back(uint8_t(kMessageIntegrity >> 8));
    message.push_back(uint8_t(kMessageIntegrity));
    message.push_back(0);
    message.push_back(uint8_t(digest.size()));
    message.insert(message.end(), digest.begin(), digest.end());
  }
  // The CRC is taken with its own 8 bytes already counted. With a 40-byte body and a key, the
  // length reads 64 for the digest and 72 here.
  SetLength(message, message.size() - kHeaderSize + 8);
  const uint32_t crc = Crc32(message.data(), message.size()) ^ kFingerprintXor;
  message.push_back(uint8_t(kFingerprint >> 8));
  message.push_back(uint8_t(kFingerprint));
  message.push_back(0);
  message.push_back(4);
  Append32(message, crc);
  return message;
}

std::vector<uint8_t> LongTermKey(const std::string& username, const std::string& realm, const std::string& password) {
  const auto digest = Md5(username + ":" + realm + ":" + password);
  return std::vector<uint8_t>(digest.begin(), digest.end());
}

// The value starts with a zero byte and the family (1 for IPv4), then port and address, high byte
// first. Port 3478 (0x0D96) becomes 0x2C84.
std::array<uint8_t, 8> XorAddressValue(uint32_t address, uint16_t port) {
  const uint16_t xport = port ^ uint16_t(kMagicCookie >> 16);
  const uint32_t xaddress = address ^ kMagicCookie;
  return {0,
          0x01,
          uint8_t(xport >> 8),
          uint8_t(xport),
          uint8_t(xaddress >> 24),
          uint8_t(xaddress >> 16),
          uint8_t(xaddress >> 8),
          uint8_t(xaddress)};
}

namespace {

// Where an attribute of the parsed bytes begins (its type field).
size_t OffsetOf(const uint8_t* data, const Attribute& attribute) { return size_t(attribute.value - data) - 4; }

}  // namespace

// The first FINGERPRINT decides the result; a message without one passes.
bool FingerprintHolds(const uint8_t* data, const Message& message) {
  for (size_t i = 0; i < message.attributes.size(); ++i) {
    const Attribute& a = message.attributes[i];
    if (a.type != kFingerprint) continue;
    if (i + 1 != message.attributes.size() || a.length != 4) return false;
    const uint32_t carried = uint32_t(a.value[0]) << 24 | uint32_t(a.value[1]) << 16 | uint32_t(a.value[2]) << 8 |
                             uint32_t(a.value[3]);
    // The header's length as sent already counts the fingerprint, which is last.
    return (Crc32(data, OffsetOf(data, a)) ^ kFingerprintXor) == carried;
  }
  return true;
}

// Unlike the fingerprint check, a message without the attribute fails, and so does an empty key.
bool IntegrityHolds(const uint8_t* data, const Message& message, const std::vector<uint8_t>& key) {
  if (key.empty()) return false;
  for (size_t i = 0; i < message.attributes.size(); ++i) {
    const Attribute& a = message.attributes[i];
    if (a.type != kMessageIntegrity) continue;
    // The comparison below reads 20 bytes of the value, so any other length must be turned away
    // here.
    if (a.length != 20) return false;
    for (size_t j = i + 1; j < message.attributes.size(); ++j)
      if (message.attributes[j].type != kFingerprint) return false;
    // The digest covers the bytes before the attribute, under a header whose length ends with it.
    const size_t at = OffsetOf(data, a);
    // A copy, because the length has to be rewritten and the received bytes are const. With the
    // attribute at offset 60 the length becomes 60 + 24 - 20 = 64, the same value Finish signed
    // under.
    std::vector<uint8_t> signedPart(data, data + at);
    SetLength(signedPart, at + 24 - kHeaderSize);
    const auto digest = HmacSha1(key.data(), key.size(), signedPart.data(), signedPart.size());
    // Differences are gathered over all 20 bytes without an early exit, so the time taken does not
    // show how many leading bytes matched.
    uint8_t difference = 0;
    for (size_t k = 0; k < digest.size(); ++k) difference |= uint8_t(digest[k] ^ a.value[k]);
    return difference == 0;
  }
  return false;
}

// The result points into message.attributes, so it lasts only as long as that vector is alive and
// unchanged.
const Attribute* FindAttribute(const Message& message, uint16_t type) {
  for (const Attribute& attribute : message.attributes) {
    if (attribute.type == type) return &attribute;
  }
  return nullptr;
}

// On false, address and port keep their former values.
bool FindXorAddress(const Message& message, uint16_t type, uint32_t& address, uint16_t& port) {
  const Attribute* attribute = FindAttribute(message, type);
  if (!attribute || attribute->length < 8 || attribute->value[1] != 0x01) return false;
  const uint8_t* v = attribute->value;
  port = Read16(v + 2) ^ uint16_t(kMagicCookie >> 16);
  address = (uint32_t(v[4]) << 24 | uint32_t(v[5]) << 16 | uint32_t(v[6]) << 8 | uint32_t(v[7])) ^ kMagicCookie;
  return true;
}

}  // namespace port::stun
