// Reads arbitrary bytes as a zip archive and holds the reader to its promises: every entry it lists
// has a name that stays inside the folder and fits the size limits, and no entry's content comes
// out longer than its recorded size or without its CRC checked.
#include <zlib.h>

#include <cstdint>
#include <cstring>
#include <string>
#include <vector>

#include "launcher/update/zip_reader.h"
#include "tests/support/fuzz_seeds.h"

namespace {

void Put16(std::vector<uint8_t>& out, uint32_t v) {
  out.push_back(uint8_t(v));
  out.push_back(uint8_t(v >> 8));
}
void Put32(std::vector<uint8_t>& out, uint32_t v) {
  Put16(out, v & 0xFFFF);
  Put16(out, v >> 16);
}

// A small archive of stored and deflated entries written here, so the seeds need no tool.
std::vector<uint8_t> SeedArchive(bool compressed) {
  struct File {
    std::string name, data;
  };
  const File files[] = {{"top/", ""}, {"top/a.txt", "hello hello hello hello"}, {"top/s/b", "x"}};
  std::vector<uint8_t> out, directory;
  for (const File& f : files) {
    const bool folder = f.name.back() == '/';
    std::vector<uint8_t> packed(f.data.begin(), f.data.end());
    uint16_t method = 0;
    if (compressed && !folder) {
      z_stream z{};
      deflateInit2(&z, 9, Z_DEFLATED, -MAX_WBITS, 8, Z_DEFAULT_STRATEGY);
      packed.resize(deflateBound(&z, uLong(f.data.size())));
      z.next_in = reinterpret_cast<Bytef*>(const_cast<char*>(f.data.data()));
      z.avail_in = uInt(f.data.size());
      z.next_out = packed.data();
      z.avail_out = uInt(packed.size());
      ::deflate(&z, Z_FINISH);
      packed.resize(z.total_out);
      deflateEnd(&z);
      method = 8;
    }
    const uint32_t crc = uint32_t(crc32(0, reinterpret_cast<const Bytef*>(f.data.data()), uInt(f.data.size())));
    const uint32_t offset = uint32_t(out.size());
    Put32(out, 0x04034b50);
    for (uint32_t v : {20u, 0u, uint32_t(method), 0u, 0u}) Put16(out, v);
    Put32(out, crc);
    Put32(out, uint32_t(packed.size()));
    Put32(out, uint32_t(f.data.size()));
    Put16(out, uint32_t(f.name.size()));
    Put16(out, 0);
    out.insert(out.end(), f.name.begin(), f.name.end());
    out.insert(out.end(), packed.begin(), packed.end());

    Put32(directory, 0x02014b50);
    for (uint32_t v : {(3u << 8) | 20u, 20u, 0u, uint32_t(method), 0u, 0u}) Put16(directory, v);
    Put32(directory, crc);
    Put32(directory, uint32_t(packed.size()));
    Put32(directory, uint32_t(f.data.size()));
    for (uint32_t v : {uint32_t(f.name.size()), 0u, 0u, 0u, 0u}) Put16(directory, v);
    Put32(directory, (folder ? 040755u : 0100755u) << 16);
    Put32(directory, offset);
    directory.insert(directory.end(), f.name.begin(), f.name.end());
  }
  const uint32_t directory_start = uint32_t(out.size());
  out.insert(out.end(), directory.begin(), directory.end());
  Put32(out, 0x06054b50);
  for (uint32_t v : {0u, 0u, 3u, 3u}) Put16(out, v);
  Put32(out, uint32_t(directory.size()));
  Put32(out, directory_start);
  Put16(out, 0);
  return out;
}

bool NameStaysInside(const std::string& name) {
  if (name.empty() || name[0] == '/' || name.find('\\') != std::string::npos || name.find('\0') != std::string::npos)
    return false;
  const bool letter = name.size() >= 2 && ((name[0] | 0x20) >= 'a' && (name[0] | 0x20) <= 'z');
  if (letter && name[1] == ':') return false;
  return ("/" + name + "/").find("/../") == std::string::npos;
}

}  // namespace

std::vector<std::vector<uint8_t>> FuzzSeeds() { return {SeedArchive(false), SeedArchive(true)}; }

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  launcher::ZipReader reader(
      [&](uint64_t offset, void* out, size_t n) {
        if (offset > size || n > size - offset) return false;
        std::memcpy(out, data + offset, n);
        return true;
      },
      size);
  if (reader.open() != 0) {
    if (!reader.entries().empty()) __builtin_trap();
    return 0;
  }
  if (reader.entries().size() > launcher::ZipReader::kMaxEntries) __builtin_trap();
  uint64_t total = 0;
  for (const launcher::ZipEntry& entry : reader.entries()) {
    if (!NameStaysInside(entry.name) || entry.size > launcher::ZipReader::kMaxEntrySize) __builtin_trap();
    total += entry.size;
    uint64_t produced = 0;
    uLong crc = crc32(0, nullptr, 0);
    const int result = reader.extract(entry, [&](const uint8_t* piece, size_t n) {
      produced += n;
      crc = crc32(crc, piece, uInt(n));
      return true;
    });
    if (produced > entry.size) __builtin_trap();
    if (result == 0 && !entry.folder && (produced != entry.size || crc != entry.crc32)) __builtin_trap();
  }
  if (total > launcher::ZipReader::kMaxTotalSize) __builtin_trap();
  return 0;
}
