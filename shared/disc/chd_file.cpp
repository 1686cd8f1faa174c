/*
 * Opens a CHD file and serves its hunks and metadata by index. Open checks the header, creates the
 * codecs, then has one of the two map readers fill map_ with an entry per hunk. ReadHunk follows
 * that entry to stored bytes, a copy or zeros, while Metadata walks a separate chain of entries in
 * the file. All reading goes through ReadAt, which moves the one file position, and ReadHunk
 * shares scratch_ and the codecs, so calls on one object must not overlap.
 */
#include "shared/disc/chd_file.h"

#include <cstring>
#include <filesystem>

#include "shared/disc/chd_bits.h"

namespace port {
namespace {

constexpr size_t kHeaderBytes = 124;
constexpr uint32_t kMaxHunkBytes = 1u << 24;
// Far beyond any CD (a whole disc is under 400,000 frames); keeps a hostile header from asking for
// gigabytes of map.
constexpr uint64_t kMaxHunks = 1u << 22;
// Bounds the walk in Metadata, since a chain whose links form a loop would otherwise never end.
constexpr int kMaxMetadataEntries = 4096;
constexpr uint32_t kMaxMetadataBytes = 1u << 20;

// Reads a big-endian number of up to 8 bytes: 00 00 01 02 gives 258.
uint64_t Be(const uint8_t* p, int bytes) {
  uint64_t v = 0;
  for (int i = 0; i < bytes; ++i) v = v << 8 | p[i];
  return v;
}

// Turns a tag back into its four characters for an error message; unprintable bytes become '?'.
std::string TagText(uint32_t tag) {
  std::string s;
  for (int i = 3; i >= 0; --i) {
    const char c = char(tag >> (8 * i));
    s += (c >= 0x20 && c < 0x7F) ? c : '?';
  }
  return s;
}

// Kinds of entry in the compressed map's type stream.
enum : uint32_t {
  // Values 0 to 3 are codec slots. Raw, self and parent must keep the same numbers as
  // ChdFile::Kind, because the map reader stores them unchanged. The values from 7 up are
  // shorthand that it resolves first, so they never reach map_.
  kMapRaw = 4,
  kMapSelf = 5,
  kMapParent = 6,
  kMapRleSmall = 7,
  kMapRleLarge = 8,
  kMapSelf0 = 9,
  kMapSelf1 = 10,
  kMapParentSelf = 11,
  kMapParent0 = 12,
  kMapParent1 = 13,
};

}  // namespace

ChdFile::~ChdFile() {
  if (file_) std::fclose(file_);
}

bool ChdFile::ReadAt(uint64_t offset, void* out, size_t size) {
  // Subtracting instead of adding avoids overflow with huge offsets. In a 100-byte file, offset 90
  // leaves 10 bytes, so a read of 20 fails.
  if (offset > fileSize_ || size > fileSize_ - offset) return false;
  if (fseeko(file_, off_t(offset), SEEK_SET) != 0) return false;
  return std::fread(out, 1, size, file_) == size;
}

bool ChdFile::Open(const std::string& path, std::string* error) {
  auto fail = [&](const std::string& why) {
    if (error) *error = why;
    return false;
  };
  std::error_code ec;
  const auto size = std::filesystem::file_size(path, ec);
  if (ec) return fail("cannot open the file");
  file_ = std::fopen(path.c_str(), "rb");
  if (!file_) return fail("cannot open the file");
  fileSize_ = size;

  uint8_t h[kHeaderBytes];
  // Only the first 16 bytes are read at this point, so a file of another version gets the version
  // message before the full header length is demanded.
  if (!ReadAt(0, h, 16) || std::memcmp(h, "MComprHD", 8) != 0) return fail("not a CHD file");
  const uint32_t version = uint32_t(Be(h + 12, 4));
  if (version != 5) return fail("CHD version " + std::to_string(version) + " is not supported (only version 5)");
  if (Be(h + 8, 4) != kHeaderBytes || !ReadAt(0, h, kHeaderBytes)) return fail("the CHD header is damaged");
  for (int i = 0; i < 4; ++i) compressors_[i] = uint32_t(Be(h + 16 + 4 * i, 4));
  logicalBytes_ = Be(h + 32, 8);
  const uint64_t mapOffset = Be(h + 40, 8);
  metaOffset_ = Be(h + 48, 8);
  hunkBytes_ = uint32_t(Be(h + 56, 4));
  unitBytes_ = uint32_t(Be(h + 60, 4));
  for (int i = 104; i < 124; ++i)
    if (h[i] != 0) return fail("the CHD needs a parent image, which is not supported");
  if (hunkBytes_ == 0 || hunkBytes_ > kMaxHunkBytes) return fail("the CHD's hunk size is out of range");
  if (unitBytes_ == 0 || unitBytes_ > hunkBytes_ || hunkBytes_ % unitBytes_ != 0)
    return fail("the CHD's unit size does not divide its hunk size");
  // Rounds up without an addition that could overflow: 10,000 bytes in hunks of 4,096 make 2 full
  // hunks and 1 partial, so 3.
  const uint64_t hunks = logicalBytes_ / hunkBytes_ + (logicalBytes_ % hunkBytes_ != 0);
  if (hunks == 0 || hunks > kMaxHunks) return fail("the CHD's size is out of range");
  hunkCount_ = uint32_t(hunks);

  // Codecs must exist before the map is read, because ReadCompressedMap rejects entries that name
  // an empty slot. A zero tag leaves its slot null.
  for (int i = 0; i < 4; ++i) {
    if (compressors_[i] == 0) continue;
    codecs_[i] = chd::MakeCodec(compressors_[i], hunkBytes_);
    if (!codecs_[i]) return fail("the CHD codec '" + TagText(compressors_[i]) + "' is not supported");
  }
  // An empty first slot marks an uncompressed file, which has the plain map.
  if (!(compressors_[0] ? ReadCompressedMap(mapOffset, error) : ReadPlainMap(mapOffset, error))) return false;
  scratch_.resize(hunkBytes_);
  return true;
}

bool ChdFile::ReadPlainMap(uint64_t mapOffset, std::string* error) {
  const uint64_t bytes = uint64_t(hunkCount_) * 4;
  std::vector<uint8_t> raw;
  // The comma expression delays the allocation until the size is known to fit in the file.
  if (mapOffset > fileSize_ || bytes > fileSize_ - mapOffset ||
      (raw.resize(size_t(bytes)), !ReadAt(mapOffset, raw.data(), raw.size()))) {
    if (error) *error = "the CHD's hunk map lies outside the file";
    return false;
  }
  map_.resize(hunkCount_);
  for (uint32_t i = 0; i < hunkCount_; ++i) {
    const uint64_t block = Be(&raw[size_t(i) * 4], 4);
    Entry& e = map_[i];
    if (block == 0) continue;  // never written: reads as zeros
    e.kind = kRaw;
    // Plain entries count in whole hunks: entry 3 with 4,096-byte hunks is file offset 12,288.
    // Length and CRC keep their defaults, so ReadHunk reads hunkBytes_ and checks no CRC.
    e.offset = block * hunkBytes_;
    if (e.offset > fileSize_ || hunkBytes_ > fileSize_ - e.offset) {
      if (error) *error = "a CHD hunk lies outside the file";
      return false;
    }
  }
  return true;
}

bool ChdFile::ReadCompressedMap(uint64_t mapOffset, std::string* error) {
  auto fail = [&](const char* why) {
    if (error) *error = why;
    return false;
  };
  uint8_t mh[16];
  if (!ReadAt(mapOffset, mh, sizeof mh)) return fail("the CHD's hunk map lies outside the file");
  const uint32_t mapBytes = uint32_t(Be(mh, 4));
  // Stored hunks follow one another in the file, so the map gives only this starting offset and
  // each length; the loop below adds them up.
  uint64_t offset = Be(mh + 4, 6);
  const uint16_t mapCrc = uint16_t(Be(mh + 10, 2));
  const int lengthBits = mh[12], selfBits = mh[13], parentBits = mh[14];
  // A length has to fit the three bytes it gets in the 12-byte entry, and BitReader reads at most
  // 32 bits at once.
  if (lengthBits > 24 || selfBits > 32 || parentBits > 32) return fail("the CHD's hunk map is damaged");
  if (mapOffset + 16 > fileSize_ || mapBytes > fileSize_ - mapOffset - 16)
    return fail("the CHD's hunk map lies outside the file");
  std::vector<uint8_t> packed(mapBytes);
  if (!ReadAt(mapOffset + 16, packed.data(), packed.size())) return fail("the CHD's hunk map lies outside the file");

  chd::BitReader bits(packed.data(), packed.size());
  chd::Huffman huffman(16, 8);
  if (!huffman.ImportRle(bits)) return fail("the CHD's hunk map is damaged");

  // First the kind of every hunk, with runs of the last kind coded as repeats. The list grows as
  // the bits allow, so a header that claims millions of hunks over a short map fails before
  // anything of that size is allocated.
  std::vector<uint8_t> kinds;
  uint32_t repeat = 0;
  uint8_t last = 0;
  while (kinds.size() < hunkCount_) {
    if (repeat > 0) {
      kinds.push_back(last);
      --repeat;
      continue;
    }
    const uint32_t v = huffman.Decode(bits);
    if (v == kMapRleSmall) {
      kinds.push_back(last);
      // The run symbol itself stands for one hunk, pushed above, so a small run covers 3 to 18
      // hunks.
      repeat = 2 + huffman.Decode(bits);
    } else if (v == kMapRleLarge) {
      kinds.push_back(last);
      // High four bits first, then the low four, giving runs of 19 to 274. The two Decode calls
      // sit in separate statements because their order inside one expression would not be fixed.
      repeat = 2 + 16 + (huffman.Decode(bits) << 4);
      repeat += huffman.Decode(bits);
    } else {
      kinds.push_back(last = uint8_t(v));
    }
    if (bits.Overrun()) return fail("the CHD's hunk map is damaged");
  }

  // Then each hunk's length and CRC, or the hunk it copies; the CRC of the map as the writer laid
  // it out (12 bytes a hunk) checks the whole decoding.
  map_.resize(hunkCount_);
  uint16_t crc = 0xFFFF;
  uint64_t lastSelf = 0, lastParent = 0;
  const uint64_t unitsPerHunk = hunkBytes_ / unitBytes_;
  for (uint32_t i = 0; i < hunkCount_; ++i) {
    uint32_t kind = kinds[i];
    // Taken before offset advances: at 1000 with a length of 300, this hunk gets 1000 and the next
    // stored one 1300.
    uint64_t at = offset;
    uint32_t length = 0;
    uint16_t hunkCrc = 0;
    switch (kind) {
      case 0: case 1: case 2: case 3:
        length = bits.Read(lengthBits);
        offset += length;
        hunkCrc = uint16_t(bits.Read(16));
        break;
      case kMapRaw:
        length = hunkBytes_;
        offset += length;
        hunkCrc = uint16_t(bits.Read(16));
        break;
      case kMapSelf:
        lastSelf = at = bits.Read(selfBits);
        break;
      case kMapParent:
        lastParent = at = bits.Read(parentBits);
        break;
      // Self1 means one hunk after the last copy source, Self0 the same source again. After a copy
      // of hunk 5, Self1 gives 6 and a following Self0 gives 6 too.
      case kMapSelf1:
        ++lastSelf;
        [[fallthrough]];
      case kMapSelf0:
        kind = kMapSelf;
        at = lastSelf;
        break;
      case kMapParentSelf:
        kind = kMapParent;
        // Parent positions count in units, not hunks: with 8 units a hunk, hunk 3 is at 24.
        lastParent = at = uint64_t(i) * unitsPerHunk;
        break;
      case kMapParent1:
        lastParent += unitsPerHunk;
        [[fallthrough]];
      case kMapParent0:
        kind = kMapParent;
        at = lastParent;
        break;
      default:
        return fail("the CHD's hunk map is damaged");
    }
    if (bits.Overrun()) return fail("the CHD's hunk map is damaged");
    // Kind, 3 bytes of length, 6 of offset, 2 of CRC. The CRC runs over resolved kinds and
    // positions, so shorthand must be replaced before this point.
    uint8_t raw[12] = {uint8_t(kind), uint8_t(length >> 16), uint8_t(length >> 8), uint8_t(length)};
    for (int b = 0; b < 6; ++b) raw[4 + b] = uint8_t(at >> (8 * (5 - b)));
    raw[10] = uint8_t(hunkCrc >> 8);
    raw[11] = uint8_t(hunkCrc);
    crc = chd::Crc16(raw, sizeof raw, crc);

    Entry& e = map_[i];
    e.kind = uint8_t(kind);
    e.length = length;
    e.offset = at;
    e.crc = hunkCrc;
    e.checkCrc = true;
    if (kind <= kMapRaw) {
      if (kind < kMapRaw && (codecs_[kind] == nullptr || length == 0 || length > hunkBytes_ * 2ull))
        return fail("the CHD's hunk map names a codec the file does not have");
      if (at > fileSize_ || length > fileSize_ - at) return fail("a CHD hunk lies outside the file");
    } else if (kind == kMapSelf) {
      // Copies refer back only, so following them always ends.
      if (at >= i) return fail("the CHD's hunk map is damaged");
    }
  }
  if (crc != mapCrc) return fail("the CHD's hunk map fails its check");
  return true;
}

bool ChdFile::ReadHunk(uint32_t hunk, uint8_t* out) {
  if (!file_ || hunk >= hunkCount_) return false;
  // The copy's own entry is dropped here, so the length and CRC used below are those of the hunk
  // it refers to.
  const Entry* e = &map_[hunk];
  while (e->kind == kSelf) e = &map_[size_t(e->offset)];
  switch (e->kind) {
    case kZero:
      std::memset(out, 0, hunkBytes_);
      return true;
    case kRaw:
      if (!ReadAt(e->offset, out, hunkBytes_)) return false;
      break;
    case kParent:
      return false;
    default:
      if (e->kind > kCodec3) return false;
      if (scratch_.size() < e->length) scratch_.resize(e->length);
      if (!ReadAt(e->offset, scratch_.data(), e->length)) return false;
      // ReadCompressedMap has already made sure this slot holds a codec.
      if (!codecs_[e->kind]->Decode(scratch_.data(), e->length, out, hunkBytes_)) return false;
  }
  // The CRC covers the decoded bytes, so it can fail after `out` has been filled; on false its
  // contents must not be used.
  return !e->checkCrc || chd::Crc16(out, hunkBytes_) == e->crc;
}

bool ChdFile::Metadata(uint32_t tag, uint32_t index, std::string* out) {
  uint64_t at = metaOffset_;
  for (int step = 0; at != 0 && step < kMaxMetadataEntries; ++step) {
    uint8_t h[16];
    if (!ReadAt(at, h, sizeof h)) return false;
    const uint32_t entryTag = uint32_t(Be(h, 4));
    const uint32_t length = uint32_t(Be(h + 5, 3));
    if (entryTag == tag) {
      // index counts down over matching entries, so index 1 passes the first match and returns the
      // second.
      if (index == 0) {
        if (length > kMaxMetadataBytes || at + 16 > fileSize_ || length > fileSize_ - at - 16) return false;
        out->assign(length, '\0');
        return ReadAt(at + 16, out->data(), length);
      }
      --index;
    }
    // Bytes 8 to 15 hold the file offset of the next entry; 0 ends the chain.
    at = Be(h + 8, 8);
  }
  return false;
}

}  // namespace port
