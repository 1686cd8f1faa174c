/*
 * Walks an LHA archive held in memory, unpacks each entry it supports and keeps those whose size
 * and CRC match their header. Compressed data is a chain of blocks, each bringing three prefix
 * codes: the first decodes the lengths of the second, which yields literals and match lengths, and
 * the third yields match distances. One bit reader runs through all blocks of an entry, so tables
 * and symbols must be read in exactly the stored order. Separate helpers turn stored names into
 * export names and check where they would land.
 */
#include "game/lzh.h"

#include <array>
#include <algorithm>

namespace nemrecomp::lzh {

namespace {

constexpr int kMaxCodeLength = 16;
constexpr int kLiteralCodes = 510;   // 256 bytes and match lengths 3 to 256
constexpr int kPreCodes = 19;        // code lengths 0 to 16 and three kinds of zero run
constexpr int kPositionCodes = 14;   // an 8 KiB dictionary

// Bits most significant first; past the end of the packed data the input reads as zero bits.
class BitReader {
 public:
  // The unread bits sit at the top of buffer_. Fill leaves at least 57 of them, so a 16-bit Peek16
  // or Get needs no check of its own.
  BitReader(const u8* data, size_t size) : data_(data), size_(size) { Fill(); }

  u32 Peek16() const { return u32(buffer_ >> 48); }
  void Skip(int n) {
    buffer_ <<= n;
    bits_ -= n;
    Fill();
  }
  u32 Get(int n) {
    // Without this, n = 0 would shift a 64-bit value by 64, which is undefined. DecodeLh5 does ask
    // for 0 bits, at position symbol 1.
    if (n == 0) return 0;
    const u32 v = u32(buffer_ >> (64 - n));
    Skip(n);
    return v;
  }

 private:
  void Fill() {
    while (bits_ <= 56) {
      const u64 byte = pos_ < size_ ? data_[pos_] : 0;
      ++pos_;
      buffer_ |= byte << (56 - bits_);
      bits_ += 8;
    }
  }
  const u8* data_;
  size_t size_;
  size_t pos_ = 0;
  u64 buffer_ = 0;
  int bits_ = 0;
};

// A canonical prefix code (codes assigned by length, then by symbol, most significant bit first),
// decoded through a direct table of the first few bits and, for longer codes, by length.
class Code {
 public:
  // False when a length exceeds 16 or the lengths do not form a complete prefix code.
  bool Build(const u8* lengths, int count, int tableBits) {
    // The same Code object is rebuilt for every block, so a Single left by the block before must
    // be cancelled.
    single_ = -1;
    tableBits_ = tableBits;
    std::array<int, kMaxCodeLength + 1> perLength{};
    for (int s = 0; s < count; ++s) {
      if (lengths[s] > kMaxCodeLength) return false;
      ++perLength[lengths[s]];
    }
    // Each code of length len covers 2^(16 - len) of the 65536 possible 16-bit patterns. Lengths
    // 1, 2, 2 give 32768 + 16384 + 16384 = 65536, a complete code; any other sum leaves gaps or
    // overlaps.
    u32 weight = 0;
    for (int len = 1; len <= kMaxCodeLength; ++len) weight += u32(perLength[len]) << (kMaxCodeLength - len);
    if (weight != 1u << kMaxCodeLength) return false;

    std::array<u32, kMaxCodeLength + 1> next{};
    u32 code = 0;
    int index = 0;
    for (int len = 1; len <= kMaxCodeLength; ++len) {
      first_[len] = code;
      firstIndex_[len] = index;
      count_[len] = perLength[len];
      next[len] = code;
      index += perLength[len];
      // The first code of the next length follows the last of this one, with a bit appended.
      // Lengths 1, 2, 2 get the codes 0, 10 and 11: after length 1, (0 + 1) << 1 = 2.
      code = (code + u32(perLength[len])) << 1;
    }
    sorted_.assign(size_t(index), 0);
    std::array<int, kMaxCodeLength + 1> fill{};
    table_.assign(size_t(1) << tableBits, Slot{0, 0});
    for (int s = 0; s < count; ++s) {
      const int len = lengths[s];
      if (!len) continue;
      sorted_[size_t(firstIndex_[len] + fill[len]++)] = u16(s);
      const u32 c = next[len]++;
      if (len <= tableBits) {
        // A short code owns every slot that begins with its bits. With 8 table bits, code 10 fills
        // slots 128 to 191. Slots that stay at length 0 send Decode to its search by length.
        const u32 start = c << (tableBits - len);
        for (u32 i = 0; i < (1u << (tableBits - len)); ++i) table_[start + i] = Slot{u16(s), u8(len)};
      }
    }
    return true;
  }

  // Every symbol is the same and takes no bits.
  void Single(int symbol) { single_ = symbol; }

  int Decode(BitReader& in) const {
    if (single_ >= 0) return single_;
    const u32 bits = in.Peek16();
    const Slot& slot = table_[bits >> (kMaxCodeLength - tableBits_)];
    if (slot.length) {
      in.Skip(slot.length);
      return slot.symbol;
    }
    for (int len = tableBits_ + 1; len <= kMaxCodeLength; ++len) {
      const u32 code = bits >> (kMaxCodeLength - len);
      // The subtraction is unsigned, so a code below first_[len] wraps to a huge number and fails
      // the test as well.
      if (code - first_[len] < u32(count_[len])) {
        in.Skip(len);
        return sorted_[size_t(firstIndex_[len]) + (code - first_[len])];
      }
    }
    return -1;  // unreachable for a complete code
  }

 private:
  struct Slot {
    u16 symbol;
    u8 length;
  };
  int single_ = -1;
  int tableBits_ = 0;
  std::vector<Slot> table_;
  std::vector<u16> sorted_;
  std::array<u32, kMaxCodeLength + 1> first_{};
  std::array<int, kMaxCodeLength + 1> firstIndex_{};
  std::array<int, kMaxCodeLength + 1> count_{};
};

// The pre-table and the position table: lengths in 3 bits, 7 and up extended by a run of 1 bits.
bool ReadShortLengths(BitReader& in, Code& code, int symbols, int countBits, int zeroRunAfter) {
  // A count of 0 means that one symbol stands for the whole block and its number follows; decoding
  // it then uses up no bits.
  const int n = int(in.Get(countBits));
  if (n == 0) {
    const int symbol = int(in.Get(countBits));
    if (symbol >= symbols) return false;
    code.Single(symbol);
    return true;
  }
  // Keeps the writes below inside lengths, which has room for the larger of the two tables.
  if (n > symbols) return false;
  std::array<u8, kPreCodes> lengths{};
  int i = 0;
  while (i < n) {
    int len = int(in.Get(3));
    if (len == 7) {
      // The bits 111 0 mean 7 and 111 110 mean 9. The 0 that ends the run is consumed too, and
      // past the end of the input the zero bits stop the loop.
      while (in.Get(1)) {
        if (++len > kMaxCodeLength) return false;
      }
    }
    lengths[size_t(i++)] = u8(len);
    // The lengths are already 0; a run past the count (an encoder may write one) writes nothing.
    if (i == zeroRunAfter) i += int(in.Get(2));
  }
  return code.Build(lengths.data(), symbols, 8);
}

bool ReadLiteralLengths(BitReader& in, const Code& pre, Code& code) {
  const int n = int(in.Get(9));
  if (n == 0) {
    const int symbol = int(in.Get(9));
    if (symbol >= kLiteralCodes) return false;
    code.Single(symbol);
    return true;
  }
  if (n > kLiteralCodes) return false;
  std::array<u8, kLiteralCodes> lengths{};
  int i = 0;
  while (i < n) {
    const int k = pre.Decode(in);
    if (k < 0) return false;
    if (k > 2) {
      // Pre-symbols 0 to 2 are zero runs, so 3 stands for length 1 and 18 for length 16.
      lengths[size_t(i++)] = u8(k - 2);
      continue;
    }
    // The runs cover 1, 3 to 18 or 20 to 531 zeros. Unlike in ReadShortLengths, a run past the
    // count fails the entry.
    const int zeros = k == 0 ? 1 : k == 1 ? 3 + int(in.Get(4)) : 20 + int(in.Get(9));
    if (i + zeros > n) return false;
    i += zeros;
  }
  return code.Build(lengths.data(), kLiteralCodes, 12);
}

bool DecodeLh5(const u8* packed, size_t packedSize, u32 fullSize, std::vector<u8>& out) {
  out.clear();
  // fullSize comes from the header, so at most 1 MiB is reserved before any data has been decoded.
  out.reserve(std::min<size_t>(fullSize, size_t(1) << 20));
  BitReader in(packed, packedSize);
  Code pre, literals, positions;
  u32 left = 0;
  while (out.size() < fullSize) {
    if (left == 0) {
      left = in.Get(16);
      // An empty block would let a stream of zero bits loop for ever.
      if (left == 0) return false;
      if (!ReadShortLengths(in, pre, kPreCodes, 5, 3)) return false;
      if (!ReadLiteralLengths(in, pre, literals)) return false;
      if (!ReadShortLengths(in, positions, kPositionCodes, 4, -1)) return false;
    }
    --left;
    const int k = literals.Decode(in);
    if (k < 0) return false;
    if (k < 256) {
      out.push_back(u8(k));
      continue;
    }
    // Symbol 256 is a match of 3 bytes and 509 one of 256.
    size_t length = size_t(k - 253);
    const int p = positions.Decode(in);
    if (p < 0) return false;
    // Symbol p gives the position of the top bit and the lower p - 1 bits follow. p = 0 is
    // distance 1, p = 1 is 2, p = 2 is 3 or 4, and p = 13 reaches 4097 to 8192.
    const size_t distance = (p == 0 ? 0 : (size_t(1) << (p - 1)) + in.Get(p - 1)) + 1;
    if (distance > out.size()) return false;
    length = std::min<size_t>(length, fullSize - out.size());
    size_t from = out.size() - distance;
    // Copied byte by byte because a match may overlap its own output: distance 1 and length 5
    // repeat the last byte five times. An index stays valid when push_back moves the buffer.
    for (size_t i = 0; i < length; ++i) out.push_back(out[from++]);
  }
  return true;
}

u32 Le32(const u8* p) { return u32(p[0]) | u32(p[1]) << 8 | u32(p[2]) << 16 | u32(p[3]) << 24; }
u16 Le16(const u8* p) { return u16(p[0] | p[1] << 8); }

}  // namespace

// Goes a byte at a time through a table built on the first call. The text "123456789" gives 0xBB3D
// and empty data gives 0.
u16 Crc16(const u8* data, size_t size) {
  static const std::array<u16, 256> table = [] {
    std::array<u16, 256> t{};
    for (u32 i = 0; i < 256; ++i) {
      u32 c = i;
      for (int b = 0; b < 8; ++b) c = (c & 1) ? (c >> 1) ^ 0xA001 : c >> 1;
      t[i] = u16(c);
    }
    return t;
  }();
  u16 crc = 0;
  for (size_t i = 0; i < size; ++i) crc = u16((crc >> 8) ^ table[(crc ^ data[i]) & 0xFF]);
  return crc;
}

std::vector<Entry> Read(const std::vector<u8>& archive) {
  std::vector<Entry> entries;
  const u8* a = archive.data();
  const size_t size = archive.size();
  size_t p = 0;
  // 24 bytes are the 22 fixed ones and the CRC, with an empty name. p never passes size, so the
  // subtraction cannot wrap.
  while (size - p >= 24) {
    const size_t headerSize = a[p];
    const int level = a[p + 20];
    const size_t nameLength = a[p + 21];
    if (headerSize == 0 || level > 1 || p + 24 + nameLength > size) break;
    const std::string method(reinterpret_cast<const char*>(a + p + 2), 5);
    u64 packedSize = Le32(a + p + 7);
    const u32 fullSize = Le32(a + p + 11);
    std::string name(reinterpret_cast<const char*>(a + p + 22), nameLength);
    const u16 storedCrc = Le16(a + p + 22 + nameLength);

    // The size byte does not count itself or the checksum byte after it, hence the 2.
    size_t d = p + headerSize + 2;
    if (d > size) break;
    if (level == 1) {
      // At level 1 the base header, and each extended header, ends with the size of the next one,
      // 0 for none. The stored packed size includes them: 1000 with extended headers of 5 and 10
      // bytes leaves 985 bytes of data.
      size_t extended = Le16(a + d - 2);
      while (extended != 0 && d + extended <= size) {
        if (extended > packedSize) return entries;  // the extended headers claim more than the entry holds
        packedSize -= extended;
        const size_t following = Le16(a + d + extended - 2);
        d += extended;
        extended = following;
      }
    }
    if (packedSize > size - d) break;
    const u8* packed = a + d;
    // Moved on before the entry is judged, so each continue below goes to the next header.
    p = d + size_t(packedSize);

    if (fullSize > kMaxEntrySize) continue;
    Entry entry;
    entry.name = std::move(name);
    if (method == "-lh0-") {
      entry.data.assign(packed, packed + packedSize);
    } else if (method == "-lh5-") {
      if (!DecodeLh5(packed, size_t(packedSize), fullSize, entry.data)) continue;
    } else {
      continue;
    }
    if (entry.data.size() != fullSize || Crc16(entry.data.data(), entry.data.size()) != storedCrc) continue;
    entries.push_back(std::move(entry));
  }
  return entries;
}

std::optional<ExportName> BonusName(const std::string& stored) {
  std::string name = stored;
  if (name.size() >= 2 && name[1] == ':' &&
      ((name[0] >= 'A' && name[0] <= 'Z') || (name[0] >= 'a' && name[0] <= 'z'))) {
    name.erase(0, 2);
  }
  std::string clean;
  for (const char ch : name) {
    // char may be signed; without the cast, bytes from 0x80 up would be negative and dropped as
    // control characters.
    const u8 c = u8(ch);
    if (c < 0x20 || c == 0x7F || c == 0xFF || c == '/' || c == '\\' || c == ':') continue;
    clean += ch;
  }
  if (clean.empty() || clean == "." || clean == "..") return std::nullopt;
  ExportName out;
  const size_t dot = clean.rfind('.');
  // "C:\DIR\PIC.BMP" becomes stem "bonus-DIRPIC" and extension "BMP"; "README" becomes
  // "bonus-README" and "bin".
  if (dot == std::string::npos) {
    out.stem = "bonus-" + clean;
    out.extension = "bin";
  } else {
    out.stem = "bonus-" + clean.substr(0, dot);
    out.extension = clean.substr(dot + 1);
  }
  return out;
}

bool StaysInside(const std::filesystem::path& folder, const std::string& fileName) {
  if (fileName.empty() || fileName == "." || fileName == ".." || fileName.find('/') != std::string::npos ||
      fileName.find('\0') != std::string::npos) {
    return false;
  }
  // Appending an empty part makes "export" and "export/" compare equal. Both paths are worked out
  // as text, so the folder need not exist.
  const std::filesystem::path base = (folder / "").lexically_normal();
  const std::filesystem::path full = (folder / fileName).lexically_normal();
  return full.has_filename() && full.parent_path() / "" == base;
}

}  // namespace nemrecomp::lzh
