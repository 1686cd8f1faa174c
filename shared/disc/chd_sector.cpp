/*
 * Builds raw mode 1 CD sectors and computes their check bytes. BuildMode1 writes sync, header and
 * user data first, then the EDC over them, then the parity. That order matters: GenerateEcc reads
 * the EDC bytes, and its second ParityBlock pass also covers the parity that the first pass has
 * just written.
 */
#include "shared/disc/chd_sector.h"

#include <array>
#include <cstring>

namespace port::cdsector {

const uint8_t kSync[kSyncBytes] = {0x00, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF, 0x00};

namespace {

constexpr size_t kEdcOffset = 0x810;
constexpr size_t kPOffset = 0x81C;
constexpr size_t kQOffset = 0x8C8;

struct Tables {
  std::array<uint32_t, 256> edc{};
  std::array<uint8_t, 256> forward{};   // multiply by alpha in GF(2^8), x^8+x^4+x^3+x^2+1
  std::array<uint8_t, 256> backward{};  // divides by (alpha + 1)
  Tables() {
    for (uint32_t i = 0; i < 256; ++i) {
      uint32_t f = (i << 1) ^ ((i & 0x80) ? 0x11D : 0);
      forward[i] = uint8_t(f);
      // i ^ f is i times (alpha + 1), a different product for each i, so the loop fills every
      // slot.
      backward[i ^ f] = uint8_t(i);
      uint32_t e = i;
      for (int b = 0; b < 8; ++b) e = (e >> 1) ^ ((e & 1) ? 0xD8018001u : 0);
      edc[i] = e;
    }
  }
};

const Tables& T() {
  static const Tables tables;
  return tables;
}

// One Reed-Solomon parity set of the product code: `majors` code words of `minors` symbols each,
// walked through the 16-bit word matrix that starts at the header.
void ParityBlock(const uint8_t* src, uint32_t majors, uint32_t minors, uint32_t majorMult, uint32_t minorInc,
                 uint8_t* dest) {
  const Tables& t = T();
  const uint32_t size = majors * minors;
  for (uint32_t major = 0; major < majors; ++major) {
    uint32_t index = (major >> 1) * majorMult + (major & 1);
    uint8_t a = 0, b = 0;
    for (uint32_t minor = 0; minor < minors; ++minor) {
      const uint8_t v = src[index];
      index += minorInc;
      // Q code words run diagonally and wrap: from index 2200 a step of 88 gives 2288, which
      // becomes 52 in the 2,236-byte matrix.
      if (index >= size) index -= size;
      a ^= v;
      b ^= v;
      a = t.forward[a];
    }
    // The two parity bytes XOR to b, so a whole code word, data and parity together, XORs to zero.
    a = t.backward[t.forward[a] ^ b];
    dest[major] = a;
    dest[major + majors] = uint8_t(a ^ b);
  }
}

uint8_t Bcd(uint32_t v) { return uint8_t(((v / 10) << 4) | (v % 10)); }

}  // namespace

uint32_t Edc(const uint8_t* data, size_t size) {
  const Tables& t = T();
  uint32_t edc = 0;
  for (size_t i = 0; i < size; ++i) edc = (edc >> 8) ^ t.edc[(edc ^ data[i]) & 0xFF];
  return edc;
}

void GenerateEcc(uint8_t* sector) {
  ParityBlock(sector + 0xC, 86, 24, 2, 86, sector + kPOffset);
  ParityBlock(sector + 0xC, 52, 43, 86, 88, sector + kQOffset);
}

void BuildMode1(uint8_t* sector, uint32_t absoluteAddress, const uint8_t* user) {
  std::memcpy(sector, kSync, kSyncBytes);
  // At 75 frames a second, address 150 becomes 00:02:00.
  sector[12] = Bcd(absoluteAddress / (75 * 60));
  sector[13] = Bcd((absoluteAddress / 75) % 60);
  sector[14] = Bcd(absoluteAddress % 75);
  sector[15] = 1;
  std::memcpy(sector + 16, user, 2048);
  const uint32_t edc = Edc(sector, kEdcOffset);
  for (int i = 0; i < 4; ++i) sector[kEdcOffset + size_t(i)] = uint8_t(edc >> (8 * i));
  std::memset(sector + kEdcOffset + 4, 0, 8);
  GenerateEcc(sector);
}

}  // namespace port::cdsector
