// Raw CD-ROM sector pieces that a CHD's CD codecs strip and rebuild: the sync pattern and the
// mode 1 error detection and correction bytes. The test disc's builder uses the same code to write
// its raw sectors.
#pragma once

#include <cstddef>
#include <cstdint>

namespace port::cdsector {

constexpr size_t kSectorBytes = 2352;
constexpr size_t kSubcodeBytes = 96;
constexpr size_t kFrameBytes = kSectorBytes + kSubcodeBytes;  // one CHD frame
constexpr size_t kSyncBytes = 12;

extern const uint8_t kSync[kSyncBytes];

// Writes sync, header (address as minutes, seconds, frames in BCD; mode 1), the 2,048 user bytes,
// the error detection code and the P and Q parity of one mode 1 sector.
void BuildMode1(uint8_t* sector, uint32_t absoluteAddress, const uint8_t* user);

// Recomputes the P and Q parity of a sector from its header, data and error detection code.
void GenerateEcc(uint8_t* sector);

// The 32-bit error detection code of a byte range, as stored little-endian behind mode 1 data.
uint32_t Edc(const uint8_t* data, size_t size);

}  // namespace port::cdsector
