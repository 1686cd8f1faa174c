// Helpers of the disc reader tests: the built test disc's paths, scratch folders and files.
#pragma once

#include <algorithm>
#include <cstdint>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include <unistd.h>

namespace disctest {

inline std::string Built(const std::string& name) { return std::string(KESTRUNE_BINARY_DIR) + "/tests/disc/" + name; }

inline std::vector<uint8_t> Load(const std::filesystem::path& path) {
  std::ifstream in(path, std::ios::binary);
  return std::vector<uint8_t>((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
}

inline void Save(const std::filesystem::path& path, const std::vector<uint8_t>& bytes) {
  std::ofstream out(path, std::ios::binary);
  out.write(reinterpret_cast<const char*>(bytes.data()), std::streamsize(bytes.size()));
}

inline void SaveText(const std::filesystem::path& path, const std::string& text) {
  std::ofstream out(path, std::ios::binary);
  out << text;
}

// A folder of its own for one test, removed with it.
class Scratch {
 public:
  explicit Scratch(const std::string& name)
      : dir_(std::filesystem::temp_directory_path() / ("kestrune-" + name + "-" + std::to_string(getpid()))) {
    std::filesystem::remove_all(dir_);
    std::filesystem::create_directories(dir_);
  }
  ~Scratch() { std::filesystem::remove_all(dir_); }
  std::filesystem::path operator/(const std::string& name) const { return dir_ / name; }
  const std::filesystem::path& dir() const { return dir_; }

 private:
  std::filesystem::path dir_;
};

// A file of `size` bytes that holds zeros apart from `head` at its start (sparse where it can be).
inline void SparseFile(const std::filesystem::path& path, uint64_t size, const std::vector<uint8_t>& head = {}) {
  Save(path, head);
  std::filesystem::resize_file(path, size);
}

// An uncompressed version 5 CHD: `hunks` hunks of `hunkBytes`, the given ones stored and the rest
// left unwritten (they read as zeros), and one metadata entry per line under `tag`.
struct ChdLayout {
  using Stored = std::vector<std::pair<uint32_t, std::vector<uint8_t>>>;
  ChdLayout(uint32_t hunkBytes, uint32_t hunks, std::vector<std::string> lines, uint32_t tag = 0x43485432,
          Stored stored = {})
      : hunkBytes(hunkBytes), hunks(hunks), lines(std::move(lines)), tag(tag), stored(std::move(stored)) {}
  uint32_t hunkBytes;
  uint32_t hunks;
  std::vector<std::string> lines;
  uint32_t tag;  // CHT2 unless told
  Stored stored;
};

inline std::vector<uint8_t> MakeChd(const ChdLayout& layout) {
  std::vector<uint8_t> f(124, 0);
  auto put = [&](size_t at, uint64_t v, int bytes) {
    for (int i = 0; i < bytes; ++i) f[at + size_t(i)] = uint8_t(v >> (8 * (bytes - 1 - i)));
  };
  std::memcpy(f.data(), "MComprHD", 8);
  put(8, 124, 4);
  put(12, 5, 4);
  put(32, uint64_t(layout.hunks) * layout.hunkBytes, 8);
  put(40, 124, 8);
  put(56, layout.hunkBytes, 4);
  put(60, layout.hunkBytes % 2448 == 0 ? 2448 : layout.hunkBytes, 4);
  const size_t map = f.size();
  f.resize(map + size_t(layout.hunks) * 4, 0);
  uint64_t prev = 0;
  for (const std::string& line : layout.lines) {
    const uint64_t at = f.size();
    if (prev) put(size_t(prev) + 8, at, 8);
    else put(48, at, 8);
    f.resize(at + 16 + line.size() + 1, 0);
    put(size_t(at), layout.tag, 4);
    f[size_t(at) + 4] = 1;
    put(size_t(at) + 5, line.size() + 1, 3);
    std::memcpy(&f[size_t(at) + 16], line.data(), line.size());
    prev = at;
  }
  for (const auto& [hunk, data] : layout.stored) {
    const uint64_t block = (f.size() + layout.hunkBytes - 1) / layout.hunkBytes;
    f.resize(size_t(block + 1) * layout.hunkBytes, 0);
    std::memcpy(&f[size_t(block) * layout.hunkBytes], data.data(), std::min<size_t>(data.size(), layout.hunkBytes));
    put(map + size_t(hunk) * 4, block, 4);
  }
  return f;
}

// A small ISO 9660 image of 2,048-byte blocks: the system area with the hardware identifier, the
// primary volume descriptor at block 16, and directories laid out where a test puts them.
struct IsoRecord {
  std::string name;  // as stored: "0.BIN;1", or "\0" and "\1" for the directory itself and its parent
  uint32_t lba;
  uint32_t size;
  bool directory = false;
};

class IsoBuilder {
 public:
  explicit IsoBuilder(uint32_t blocks) : image(size_t(blocks) * 2048, 0) {
    std::memcpy(image.data(), "KAVO KAVONEMBRA ", 16);
    uint8_t* pvd = Block(16);
    pvd[0] = 1;
    std::memcpy(pvd + 1, "CD001", 5);
    pvd[6] = 1;
  }
  uint8_t* Block(uint32_t lba) { return &image[size_t(lba) * 2048]; }
  void Root(uint32_t lba, uint32_t size) { Record(Block(16) + 156, {std::string(1, '\0'), lba, size, true}); }
  // Lays the records one behind the other from block `lba` on, starting a new block where one
  // would not fit.
  void Directory(uint32_t lba, const std::vector<IsoRecord>& records) {
    size_t pos = 0;
    std::memset(Block(lba), 0, 2048);
    for (const IsoRecord& r : records) {
      const size_t len = RecordLength(r);
      if (pos % 2048 + len > 2048) {
        pos = (pos / 2048 + 1) * 2048;
        std::memset(Block(lba) + pos, 0, 2048);
      }
      Record(Block(lba) + pos, r);
      pos += len;
    }
  }
  void File(uint32_t lba, const std::vector<uint8_t>& bytes) { std::memcpy(Block(lba), bytes.data(), bytes.size()); }

  std::vector<uint8_t> image;

 private:
  static size_t RecordLength(const IsoRecord& r) { return (33 + r.name.size() + 1) & ~size_t(1); }
  static void Record(uint8_t* p, const IsoRecord& r) {
    const size_t len = RecordLength(r);
    std::memset(p, 0, len);
    p[0] = uint8_t(len);
    for (int i = 0; i < 4; ++i) {
      p[2 + i] = uint8_t(r.lba >> (8 * i));
      p[9 - i] = uint8_t(r.lba >> (8 * i));
      p[10 + i] = uint8_t(r.size >> (8 * i));
      p[17 - i] = uint8_t(r.size >> (8 * i));
    }
    p[25] = r.directory ? 2 : 0;
    p[32] = uint8_t(r.name.size());
    std::memcpy(p + 33, r.name.data(), r.name.size());
  }
};

}  // namespace disctest
