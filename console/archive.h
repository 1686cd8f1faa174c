// The save-state byte stream: one function per component serves both writing and reading it.
#pragma once

#include <cstddef>
#include <cstdint>
#include <cstring>
#include <type_traits>
#include <vector>

namespace nemrecomp {

class Archive {
 public:
  // A writer starts empty; a reader takes the bytes it reads from.
  static Archive Writer() { return Archive(true, {}); }
  // A writer that writes over the bytes of an earlier stream where they lie, neither clearing nor
  // reading them first: a snapshot kept every frame into the same storage. Until Finish() trims
  // it, `data` holds the written bytes followed by what is left of the old ones; `pos` is the end
  // of the written bytes.
  static Archive WriterOver(std::vector<uint8_t> old) {
    Archive a(true, std::move(old));
    a.over_ = true;
    return a;
  }
  static Archive Reader(std::vector<uint8_t> bytes) { return Archive(false, std::move(bytes)); }
  // A reader of bytes the caller keeps unchanged until reading ends, read where they lie: a
  // snapshot put back every frame is not copied first.
  static Archive ReaderOf(const uint8_t* bytes, size_t n) {
    Archive a(false, {});
    a.borrowed_ = bytes;
    a.borrowedSize_ = n;
    return a;
  }

  // Raw little-endian bytes of a trivially copyable value (the host is little-endian).
  template <typename T>
  void Value(T& value) {
    static_assert(std::is_trivially_copyable_v<T>);
    Raw(&value, sizeof(T));
  }

  // Writes n bytes, or reads them when at least n remain; a short read clears ok and leaves the
  // destination and the position as they were.
  void Raw(void* bytes, size_t n);

  // A section tag: a u32 constant whose bytes stand reversed in the stream ("MACH" as "HCAM").
  // A short read or a different word clears ok; reading goes on so the caller judges ok at the end.
  void Tag(uint32_t tag);

  // A u64 length, then the bytes. A read that cannot be satisfied clears ok and leaves the vector.
  void Bytes(std::vector<uint8_t>& bytes);
  // A writer's Bytes of a vector it must not change.
  void WriteBytes(const std::vector<uint8_t>& bytes);

  // A writer's n zero bytes; a reader steps over n bytes, or clears ok when fewer remain.
  void Zeros(size_t n);

  // A writer over old bytes: drops what is left of them, so that `data` is the stream.
  void Finish();

  // Reads a u64 length and the bytes only when the length equals the vector's fixed size; otherwise
  // clears ok and leaves the vector (memories whose data pointers others hold must never resize).
  void FixedBytes(std::vector<uint8_t>& bytes);

  bool Writing() const { return writing; }
  bool Reading() const { return !writing; }
  bool Ok() const { return ok; }
  void Fail() { ok = false; }
  size_t Remaining() const { return writing ? 0 : SourceSize() - pos; }

  std::vector<uint8_t> data;
  size_t pos = 0;
  bool writing = true;
  bool ok = true;
  // The machine's memories are left out of the stream: rollback's snapshot store keeps them
  // itself, page by page. Never set for a stream that leaves the process.
  bool memoriesApart = false;

 private:
  Archive(bool writing_, std::vector<uint8_t> bytes) : data(std::move(bytes)), writing(writing_) {}
  void Put(const void* bytes, size_t n);
  void PutBlock(const uint8_t* bytes, size_t n);
  const uint8_t* Source() const { return borrowed_ ? borrowed_ : data.data(); }
  size_t SourceSize() const { return borrowed_ ? borrowedSize_ : data.size(); }

  const uint8_t* borrowed_ = nullptr;  // a reader's bytes when it reads the caller's, else data
  size_t borrowedSize_ = 0;
  bool over_ = false;  // a writer over old bytes: it writes at pos, not at the end of data
};

// The four-character constant of a tag: the name's first character is the word's top byte.
constexpr uint32_t MakeTag(const char (&name)[5]) {
  return (uint32_t(uint8_t(name[0])) << 24) | (uint32_t(uint8_t(name[1])) << 16) |
         (uint32_t(uint8_t(name[2])) << 8) | uint32_t(uint8_t(name[3]));
}

}  // namespace nemrecomp
