// Zip archives built in memory, for the fuzz seeds and the benchmark of the launcher's zip reader:
// stored or deflated entries with Unix modes, written here so that no tool is needed.
#pragma once

#include <zlib.h>

#include <cstdint>
#include <string>
#include <vector>

// Builds a complete archive in one pass over the files. Each file's local header and data go
// straight to the output, while its central directory record gathers in a second buffer that is
// appended after the last file and closed by the end record. Data is packed before its header is
// written, so the CRC and both sizes are already known there. Sizes and offsets are cut to 32
// bits, name lengths and the entry count to 16.
struct ZipBytesFile {
  std::string name;  // a name ending in "/" is a folder
  std::string data;
};

inline std::vector<uint8_t> ZipBytes(const std::vector<ZipBytesFile>& files, bool compressed) {
  auto put16 = [](std::vector<uint8_t>& out, uint32_t v) {
    out.push_back(uint8_t(v));
    out.push_back(uint8_t(v >> 8));
  };
  auto put32 = [&](std::vector<uint8_t>& out, uint32_t v) {
    put16(out, v & 0xFFFF);
    put16(out, v >> 16);
  };
  std::vector<uint8_t> out, directory;
  for (const ZipBytesFile& f : files) {
    const bool folder = !f.name.empty() && f.name.back() == '/';
    std::vector<uint8_t> packed(f.data.begin(), f.data.end());
    uint16_t method = 0;
    // A folder entry is stored even when compression is asked for.
    if (compressed && !folder) {
      z_stream z{};
      // Negative window bits give raw deflate, without the zlib header and trailer, which is what
      // zip method 8 holds.
      deflateInit2(&z, 6, Z_DEFLATED, -MAX_WBITS, 8, Z_DEFAULT_STRATEGY);
      // Room for the worst case lets a single Z_FINISH call complete; the buffer is cut to the
      // real length afterwards.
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
    // Taken before the header is written, because the directory must point at the local header.
    const uint32_t offset = uint32_t(out.size());
    put32(out, 0x04034b50);
    for (uint32_t v : {20u, 0u, uint32_t(method), 0u, 0u}) put16(out, v);
    put32(out, crc);
    put32(out, uint32_t(packed.size()));
    put32(out, uint32_t(f.data.size()));
    put16(out, uint32_t(f.name.size()));
    put16(out, 0);
    out.insert(out.end(), f.name.begin(), f.name.end());
    out.insert(out.end(), packed.begin(), packed.end());

    put32(directory, 0x02014b50);
    // The 3 in the high byte marks a Unix host, so readers take the upper half of the external
    // attributes as a mode.
    for (uint32_t v : {(3u << 8) | 20u, 20u, 0u, uint32_t(method), 0u, 0u}) put16(directory, v);
    put32(directory, crc);
    put32(directory, uint32_t(packed.size()));
    put32(directory, uint32_t(f.data.size()));
    for (uint32_t v : {uint32_t(f.name.size()), 0u, 0u, 0u, 0u}) put16(directory, v);
    // For a file, 0100755 is 0x81ED, stored as 0x81ED0000.
    put32(directory, (folder ? 040755u : 0100755u) << 16);
    put32(directory, offset);
    directory.insert(directory.end(), f.name.begin(), f.name.end());
  }
  const uint32_t directory_start = uint32_t(out.size());
  out.insert(out.end(), directory.begin(), directory.end());
  put32(out, 0x06054b50);
  for (uint32_t v : {0u, 0u, uint32_t(files.size()), uint32_t(files.size())}) put16(out, v);
  put32(out, uint32_t(directory.size()));
  put32(out, directory_start);
  put16(out, 0);
  return out;
}
