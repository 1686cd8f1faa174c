/*
 * Computes SHA-1 digests and, on top of them, HMAC-SHA1 by hashing twice: first the key block with
 * the data, then the key block with that first digest. Both return 20 raw bytes and keep no state
 * between calls.
 */
#include <vector>

#include "port/netplay/digest_blocks.h"
#include "port/netplay/stun_digests.h"

namespace port::stun {

std::array<uint8_t, 20> Sha1(const void* data, size_t length) {
  uint32_t h[5] = {0x67452301, 0xEFCDAB89, 0x98BADCFE, 0x10325476, 0xC3D2E1F0};
  ForEachPaddedBlock(data, length, true, [&](const uint8_t* block) {
    uint32_t w[80];
    for (int i = 0; i < 16; ++i) {
      // Reading big-endian by shifts makes the result independent of the machine's byte order: 01
      // 02 03 04 becomes 0x01020304.
      w[i] = uint32_t(block[i * 4]) << 24 | uint32_t(block[i * 4 + 1]) << 16 | uint32_t(block[i * 4 + 2]) << 8 |
             uint32_t(block[i * 4 + 3]);
    }
    for (int i = 16; i < 80; ++i) w[i] = RotateLeft(w[i - 3] ^ w[i - 8] ^ w[i - 14] ^ w[i - 16], 1);
    uint32_t a = h[0], b = h[1], c = h[2], d = h[3], e = h[4];
    for (int i = 0; i < 80; ++i) {
      uint32_t f, k;
      if (i < 20) {
        f = (b & c) | (~b & d);
        k = 0x5A827999;
      } else if (i < 40) {
        f = b ^ c ^ d;
        k = 0x6ED9EBA1;
      } else if (i < 60) {
        f = (b & c) | (b & d) | (c & d);
        k = 0x8F1BBCDC;
      } else {
        f = b ^ c ^ d;
        k = 0xCA62C1D6;
      }
      const uint32_t next = RotateLeft(a, 5) + f + e + k + w[i];
      e = d;
      d = c;
      c = RotateLeft(b, 30);
      b = a;
      a = next;
    }
    h[0] += a;
    h[1] += b;
    h[2] += c;
    h[3] += d;
    h[4] += e;
  });
  std::array<uint8_t, 20> digest{};
  // The most significant byte of each word goes first: byte 5 is h[1] shifted right by 16.
  for (int i = 0; i < 20; ++i) digest[i] = uint8_t(h[i / 4] >> (24 - 8 * (i % 4)));
  return digest;
}

std::array<uint8_t, 20> HmacSha1(const void* key, size_t keyLength, const void* data, size_t length) {
  uint8_t block[64] = {};
  // A key longer than the 64-byte block is replaced by its 20-byte digest; a shorter one keeps the
  // zeros behind it as padding.
  if (keyLength > sizeof block) {
    const auto hashed = Sha1(key, keyLength);
    std::memcpy(block, hashed.data(), hashed.size());
  } else if (keyLength) {
    std::memcpy(block, key, keyLength);
  }
  std::vector<uint8_t> inner(64 + length);
  for (int i = 0; i < 64; ++i) inner[i] = block[i] ^ 0x36;
  // Empty data may come with a null pointer, which memcpy must not be given even for zero bytes.
  if (length) std::memcpy(inner.data() + 64, data, length);
  const auto innerDigest = Sha1(inner.data(), inner.size());
  uint8_t outer[64 + 20];
  for (int i = 0; i < 64; ++i) outer[i] = block[i] ^ 0x5C;
  std::memcpy(outer + 64, innerDigest.data(), innerDigest.size());
  return Sha1(outer, sizeof outer);
}

}  // namespace port::stun
