// The digests STUN and TURN messages are signed and checked with, written here rather than taken
// from a library: MD5 for the long-term key, SHA-1 and HMAC-SHA1 for MESSAGE-INTEGRITY, and the
// CRC-32 that FINGERPRINT carries.
#pragma once

#include <array>
#include <cstddef>
#include <cstdint>
#include <string_view>

namespace port::stun {

std::array<uint8_t, 16> Md5(const void* data, size_t length);
inline std::array<uint8_t, 16> Md5(std::string_view text) { return Md5(text.data(), text.size()); }

std::array<uint8_t, 20> Sha1(const void* data, size_t length);

// 64-byte blocks; a key longer than a block is first replaced by its SHA-1.
std::array<uint8_t, 20> HmacSha1(const void* key, size_t keyLength, const void* data, size_t length);

// The reflected CRC-32 (polynomial 0xEDB88320, all ones in and out), as zlib's crc32 gives it.
uint32_t Crc32(const void* data, size_t length);

}  // namespace port::stun
