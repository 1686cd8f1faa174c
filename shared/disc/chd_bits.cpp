#include "shared/disc/chd_bits.h"

#include <algorithm>
#include <array>

namespace port::chd {

void BitReader::Fill(int bits) {
  while (count_ < bits) {
    const uint64_t byte = next_ < size_ ? data_[next_] : 0;
    ++next_;
    buffer_ |= byte << (56 - count_);
    count_ += 8;
  }
}

uint32_t BitReader::Peek(int bits) {
  if (bits <= 0) return 0;
  Fill(bits);
  return uint32_t(buffer_ >> (64 - bits));
}

void BitReader::Skip(int bits) {
  if (bits <= 0) return;
  Fill(bits);
  buffer_ <<= bits;
  count_ -= bits;
  consumed_ += uint64_t(bits);
}

uint32_t BitReader::Read(int bits) {
  const uint32_t v = Peek(bits);
  Skip(bits);
  return v;
}

Huffman::Huffman(int codes, int maxBits)
    : codes_(codes), maxBits_(maxBits), lengths_(size_t(codes), 0), lookup_(size_t(1) << maxBits, 0) {}

bool Huffman::ImportRle(BitReader& in) {
  const int fieldBits = maxBits_ >= 16 ? 5 : maxBits_ >= 8 ? 4 : 3;
  int code = 0;
  while (code < codes_) {
    uint32_t bits = in.Read(fieldBits);
    if (bits != 1) {
      lengths_[size_t(code++)] = uint8_t(bits);
      continue;
    }
    // A 1 escapes: a second 1 is a literal length of one, anything else a run of that length.
    bits = in.Read(fieldBits);
    if (bits == 1) {
      lengths_[size_t(code++)] = 1;
      continue;
    }
    int repeat = int(in.Read(fieldBits)) + 3;
    if (code + repeat > codes_) return false;
    while (repeat-- > 0) lengths_[size_t(code++)] = uint8_t(bits);
  }
  if (in.Overrun()) return false;
  return Build();
}

bool Huffman::ImportHuffman(BitReader& in) {
  // The small code over the lengths: 24 symbols of at most 6 bits. Symbol 0's length comes
  // first, then the first symbol with a length of its own; a length of 7 ends the list.
  Huffman small(24, 6);
  small.lengths_[0] = uint8_t(in.Read(3));
  const int start = int(in.Read(3)) + 1;
  uint32_t count = 0;
  for (int i = 1; i < 24; ++i) {
    if (i < start || count == 7) {
      small.lengths_[size_t(i)] = 0;
    } else {
      count = in.Read(3);
      small.lengths_[size_t(i)] = uint8_t(count == 7 ? 0 : count);
    }
  }
  if (!small.Build()) return false;
  int rleBits = 0;
  for (uint32_t t = uint32_t(codes_ - 9); t != 0; t >>= 1) ++rleBits;
  int code = 0;
  uint8_t last = 0;
  while (code < codes_) {
    const uint32_t v = small.Decode(in);
    if (v != 0) {
      lengths_[size_t(code++)] = last = uint8_t(v - 1);
      continue;
    }
    uint32_t repeat = in.Read(3) + 2;
    if (repeat == 7 + 2) repeat += in.Read(rleBits);
    for (; repeat != 0 && code < codes_; --repeat) lengths_[size_t(code++)] = last;
    if (in.Overrun()) return false;
  }
  if (in.Overrun()) return false;
  return Build();
}

bool Huffman::Build() {
  std::array<uint32_t, 33> start{};
  for (uint8_t len : lengths_) {
    if (len > maxBits_) return false;
    ++start[len];
  }
  // Longest codes take the lowest values; each shorter length continues from half the next value.
  uint32_t next = 0;
  for (int len = 32; len > 0; --len) {
    const uint32_t sum = next + start[size_t(len)];
    const uint32_t half = sum >> 1;
    if (len != 1 && half * 2 != sum) return false;
    start[size_t(len)] = next;
    next = half;
  }
  std::fill(lookup_.begin(), lookup_.end(), uint16_t(0));
  for (int sym = 0; sym < codes_; ++sym) {
    const int len = lengths_[size_t(sym)];
    if (len == 0) continue;
    const uint32_t code = start[size_t(len)]++;
    const int shift = maxBits_ - len;
    const uint32_t first = code << shift, last = ((code + 1) << shift);
    if (last > lookup_.size()) return false;
    for (uint32_t i = first; i < last; ++i) lookup_[i] = uint16_t((sym << 5) | len);
  }
  return true;
}

uint32_t Huffman::Decode(BitReader& in) {
  const uint16_t entry = lookup_[in.Peek(maxBits_)];
  // A hole in an incomplete code consumes all bits so that a damaged map runs out and is refused.
  in.Skip((entry & 31) ? (entry & 31) : maxBits_);
  return entry >> 5;
}

uint16_t Crc16(const uint8_t* data, size_t size, uint16_t crc) {
  // Eight tables: entry k of a byte is its remainder with k zero bytes behind it, so that eight
  // bytes fold in at once.
  static const auto tables = [] {
    std::array<std::array<uint16_t, 256>, 8> t{};
    for (uint32_t i = 0; i < 256; ++i) {
      uint32_t c = i << 8;
      for (int b = 0; b < 8; ++b) c = (c & 0x8000) ? (c << 1) ^ 0x1021 : c << 1;
      t[0][i] = uint16_t(c);
    }
    for (size_t k = 1; k < 8; ++k)
      for (uint32_t i = 0; i < 256; ++i)
        t[k][i] = uint16_t((t[k - 1][i] << 8) ^ t[0][t[k - 1][i] >> 8]);
    return t;
  }();
  while (size >= 8) {
    crc = uint16_t(tables[7][(data[0] ^ (crc >> 8)) & 0xFF] ^ tables[6][(data[1] ^ crc) & 0xFF] ^
                   tables[5][data[2]] ^ tables[4][data[3]] ^ tables[3][data[4]] ^ tables[2][data[5]] ^
                   tables[1][data[6]] ^ tables[0][data[7]]);
    data += 8;
    size -= 8;
  }
  for (size_t i = 0; i < size; ++i) crc = uint16_t((crc << 8) ^ tables[0][((crc >> 8) ^ data[i]) & 0xFF]);
  return crc;
}

}  // namespace port::chd
