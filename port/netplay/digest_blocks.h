// The padding MD5 and SHA-1 share: the message, 0x80, zeros, and the bit count in the last eight
// bytes of a 64-byte block (little-endian for MD5, big-endian for SHA-1), handed over block by block.
#pragma once

#include <cstddef>
#include <cstdint>
#include <cstring>

namespace port::stun {

template <typename TakeBlock>
void ForEachPaddedBlock(const void* data, size_t length, bool bigEndianCount, TakeBlock takeBlock) {
  const uint8_t* bytes = static_cast<const uint8_t*>(data);
  size_t whole = length / 64;
  for (size_t i = 0; i < whole; ++i) takeBlock(bytes + i * 64);
  uint8_t tail[128] = {};
  const size_t rest = length % 64;
  if (rest) std::memcpy(tail, bytes + whole * 64, rest);
  tail[rest] = 0x80;
  const size_t tailSize = rest < 56 ? 64 : 128;
  const uint64_t bits = uint64_t(length) * 8;
  for (int i = 0; i < 8; ++i) {
    const int shift = bigEndianCount ? 56 - 8 * i : 8 * i;
    tail[tailSize - 8 + i] = uint8_t(bits >> shift);
  }
  takeBlock(tail);
  if (tailSize == 128) takeBlock(tail + 64);
}

inline uint32_t RotateLeft(uint32_t value, int count) { return (value << count) | (value >> (32 - count)); }

}  // namespace port::stun
