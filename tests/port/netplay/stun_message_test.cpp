/*
 * Checks reading and building STUN messages against published samples, zlib's CRC-32 and bytes
 * worked out by hand. Messages are built in a fixed order: NewMessage, AddAttribute for each
 * value, then Finish, which appends the integrity (when there is a key) and the fingerprint. Parse
 * goes the other way and yields attributes that point into the caller's buffer, so that buffer
 * must outlive the Message. TransactionIds supplies the identifiers from a seeded generator, which
 * lets the tests predict them.
 */
#include "port/netplay/stun_message.h"

#include <gtest/gtest.h>
#include <zlib.h>

#include <string>
#include <vector>

#include "port/netplay/net_address.h"
#include "port/netplay/stun_digests.h"
#include "port/netplay/stun_transaction_ids.h"
#include "tests/support/stun_samples.h"

namespace {

namespace stun = port::stun;
using testsupport::StunSamples;

// Big-endian bytes 2 and 3. The field counts what follows the 20-byte header, so a 36-byte message
// holds 16.
uint16_t LengthField(const std::vector<uint8_t>& m) { return uint16_t(m[2] << 8 | m[3]); }

// A sample with a realm is signed with the long-term key, the MD5 of "user:realm:password". One
// without a realm is signed with the bytes of the password itself.
std::vector<uint8_t> KeyOf(const testsupport::StunSample& sample) {
  if (!sample.realm.empty()) return stun::LongTermKey(sample.username, sample.realm, sample.password);
  return std::vector<uint8_t>(sample.password.begin(), sample.password.end());
}

// What an independent check of FINGERPRINT computes, with zlib's CRC-32.
bool FingerprintHolds(const std::vector<uint8_t>& m) {
  // A header of 20 bytes and a fingerprint attribute of 8 are the least that can be checked.
  if (m.size() < 28) return false;
  const size_t at = m.size() - 8;
  // The CRC covers everything before the fingerprint attribute, including a header length that
  // already counts it. The result is XORed with "STUN" in ASCII.
  const uint32_t expected = uint32_t(crc32(0L, m.data(), uInt(at))) ^ 0x5354554E;
  const uint32_t stored = uint32_t(m[at + 4]) << 24 | uint32_t(m[at + 5]) << 16 | uint32_t(m[at + 6]) << 8 | m[at + 7];
  return m[at] == 0x80 && m[at + 1] == 0x28 && stored == expected;
}

TEST(StunMessage, PublishedSamplesParse) {
  // In the order of StunSamples(), one row of attribute types per sample, as they appear in the
  // message.
  const std::vector<std::vector<uint16_t>> types = {
      {0x8022, 0x0024, 0x8029, 0x0006, 0x0008, 0x8028},
      {0x8022, 0x0020, 0x0008, 0x8028},
      {0x8022, 0x0020, 0x0008, 0x8028},
      {0x0006, 0x0015, 0x0014, 0x0008},
  };
  for (size_t i = 0; i < StunSamples().size(); ++i) {
    const auto& sample = StunSamples()[i];
    stun::Message message;
    ASSERT_TRUE(stun::Parse(sample.bytes.data(), sample.bytes.size(), message)) << sample.name;
    EXPECT_EQ(message.type, sample.bytes[0] << 8 | sample.bytes[1]) << sample.name;
    EXPECT_TRUE(std::equal(message.transaction.begin(), message.transaction.end(), sample.bytes.begin() + 8));
    std::vector<uint16_t> seen;
    for (const auto& a : message.attributes) seen.push_back(a.type);
    EXPECT_EQ(seen, types[i]) << sample.name;
  }
  stun::Message message;
  ASSERT_TRUE(stun::Parse(StunSamples()[3].bytes.data(), StunSamples()[3].bytes.size(), message));
  const stun::Attribute* realm = stun::FindAttribute(message, stun::kRealm);
  ASSERT_NE(realm, nullptr);
  // The value is not zero-terminated, so the text has to be built with its length.
  EXPECT_EQ(std::string(reinterpret_cast<const char*>(realm->value), realm->length), "example.org");
}

TEST(StunMessage, XorMappedAddressOfTheIpv4AnswerOnly) {
  struct Case {
    size_t sample;
    bool found;
  };
  // Sample 1 holds an IPv4 mapping. Sample 2 has the same attribute type but no IPv4 address in
  // it, and sample 0 has no such attribute.
  for (const Case c : {Case{1, true}, Case{2, false}, Case{0, false}}) {
    const auto& bytes = StunSamples()[c.sample].bytes;
    stun::Message message;
    ASSERT_TRUE(stun::Parse(bytes.data(), bytes.size(), message));
    uint32_t address = 7;
    uint16_t port = 7;
    EXPECT_EQ(stun::FindXorAddress(message, stun::kXorMappedAddress, address, port), c.found)
        << StunSamples()[c.sample].name;
    if (c.found) {
      EXPECT_EQ(port::AddressText(address, port), "192.0.2.1:32853");
    }
  }
}

TEST(StunMessage, FinishReproducesEachSamplesSignature) {
  for (const auto& sample : StunSamples()) {
    // Cuts off what Finish must produce again: 24 bytes of integrity (4 of header, 20 of HMAC)
    // and, where present, 8 of fingerprint.
    const size_t signedPart = sample.bytes.size() - 24 - (sample.hasFingerprint ? 8 : 0);
    const std::vector<uint8_t> before(sample.bytes.begin(), sample.bytes.begin() + signedPart);
    // The header cut out above still holds the sample's old length. For samples with a fingerprint
    // the result can match only if Finish sets the field itself, first counting just the integrity
    // for the HMAC and then the fingerprint as well.
    const std::vector<uint8_t> finished = stun::Finish(before, KeyOf(sample));
    ASSERT_EQ(finished.size(), signedPart + 32) << sample.name;
    EXPECT_TRUE(FingerprintHolds(finished)) << sample.name;
    if (sample.hasFingerprint) {
      EXPECT_EQ(finished, sample.bytes) << sample.name;
    } else {
      // This sample is signed but carries no FINGERPRINT: its integrity attribute is what must match.
      EXPECT_TRUE(std::equal(finished.begin() + signedPart, finished.begin() + signedPart + 24,
                             sample.bytes.begin() + signedPart))
          << sample.name;
    }
  }
}

TEST(StunMessage, BuiltAndMalformedMessagesAsOneTable) {
  // Odd on purpose: seeding sets the lowest bit, so this value is kept as it is and can be used
  // directly in the formula at the end.
  const uint64_t seed = 0x0123456789ABCDEFull;
  stun::TransactionIds ids;
  ids.Seed(seed);
  const stun::TransactionId firstId = ids.Next();

  // 0x0258 is 600 in network order.
  const uint8_t lifetime[4] = {0, 0, 0x02, 0x58};
  std::vector<uint8_t> refresh = stun::NewMessage(stun::kRefreshRequest, firstId);
  stun::AddAttribute(refresh, stun::kLifetime, lifetime, 4);
  // With an empty key only the fingerprint is added: 20 + 8 + 8 = 36 bytes.
  refresh = stun::Finish(refresh, {});

  // Lengths 6, 10 and 7 need 2, 2 and 1 bytes of padding, so the attributes take 12, 16 and 12
  // bytes with their headers.
  const std::string user = "player", realm = "relay.test", nonce = "abcdefg";
  std::vector<uint8_t> signedRefresh = stun::NewMessage(stun::kRefreshRequest, ids.Next());
  stun::AddAttribute(signedRefresh, stun::kLifetime, lifetime, 4);
  stun::AddAttribute(signedRefresh, stun::kUsername, user.data(), user.size());
  stun::AddAttribute(signedRefresh, stun::kRealm, realm.data(), realm.size());
  stun::AddAttribute(signedRefresh, stun::kNonce, nonce.data(), nonce.size());
  signedRefresh = stun::Finish(signedRefresh, stun::LongTermKey(user, realm, "secret"));

  // Left without Finish, to see AddAttribute's padding alone. The 5-byte value takes 4 + 5 + 3
  // bytes, so the next value starts at 36.
  std::vector<uint8_t> fiveBytes = stun::NewMessage(stun::kBindingRequest, ids.Next());
  stun::AddAttribute(fiveBytes, 0x8022, "abcde", 5);
  stun::AddAttribute(fiveBytes, stun::kLifetime, lifetime, 4);

  std::vector<uint8_t> channelData = refresh;
  // A STUN message starts with two zero bits. 0x40 sets the second of them, which marks channel
  // data.
  channelData[0] = 0x40;
  std::vector<uint8_t> overrun = stun::NewMessage(stun::kAllocateSuccess, firstId);
  overrun.insert(overrun.end(), {0x00, 0x16, 0x00, 0x08, 0, 1, 2, 3});
  // The header's length of 8 is right for the bytes that follow, but the attribute inside claims 8
  // value bytes where only 4 remain.
  overrun[3] = 8;
  std::vector<uint8_t> trailing = StunSamples()[1].bytes;
  // Bytes after the announced length are ignored: the message still parses and its length field
  // stays 0x3c.
  trailing.insert(trailing.end(), {1, 2, 3});
  std::vector<uint8_t> oddLength = refresh;
  // 16 bytes follow the header, so 15 would fit. It is refused because attributes are padded and
  // the length must be a multiple of four.
  oddLength[3] = 15;
  std::vector<uint8_t> shortOfLength(refresh.begin(), refresh.end() - 4);
  std::vector<uint8_t> noCookie = refresh;
  noCookie[7] = 0x43;
  const std::vector<uint8_t> headerOnly(refresh.begin(), refresh.begin() + 19);

  struct Attr {
    uint16_t type;
    size_t valueOffset;
    uint16_t length;
  };
  struct Case {
    const char* name;
    // A reference, not a copy: the pointers in the parsed attributes are later compared with
    // offsets into this same buffer.
    const std::vector<uint8_t>& bytes;
    bool parses;
    size_t size;  // 0: not checked
    uint16_t lengthField;
    std::vector<Attr> attributes;
  };
  const std::vector<Case> cases = {
      {"refresh without nonce", refresh, true, 36, 16, {{stun::kLifetime, 24, 4}, {stun::kFingerprint, 32, 4}}},
      {"refresh with nonce",
       signedRefresh,
       true,
       20 + 8 + 12 + 16 + 12 + 24 + 8,
       80,
       {{stun::kLifetime, 24, 4},
        {stun::kUsername, 32, 6},
        {stun::kRealm, 44, 10},
        {stun::kNonce, 60, 7},
        {stun::kMessageIntegrity, 72, 20},
        {stun::kFingerprint, 96, 4}}},
      {"padding after a 5-byte value", fiveBytes, true, 40, 20, {{0x8022, 24, 5}, {stun::kLifetime, 36, 4}}},
      {"channel-data frame", channelData, false, 0, 0, {}},
      {"attribute past the length", overrun, false, 0, 0, {}},
      {"trailing bytes", trailing, true, 0, 0x3c,
       {{0x8022, 24, 11}, {stun::kXorMappedAddress, 40, 8}, {stun::kMessageIntegrity, 52, 20},
        {stun::kFingerprint, 76, 4}}},
      {"length not a multiple of four", oddLength, false, 0, 0, {}},
      {"fewer bytes than the length", shortOfLength, false, 0, 0, {}},
      {"another magic", noCookie, false, 0, 0, {}},
      {"shorter than a header", headerOnly, false, 0, 0, {}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    stun::Message message;
    ASSERT_EQ(stun::Parse(c.bytes.data(), c.bytes.size(), message), c.parses);
    if (!c.parses) continue;
    if (c.size) {
      EXPECT_EQ(c.bytes.size(), c.size);
    }
    EXPECT_EQ(LengthField(c.bytes), c.lengthField);
    ASSERT_EQ(message.attributes.size(), c.attributes.size());
    for (size_t i = 0; i < c.attributes.size(); ++i) {
      EXPECT_EQ(message.attributes[i].type, c.attributes[i].type) << i;
      // Compares addresses, not contents: the value must lie in the given bytes at that offset,
      // which shows that Parse does not copy it.
      EXPECT_EQ(message.attributes[i].value, c.bytes.data() + c.attributes[i].valueOffset) << i;
      EXPECT_EQ(message.attributes[i].length, c.attributes[i].length) << i;
    }
  }

  // Padding is zero bytes.
  EXPECT_EQ(std::vector<uint8_t>(fiveBytes.begin() + 29, fiveBytes.begin() + 32), std::vector<uint8_t>(3, 0));
  // Built requests carry a fingerprint an independent check accepts, and the signed one an integrity
  // that verifies under MD5("user:realm:password").
  EXPECT_TRUE(FingerprintHolds(refresh));
  EXPECT_TRUE(FingerprintHolds(signedRefresh));
  // The HMAC covers what comes before the integrity attribute, whose header starts at 68 and whose
  // value starts at 72.
  std::vector<uint8_t> covered(signedRefresh.begin(), signedRefresh.begin() + 68);
  // For the HMAC the header's length must already include the integrity attribute but not yet the
  // fingerprint: 68 - 20 + 24 = 72, while the finished message says 80.
  covered[3] = uint8_t(68 - 20 + 24);
  const auto key = port::stun::Md5(user + ":" + realm + ":secret");
  const auto mac = stun::HmacSha1(key.data(), key.size(), covered.data(), covered.size());
  EXPECT_TRUE(std::equal(mac.begin(), mac.end(), signedRefresh.begin() + 72));
  // The first identifier byte after a seed is the top byte of one generator step from it.
  EXPECT_EQ(refresh[8], uint8_t((seed * 6364136223846793005ull + 1442695040888963407ull) >> 56));
  // The identifier starts at byte 8 of the message, after the type, the length and the cookie.
  EXPECT_EQ(refresh[8], firstId[0]);
}

TEST(StunMessage, IdentifiersFollowTheGeneratorFromItsStart) {
  stun::TransactionIds ids;
  // The state of an unseeded generator. It is carried over all three messages, so each identifier
  // goes on where the one before stopped, twelve steps further.
  uint64_t state = 1;
  for (int message = 0; message < 3; ++message) {
    const stun::TransactionId id = ids.Next();
    for (int k = 0; k < 12; ++k) {
      state = state * 6364136223846793005ull + 1442695040888963407ull;
      EXPECT_EQ(id[k], uint8_t(state >> 56)) << message << ", byte " << k;
    }
  }
  ids.Seed(0x1000);
  // Seeding makes the state odd, so 0x1000 becomes 0x1001.
  EXPECT_EQ(ids.State(), 0x1001u);
}

TEST(StunMessage, XorAddressValueRoundTripsAndOversizeValuesAreRefused) {
  const auto value = stun::XorAddressValue(0xC0000201, 58657);
  EXPECT_EQ(std::vector<uint8_t>(value.begin(), value.end()),
            (std::vector<uint8_t>{0x00, 0x01, 0xC4, 0x33, 0xE1, 0x12, 0xA6, 0x43}));
  std::vector<uint8_t> bytes = stun::NewMessage(stun::kDataIndication, {});
  ASSERT_TRUE(stun::AddAttribute(bytes, stun::kXorPeerAddress, value.data(), value.size()));
  stun::Message message;
  ASSERT_TRUE(stun::Parse(bytes.data(), bytes.size(), message));
  uint32_t address = 0;
  uint16_t port = 0;
  ASSERT_TRUE(stun::FindXorAddress(message, stun::kXorPeerAddress, address, port));
  EXPECT_EQ(port::AddressText(address, port), "192.0.2.1:58657");
  // The message carries a peer address only; a different type is not accepted in its place.
  EXPECT_FALSE(stun::FindXorAddress(message, stun::kXorRelayedAddress, address, port));

  // A value or a message past the 16-bit length fields would be written with a wrong length.
  const std::vector<uint8_t> big(0x10000, 0xAB);
  const std::vector<uint8_t> kept = bytes;
  EXPECT_FALSE(stun::AddAttribute(bytes, stun::kData, big.data(), big.size()));
  // The message has 12 attribute bytes so far. 0xFFCD is padded to 0xFFD0, and with 4 of header
  // and 32 kept for Finish the length would be 0x10000, one more than the field can hold.
  EXPECT_FALSE(stun::AddAttribute(bytes, stun::kData, big.data(), 0xFFCD));
  // A refused attribute leaves the message untouched, so the caller can go on with it.
  EXPECT_EQ(bytes, kept);
  // The largest that still leaves room for the integrity and the fingerprint.
  ASSERT_TRUE(stun::AddAttribute(bytes, stun::kData, big.data(), 0xFFCC));
  // Any key that is not empty will do here; it makes Finish add the integrity too and so use all
  // the room kept for it.
  const auto finished = stun::Finish(bytes, {1, 2, 3});
  EXPECT_EQ(finished.size(), 20u + 0xFFFC);
  EXPECT_EQ(LengthField(finished), 0xFFFC);
  EXPECT_TRUE(stun::Parse(finished.data(), finished.size(), message));
}

}  // namespace
