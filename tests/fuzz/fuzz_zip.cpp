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
#include "tests/support/zip_bytes.h"

namespace {

bool NameStaysInside(const std::string& name) {
  if (name.empty() || name[0] == '/' || name.find('\\') != std::string::npos || name.find('\0') != std::string::npos)
    return false;
  const bool letter = name.size() >= 2 && ((name[0] | 0x20) >= 'a' && (name[0] | 0x20) <= 'z');
  if (letter && name[1] == ':') return false;
  return ("/" + name + "/").find("/../") == std::string::npos;
}

}  // namespace

std::vector<std::vector<uint8_t>> FuzzSeeds() {
  const std::vector<ZipBytesFile> files = {{"top/", ""}, {"top/a.txt", "hello hello hello hello"}, {"top/s/b", "x"}};
  return {ZipBytes(files, false), ZipBytes(files, true)};
}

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
