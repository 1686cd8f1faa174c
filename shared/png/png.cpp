/*
 * Turns pixels into a complete PNG in memory and hands it to the file replacer. Each row is tried
 * with all five PNG filters and the cheapest result is kept, then the rows are compressed as one
 * stream and wrapped in chunks.
 */
#include "shared/png/png.h"

#include <zlib.h>

#include <cstdlib>

#include "shared/settings/file_replace.h"

namespace port {

namespace {

// Most significant byte first, as PNG requires: 320 becomes 00 00 01 40.
void Put32(std::vector<uint8_t>& out, uint32_t v) {
  for (int s = 24; s >= 0; s -= 8) out.push_back(uint8_t(v >> s));
}

// The length counts the data alone while the CRC also covers the type, so start is taken after the
// length is written.
void Chunk(std::vector<uint8_t>& out, const char type[4], const uint8_t* data, size_t size) {
  Put32(out, uint32_t(size));
  const size_t start = out.size();
  out.insert(out.end(), type, type + 4);
  if (size) out.insert(out.end(), data, data + size);
  const uLong crc = crc32(crc32(0L, Z_NULL, 0), out.data() + start, uInt(out.size() - start));
  Put32(out, uint32_t(crc));
}

// Picks the neighbour nearest to a + b - c, with ties going to a, then b. For 10, 20 and 15 the
// estimate is 15, so c wins.
uint8_t Paeth(int a, int b, int c) {
  const int p = a + b - c;
  const int pa = std::abs(p - a), pb = std::abs(p - b), pc = std::abs(p - c);
  if (pa <= pb && pa <= pc) return uint8_t(a);
  if (pb <= pc) return uint8_t(b);
  return uint8_t(c);
}

}  // namespace

std::vector<uint8_t> EncodePng(const uint8_t* rgb, uint32_t width, uint32_t height) {
  const size_t stride = size_t(width) * 3;
  std::vector<uint8_t> filtered;
  filtered.reserve((stride + 1) * height);
  std::vector<uint8_t> zero(stride, 0), candidate(stride), best(stride);
  for (uint32_t y = 0; y < height; ++y) {
    const uint8_t* row = rgb + stride * y;
    // The first row has nothing above it, so a row of zeros stands in.
    const uint8_t* up = y ? row - stride : zero.data();
    uint64_t bestScore = ~0ull;
    uint8_t bestType = 0;
    for (uint8_t type = 0; type < 5; ++type) {
      uint64_t score = 0;
      for (size_t i = 0; i < stride; ++i) {
        const int a = i >= 3 ? row[i - 3] : 0, b = up[i], c = i >= 3 ? up[i - 3] : 0;
        uint8_t v = row[i];
        switch (type) {
          case 1: v = uint8_t(v - a); break;
          case 2: v = uint8_t(v - b); break;
          case 3: v = uint8_t(v - ((a + b) >> 1)); break;
          case 4: v = uint8_t(v - Paeth(a, b, c)); break;
          default: break;
        }
        candidate[i] = v;
        // The byte is scored as signed, so 255 counts as -1 and costs 1.
        score += uint64_t(std::abs(int(int8_t(v))));
      }
      // Ties keep the lower filter type. The swap is harmless to the next round, which overwrites
      // the whole candidate.
      if (score < bestScore) {
        bestScore = score;
        bestType = type;
        best.swap(candidate);
      }
    }
    filtered.push_back(bestType);
    filtered.insert(filtered.end(), best.begin(), best.end());
  }
  uLongf packedSize = compressBound(uLong(filtered.size()));
  std::vector<uint8_t> packed(packedSize);
  if (compress2(packed.data(), &packedSize, filtered.data(), uLong(filtered.size()), 9) != Z_OK) return {};
  packed.resize(packedSize);

  std::vector<uint8_t> png = {0x89, 0x50, 0x4E, 0x47, 0x0D, 0x0A, 0x1A, 0x0A};
  std::vector<uint8_t> ihdr;
  Put32(ihdr, width);
  Put32(ihdr, height);
  // Eight bits a channel, RGB without alpha, not interlaced.
  ihdr.insert(ihdr.end(), {8, 2, 0, 0, 0});
  Chunk(png, "IHDR", ihdr.data(), ihdr.size());
  Chunk(png, "IDAT", packed.data(), packed.size());
  Chunk(png, "IEND", nullptr, 0);
  return png;
}

bool WritePng(const std::string& path, const uint32_t* pixels, uint32_t width, uint32_t height) {
  std::vector<uint8_t> rgb(size_t(width) * height * 3);
  for (size_t i = 0; i < size_t(width) * height; ++i) {
    rgb[3 * i] = uint8_t(pixels[i]);
    rgb[3 * i + 1] = uint8_t(pixels[i] >> 8);
    rgb[3 * i + 2] = uint8_t(pixels[i] >> 16);
  }
  const std::vector<uint8_t> png = EncodePng(rgb.data(), width, height);
  // Stops here so that a failed compression never replaces the existing file.
  if (png.empty()) return false;
  return recomp::ReplaceFile(path, png);
}

}  // namespace port
