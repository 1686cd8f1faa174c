/*
 * Computes an MD5 digest in one call: ForEachPaddedBlock hands over 64-byte blocks, each block is
 * mixed into four running state words, and those words become the 16 digest bytes. The sine table
 * is built on the first call and reused afterwards.
 */
#include <array>
#include <cmath>

#include "port/netplay/digest_blocks.h"
#include "port/netplay/stun_digests.h"

namespace port::stun {

namespace {

// The sine constants: the integer part of |sin(i + 1)| x 2^32, exact in double precision.
const std::array<uint32_t, 64>& SineTable() {
  static const std::array<uint32_t, 64> table = [] {
    std::array<uint32_t, 64> t{};
    for (int i = 0; i < 64; ++i) t[i] = uint32_t(std::floor(std::fabs(std::sin(double(i + 1))) * 4294967296.0));
    return t;
  }();
  return table;
}

// One row per round of 16 steps; the column is the step number modulo 4.
const int kShifts[4][4] = {{7, 12, 17, 22}, {5, 9, 14, 20}, {4, 11, 16, 23}, {6, 10, 15, 21}};

}  // namespace

std::array<uint8_t, 16> Md5(const void* data, size_t length) {
  const auto& sine = SineTable();
  uint32_t state[4] = {0x67452301, 0xEFCDAB89, 0x98BADCFE, 0x10325476};
  ForEachPaddedBlock(data, length, false, [&](const uint8_t* block) {
    uint32_t m[16];
    for (int i = 0; i < 16; ++i) {
      m[i] = uint32_t(block[i * 4]) | uint32_t(block[i * 4 + 1]) << 8 | uint32_t(block[i * 4 + 2]) << 16 |
             uint32_t(block[i * 4 + 3]) << 24;
    }
    uint32_t a = state[0], b = state[1], c = state[2], d = state[3];
    for (int i = 0; i < 64; ++i) {
      const int round = i / 16;
      uint32_t f;
      int word;
      // Each round reads all 16 message words once in its own order: step 17 falls in round 1 and
      // takes word (5 * 17 + 1) % 16 = 6.
      switch (round) {
        case 0: f = (b & c) | (~b & d); word = i; break;
        case 1: f = (d & b) | (~d & c); word = (5 * i + 1) % 16; break;
        case 2: f = b ^ c ^ d; word = (3 * i + 5) % 16; break;
        default: f = c ^ (b | ~d); word = (7 * i) % 16; break;
      }
      const uint32_t next = b + RotateLeft(a + f + sine[i] + m[word], kShifts[round][i % 4]);
      a = d;
      d = c;
      c = b;
      b = next;
    }
    // Adding to the old state, not replacing it, chains this block to those before it.
    state[0] += a;
    state[1] += b;
    state[2] += c;
    state[3] += d;
  });
  std::array<uint8_t, 16> digest{};
  // Low byte first: state[0] = 0x67452301 would give 01 23 45 67.
  for (int i = 0; i < 16; ++i) digest[i] = uint8_t(state[i / 4] >> (8 * (i % 4)));
  return digest;
}

}  // namespace port::stun
