/*
 * Moves bytes between a component's state and the stream, in the direction the writing flag sets.
 * A writer appends to data or, when it reuses old storage, overwrites at pos and grows the vector
 * once the old bytes run out. A reader compares the size it needs with what remains before it
 * copies, and a failure only clears ok.
 */
#include "console/archive.h"

#include <algorithm>
#include <cstdint>

#include "console/stream_copy.h"

namespace nemrecomp {

namespace {

// Blocks this large are the machine's memories: written once and read back only if the game is
// put back, so they go around the caches.
constexpr size_t kStreamedBlock = 64 * 1024;

}  // namespace

void Archive::Put(const void* bytes, size_t n) {
  const auto* p = static_cast<const uint8_t*>(bytes);
  if (!over_) {
    data.insert(data.end(), p, p + n);
    return;
  }
  // Subtracting avoids the overflow that pos + n could have, as pos stays within data. With 100
  // old bytes and pos at 90, writing 20 grows data to 110.
  if (n > data.size() - pos) data.resize(pos + n);
  if (n) std::memcpy(data.data() + pos, p, n);
  pos += n;
}

void Archive::PutBlock(const uint8_t* bytes, size_t n) {
  // The streaming copy does not grow the vector, so a block that would run past the old bytes
  // takes the ordinary path.
  if (!over_ || n < kStreamedBlock || n > data.size() - pos) {
    Put(bytes, n);
    return;
  }
  StreamCopy(data.data() + pos, bytes, n);
  pos += n;
}

void Archive::Raw(void* bytes, size_t n) {
  if (writing) {
    Put(bytes, n);
    return;
  }
  if (n > SourceSize() - pos) {
    ok = false;
    return;
  }
  std::memcpy(bytes, Source() + pos, n);
  pos += n;
}

void Archive::Tag(uint32_t tag) {
  uint32_t word = tag;
  Value(word);
  if (!writing && word != tag) ok = false;
}

void Archive::Bytes(std::vector<uint8_t>& bytes) {
  if (writing) {
    WriteBytes(bytes);
    return;
  }
  // Reading the length moves pos, so a refused read has to step back in front of it.
  const size_t start = pos;
  uint64_t length = 0;
  Value(length);
  if (!ok || length > SourceSize() - pos) {
    pos = start;
    ok = false;
    return;
  }
  bytes.resize(length);
  if (length) std::memcpy(bytes.data(), Source() + pos, length);
  pos += length;
}

void Archive::WriteBytes(const std::vector<uint8_t>& bytes) {
  uint64_t length = bytes.size();
  Put(&length, sizeof length);
  PutBlock(bytes.data(), bytes.size());
}

void Archive::FixedBytes(std::vector<uint8_t>& bytes) {
  if (writing) {
    WriteBytes(bytes);
    return;
  }
  const size_t start = pos;
  uint64_t length = 0;
  Value(length);
  if (!ok || length != bytes.size() || length > SourceSize() - pos) {
    pos = start;
    ok = false;
    return;
  }
  if (length) std::memcpy(bytes.data(), Source() + pos, length);
  pos += length;
}

void Archive::Zeros(size_t n) {
  if (!writing) {
    if (n > SourceSize() - pos)
      ok = false;
    else
      pos += n;
    return;
  }
  if (!over_) {
    data.insert(data.end(), n, 0);
    return;
  }
  if (n > data.size() - pos) data.resize(pos + n);
  if (n) std::memset(data.data() + pos, 0, n);
  pos += n;
}

void Archive::Finish() {
  if (!over_) return;
  // If 80 bytes were written over 100, the last 20 are stale and are cut here.
  data.resize(pos);
  over_ = false;
  pos = 0;
}

}  // namespace nemrecomp
