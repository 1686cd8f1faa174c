#include "console/archive.h"

namespace nemrecomp {

void Archive::Raw(void* bytes, size_t n) {
  if (writing) {
    const auto* p = static_cast<const uint8_t*>(bytes);
    data.insert(data.end(), p, p + n);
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
  uint64_t length = bytes.size();
  if (writing) {
    Value(length);
    data.insert(data.end(), bytes.begin(), bytes.end());
    return;
  }
  const size_t start = pos;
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

void Archive::FixedBytes(std::vector<uint8_t>& bytes) {
  if (writing) {
    Bytes(bytes);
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

}  // namespace nemrecomp
