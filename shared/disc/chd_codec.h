// The hunk codecs a CHD file names in its header, decoding one hunk at a time through zlib,
// liblzma, libzstd and libFLAC. The CD codecs wrap them: the sector bytes of all frames of the hunk
// with one codec, their subcode with another, and mode 1 sectors stored without sync and parity.
#pragma once

#include <cstddef>
#include <cstdint>
#include <memory>

namespace port::chd {

constexpr uint32_t Tag(char a, char b, char c, char d) {
  return uint32_t(uint8_t(a)) << 24 | uint32_t(uint8_t(b)) << 16 | uint32_t(uint8_t(c)) << 8 | uint8_t(d);
}

class Codec {
 public:
  virtual ~Codec() = default;
  // Decodes `srcLen` bytes into exactly `dstLen` bytes; false when the data does not decode to that.
  virtual bool Decode(const uint8_t* src, size_t srcLen, uint8_t* dst, size_t dstLen) = 0;
};

// The codec for a header's four-character tag, for hunks of `hunkBytes`; null for a tag it does not know.
std::unique_ptr<Codec> MakeCodec(uint32_t tag, uint32_t hunkBytes);

}  // namespace port::chd
