/*
 * Checks the digests behind STUN's long-term key, integrity and fingerprint against values that do
 * not come from the code under test. MD5, SHA-1 and HMAC-SHA1 are compared as hex text with
 * published answers, and CRC-32 with zlib over random buffers. The inputs are chosen around the
 * 64-byte block, where padding and long keys take different paths.
 */
#include "port/netplay/stun_digests.h"

#include <gtest/gtest.h>
#include <zlib.h>

#include <random>
#include <string>
#include <vector>

namespace {

// Writes the high four bits first, so 0x0b becomes "0b". Leading zeros stay and the text has
// exactly 2 * N characters, as the published digests do.
template <size_t N>
std::string Hex(const std::array<uint8_t, N>& digest) {
  static const char* digits = "0123456789abcdef";
  std::string text;
  for (const uint8_t b : digest) {
    text += digits[b >> 4];
    text += digits[b & 15];
  }
  return text;
}

struct DigestCase {
  std::string input;
  const char* hex;
};

// The last two inputs cross a block boundary. 62 characters leave no room for the padding byte and
// the 8-byte length in the first block, and 80 characters fill more than one block with data.
TEST(StunDigests, Md5MatchesTheReferenceSuite) {
  const std::vector<DigestCase> cases = {
      {"", "d41d8cd98f00b204e9800998ecf8427e"},
      {"a", "0cc175b9c0f1b6a831c399e269772661"},
      {"abc", "900150983cd24fb0d6963f7d28e17f72"},
      {"message digest", "f96b697d7cb7938d525a2f31aaf161d0"},
      {"abcdefghijklmnopqrstuvwxyz", "c3fcd3d76192e4007dfb496cca67e13b"},
      {"ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz0123456789", "d174ab98d277d9f5a5611c2c9f419d9f"},
      {"12345678901234567890123456789012345678901234567890123456789012345678901234567890",
       "57edf4a22be3c955ac49da2e2107b67a"},
  };
  for (const auto& c : cases) EXPECT_EQ(Hex(port::stun::Md5(c.input)), c.hex) << '"' << c.input << '"';
}

TEST(StunDigests, Sha1MatchesThePublishedMessages) {
  // The 56-byte message pushes its length into a second block (56 + 1 + 8 = 65). A million bytes
  // are exactly 15625 blocks, so the padding needs a block of its own.
  const std::vector<DigestCase> cases = {
      {"abc", "a9993e364706816aba3e25717850c26c9cd0d89d"},
      {"abcdbcdecdefdefgefghfghighijhijkijkljklmklmnlmnomnopnopq", "84983e441c3bd26ebaae4aa1f95129e5e54670f1"},
      {std::string(1000000, 'a'), "34aa973cd4c4daa4f61eeb2bdbad27316534016f"},
  };
  for (const auto& c : cases) {
    // Prints the size instead of the input, which can be a million characters long.
    EXPECT_EQ(Hex(port::stun::Sha1(c.input.data(), c.input.size())), c.hex) << c.input.size() << " bytes";
  }
}

TEST(StunDigests, HmacSha1MatchesAllSevenReferenceCases) {
  struct Case {
    std::string key;
    std::string data;
    const char* hex;
  };
  std::string counting;
  // The key is the bytes 0x01 to 0x19, 25 in all.
  for (int i = 1; i <= 25; ++i) counting += char(i);
  // The 80-byte keys are longer than a block, so HMAC hashes them to 20 bytes first; the shorter
  // ones are filled up with zeros.
  const std::vector<Case> cases = {
      {std::string(20, '\x0b'), "Hi There", "b617318655057264e28bc0b6fb378c8ef146be00"},
      {"Jefe", "what do ya want for nothing?", "effcdf6ae5eb2fa2d27416d5f184df9c259a7c79"},
      {std::string(20, '\xaa'), std::string(50, '\xdd'), "125d7342b9ac11cd91a39af48aa17b4f63f175d3"},
      {counting, std::string(50, '\xcd'), "4c9007f4026250c6bc8414f9bf50c86c2d7235da"},
      {std::string(20, '\x0c'), "Test With Truncation", "4c1a03424b55e07fe7f27be1d58bb9324a9a5a04"},
      {std::string(80, '\xaa'), "Test Using Larger Than Block-Size Key - Hash Key First",
       "aa4ae5e15272d00e95705637ce8a3b55ed402112"},
      {std::string(80, '\xaa'), "Test Using Larger Than Block-Size Key and Larger Than One Block-Size Data",
       "e8e99d0f45237d786d6bbaa7965c7808bbff1a91"},
  };
  for (size_t i = 0; i < cases.size(); ++i) {
    const auto& c = cases[i];
    EXPECT_EQ(Hex(port::stun::HmacSha1(c.key.data(), c.key.size(), c.data.data(), c.data.size())), c.hex)
        << "case " << i + 1;
  }
}

TEST(StunDigests, Crc32EqualsZlibOnRandomBuffers) {
  // A fixed seed gives the same bytes on each run, so a failure can be repeated.
  std::mt19937 random(36);
  // Covers no bytes at all, where the CRC is 0, lengths below a machine word, and 65539, which
  // does not fit in 16 bits.
  for (const size_t size : {size_t(0), size_t(1), size_t(3), size_t(64), size_t(1000), size_t(65539)}) {
    std::vector<uint8_t> bytes(size);
    for (auto& b : bytes) b = uint8_t(random());
    EXPECT_EQ(port::stun::Crc32(bytes.data(), bytes.size()), uint32_t(crc32(0L, bytes.data(), uInt(bytes.size()))))
        << size << " bytes";
  }
}

}  // namespace
