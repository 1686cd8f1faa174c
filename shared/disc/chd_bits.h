// Bit-level pieces of the CHD format: a most-significant-first bit reader, the Huffman decoder of
// the compressed hunk map, and the 16-bit CRC that guards the map and every hunk.
#pragma once

#include <cstddef>
#include <cstdint>
#include <vector>

namespace port::chd {

class BitReader {
 public:
  BitReader(const uint8_t* data, size_t size) : data_(data), size_(size) {}
  // Up to 32 bits; reading past the end gives zero bits and marks the reader as overrun.
  uint32_t Read(int bits);
  uint32_t Peek(int bits);
  void Skip(int bits);
  bool Overrun() const { return consumed_ > uint64_t(size_) * 8; }

 private:
  void Fill(int bits);
  const uint8_t* data_;
  size_t size_;
  size_t next_ = 0;      // next byte to load
  uint64_t buffer_ = 0;  // loaded bits, most significant first
  int count_ = 0;        // loaded bits not yet consumed
  uint64_t consumed_ = 0;
};

// Canonical Huffman codes of at most `maxBits` bits over `codes` symbols, with code lengths sent as
// the map's run-length coded table.
class Huffman {
 public:
  Huffman(int codes, int maxBits);
  bool ImportRle(BitReader& in);
  // Code lengths sent through a small Huffman code of their own (the "huff" hunk codec).
  bool ImportHuffman(BitReader& in);
  uint32_t Decode(BitReader& in);

 private:
  bool Build();
  int codes_;
  int maxBits_;
  std::vector<uint8_t> lengths_;
  std::vector<uint16_t> lookup_;  // symbol << 5 | code length, by the next maxBits bits
};

uint16_t Crc16(const uint8_t* data, size_t size, uint16_t crc = 0xFFFF);

}  // namespace port::chd
