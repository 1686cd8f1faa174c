// A version 5 CHD file read without outside help: its header, its hunk map (compressed with the
// format's Huffman and bit coding, or the plain map of an uncompressed file), its metadata chain and
// its hunks through the codecs the header names. Every offset, length and count read from the file
// is checked against the file and the header before it is used.
#pragma once

#include <cstdint>
#include <cstdio>
#include <memory>
#include <string>
#include <vector>

#include "shared/disc/chd_codec.h"

namespace port {

class ChdFile {
 public:
  ChdFile() = default;
  ~ChdFile();
  ChdFile(const ChdFile&) = delete;
  ChdFile& operator=(const ChdFile&) = delete;

  // False with a sentence in `error` when the file is not a CHD this reader can use.
  bool Open(const std::string& path, std::string* error);
  uint32_t HunkBytes() const { return hunkBytes_; }
  uint32_t HunkCount() const { return hunkCount_; }
  uint64_t LogicalBytes() const { return logicalBytes_; }
  // Fills `out` (HunkBytes() long) with hunk `hunk`; false for a hunk that is beyond the file, does
  // not decode or fails its CRC.
  bool ReadHunk(uint32_t hunk, uint8_t* out);
  // The `index`-th metadata entry with `tag` (counting only entries with that tag).
  bool Metadata(uint32_t tag, uint32_t index, std::string* out);

 private:
  enum Kind : uint8_t { kCodec0 = 0, kCodec3 = 3, kRaw = 4, kSelf = 5, kParent = 6, kZero = 255 };
  struct Entry {
    uint8_t kind = kZero;
    uint32_t length = 0;  // stored bytes of a codec hunk
    uint64_t offset = 0;  // file offset, or the hunk a copy refers to
    uint16_t crc = 0;
    bool checkCrc = false;
  };
  bool ReadAt(uint64_t offset, void* out, size_t size);
  bool ReadCompressedMap(uint64_t mapOffset, std::string* error);
  bool ReadPlainMap(uint64_t mapOffset, std::string* error);

  std::FILE* file_ = nullptr;
  uint64_t fileSize_ = 0;
  uint32_t hunkBytes_ = 0, unitBytes_ = 0, hunkCount_ = 0;
  uint64_t logicalBytes_ = 0, metaOffset_ = 0;
  uint32_t compressors_[4] = {};
  std::unique_ptr<chd::Codec> codecs_[4];
  std::vector<Entry> map_;
  std::vector<uint8_t> scratch_;
};

}  // namespace port
