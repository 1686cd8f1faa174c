/*
 * Computes SHA-256 digests of data that arrives in pieces, and of whole files. update() passes
 * full 64-byte blocks to compress() and keeps the remainder in pending_, so how the input is cut
 * up does not affect the digest. compress() picks one of two block functions, by a choice fixed in
 * the constructor, and both advance the same state_ in the same word order. finish() pads by
 * calling update() itself, then writes state_ out, so it comes last and once per hasher.
 */
#include "launcher/update/sha256.h"

#include <algorithm>
#include <cstdio>
#include <cstring>
#include <memory>

#if defined(__x86_64__)
#include <cpuid.h>
#include <immintrin.h>
#endif

#include "launcher/update/updater.h"

namespace launcher {

namespace {

// The instruction path loads these four at a time from &kRound[4 * g], so they must stay
// contiguous and in round order.
constexpr uint32_t kRound[64] = {
    0x428a2f98, 0x71374491, 0xb5c0fbcf, 0xe9b5dba5, 0x3956c25b, 0x59f111f1, 0x923f82a4, 0xab1c5ed5,
    0xd807aa98, 0x12835b01, 0x243185be, 0x550c7dc3, 0x72be5d74, 0x80deb1fe, 0x9bdc06a7, 0xc19bf174,
    0xe49b69c1, 0xefbe4786, 0x0fc19dc6, 0x240ca1cc, 0x2de92c6f, 0x4a7484aa, 0x5cb0a9dc, 0x76f988da,
    0x983e5152, 0xa831c66d, 0xb00327c8, 0xbf597fc7, 0xc6e00bf3, 0xd5a79147, 0x06ca6351, 0x14292967,
    0x27b70a85, 0x2e1b2138, 0x4d2c6dfc, 0x53380d13, 0x650a7354, 0x766a0abb, 0x81c2c92e, 0x92722c85,
    0xa2bfe8a1, 0xa81a664b, 0xc24b8b70, 0xc76c51a3, 0xd192e819, 0xd6990624, 0xf40e3585, 0x106aa070,
    0x19a4c116, 0x1e376c08, 0x2748774c, 0x34b0bcb5, 0x391c0cb3, 0x4ed8aa4a, 0x5b9cca4f, 0x682e6ff3,
    0x748f82ee, 0x78a5636f, 0x84c87814, 0x8cc70208, 0x90befffa, 0xa4506ceb, 0xbef9a3f7, 0xc67178f2,
};

constexpr std::array<uint32_t, 8> kInitial = {0x6a09e667, 0xbb67ae85, 0x3c6ef372, 0xa54ff53a,
                                              0x510e527f, 0x9b05688c, 0x1f83d9ab, 0x5be0cd19};

// n must lie between 1 and 31: at 0 the left shift would be by 32, which is undefined for a 32-bit
// value.
constexpr uint32_t Rotr(uint32_t x, int n) { return (x >> n) | (x << (32 - n)); }

uint32_t LoadBig(const uint8_t* p) {
  return uint32_t(p[0]) << 24 | uint32_t(p[1]) << 16 | uint32_t(p[2]) << 8 | uint32_t(p[3]);
}

// Each block starts from the state the previous one left, so blocks must come in message order.
void CompressPortable(std::array<uint32_t, 8>& state, const uint8_t* blocks, size_t count) {
  for (; count; --count, blocks += 64) {
    uint32_t w[64];
    for (int i = 0; i < 16; ++i) w[i] = LoadBig(blocks + 4 * i);
    for (int i = 16; i < 64; ++i) {
      const uint32_t s0 = Rotr(w[i - 15], 7) ^ Rotr(w[i - 15], 18) ^ (w[i - 15] >> 3);
      const uint32_t s1 = Rotr(w[i - 2], 17) ^ Rotr(w[i - 2], 19) ^ (w[i - 2] >> 10);
      w[i] = w[i - 16] + s0 + w[i - 7] + s1;
    }
    uint32_t a = state[0], b = state[1], c = state[2], d = state[3];
    uint32_t e = state[4], f = state[5], g = state[6], h = state[7];
    for (int i = 0; i < 64; ++i) {
      const uint32_t t1 = h + (Rotr(e, 6) ^ Rotr(e, 11) ^ Rotr(e, 25)) + ((e & f) ^ (~e & g)) + kRound[i] + w[i];
      const uint32_t t2 = (Rotr(a, 2) ^ Rotr(a, 13) ^ Rotr(a, 22)) + ((a & b) ^ (a & c) ^ (b & c));
      // The variables move down one place, starting from h so that each takes its neighbour's old
      // value. e needs the old d, so it is set before d is overwritten.
      h = g;
      g = f;
      f = e;
      e = d + t1;
      d = c;
      c = b;
      b = a;
      a = t1 + t2;
    }
    state[0] += a;
    state[1] += b;
    state[2] += c;
    state[3] += d;
    state[4] += e;
    state[5] += f;
    state[6] += g;
    state[7] += h;
  }
}

#if defined(__x86_64__)

// Update archives are hashed whole several times per check, so the processor's SHA extension is worth
// its own path: about ten times the speed of the portable rounds.
bool HasShaInstructions() {
  // Worked out once, on the first call. __get_cpuid returns 0 when the processor lacks the
  // requested leaf, which counts as having no support.
  static const bool has = [] {
    unsigned a = 0, b = 0, c = 0, d = 0;
    if (!__get_cpuid(1, &a, &b, &c, &d)) return false;
    const bool ssse3 = c & (1u << 9), sse41 = c & (1u << 19);
    if (!__get_cpuid_count(7, 0, &a, &b, &c, &d)) return false;
    return ssse3 && sse41 && (b & (1u << 29));
  }();
  return has;
}

__attribute__((target("sha,sse4.1,ssse3"))) void CompressInstructions(std::array<uint32_t, 8>& state,
                                                                     const uint8_t* blocks, size_t count) {
  // The instructions keep the working variables as the pairs A,B,E,F and C,D,G,H, highest lane first.
  __m128i dcba = _mm_loadu_si128(reinterpret_cast<const __m128i*>(&state[0]));
  __m128i hgfe = _mm_loadu_si128(reinterpret_cast<const __m128i*>(&state[4]));
  // Highest lane first, this gives C,D,A,B and the next line E,F,G,H. The align then joins A,B to
  // E,F, and the blend joins C,D to G,H.
  dcba = _mm_shuffle_epi32(dcba, 0xB1);
  hgfe = _mm_shuffle_epi32(hgfe, 0x1B);
  __m128i abef = _mm_alignr_epi8(dcba, hgfe, 8);
  __m128i cdgh = _mm_blend_epi16(hgfe, dcba, 0xF0);
  // Reverses the bytes within each 32-bit lane, doing for four words at once what LoadBig does for
  // one.
  const __m128i big_endian = _mm_set_epi64x(0x0c0d0e0f08090a0bLL, 0x0405060700010203LL);

  for (; count; --count, blocks += 64) {
    const __m128i abef_in = abef, cdgh_in = cdgh;
    __m128i w[4];
    for (int i = 0; i < 4; ++i)
      w[i] = _mm_shuffle_epi8(_mm_loadu_si128(reinterpret_cast<const __m128i*>(blocks + 16 * i)), big_endian);
#pragma GCC unroll 16
    for (int g = 0; g < 16; ++g) {
      // Group g holds words 4g to 4g+3; from the fifth group on, each is made from the four before it.
      if (g >= 4) {
        // w is a ring of the last four groups, and w[g % 4] is the oldest, about to be replaced.
        // For g = 4, making words 16 to 19, the align step picks words 9 to 12, the ones seven
        // places back.
        __m128i t = _mm_sha256msg1_epu32(w[g % 4], w[(g + 1) % 4]);
        t = _mm_add_epi32(t, _mm_alignr_epi8(w[(g + 3) % 4], w[(g + 2) % 4], 4));
        w[g % 4] = _mm_sha256msg2_epu32(t, w[(g + 3) % 4]);
      }
      const __m128i k = _mm_add_epi32(w[g % 4], _mm_loadu_si128(reinterpret_cast<const __m128i*>(&kRound[4 * g])));
      // Each instruction does two rounds and returns the new A,B,E,F, while the old A,B,E,F serve
      // as the new C,D,G,H. The two variables therefore swap roles here and swap back on the next
      // line, where the shuffle brings the upper two words of k down.
      cdgh = _mm_sha256rnds2_epu32(cdgh, abef, k);
      abef = _mm_sha256rnds2_epu32(abef, cdgh, _mm_shuffle_epi32(k, 0x0E));
    }
    abef = _mm_add_epi32(abef, abef_in);
    cdgh = _mm_add_epi32(cdgh, cdgh_in);
  }

  // Undoes the lane order from the top of the function, so that state is again stored as a to h,
  // as CompressPortable and finish() expect.
  const __m128i feba = _mm_shuffle_epi32(abef, 0x1B);
  const __m128i dchg = _mm_shuffle_epi32(cdgh, 0xB1);
  _mm_storeu_si128(reinterpret_cast<__m128i*>(&state[0]), _mm_blend_epi16(feba, dchg, 0xF0));
  _mm_storeu_si128(reinterpret_cast<__m128i*>(&state[4]), _mm_alignr_epi8(dchg, feba, 8));
}

#else

bool HasShaInstructions() { return false; }
// Needed only so that compress() builds; with HasShaInstructions() false, use_instructions_ is
// never set and this is not reached.
void CompressInstructions(std::array<uint32_t, 8>&, const uint8_t*, size_t) {}

#endif

}  // namespace

Sha256::Sha256(Engine engine) : use_instructions_(engine == Engine::best && HasShaInstructions()), state_(kInitial) {}

void Sha256::compress(const uint8_t* blocks, size_t count) {
  if (!count) return;
  if (use_instructions_)
    CompressInstructions(state_, blocks, count);
  else
    CompressPortable(state_, blocks, count);
}

// Between calls pending_size_ stays below 64. With 10 bytes pending and 200 arriving, 54 complete
// the pending block, two blocks are hashed straight from the input and 18 bytes wait.
void Sha256::update(const void* data, size_t size) {
  const uint8_t* bytes = static_cast<const uint8_t*>(data);
  total_bytes_ += size;
  if (pending_size_) {
    const size_t take = std::min(size, pending_.size() - pending_size_);
    std::memcpy(pending_.data() + pending_size_, bytes, take);
    pending_size_ += take;
    bytes += take;
    size -= take;
    if (pending_size_ < pending_.size()) return;
    compress(pending_.data(), 1);
    pending_size_ = 0;
  }
  compress(bytes, size / 64);
  bytes += size / 64 * 64;
  size %= 64;
  std::memcpy(pending_.data(), bytes, size);
  pending_size_ = size;
}

Sha256::Digest Sha256::finish() {
  // Taken before the padding goes through update(), which adds to total_bytes_ as well.
  const uint64_t bits = total_bytes_ * 8;
  uint8_t tail[128] = {0x80};
  // The 0x80 byte and the 8-byte length must both fit, ending on a block boundary. With 55 bytes
  // pending, pad is 1 and one block is enough; with 56, pad is 64 and the padding runs into a
  // second block.
  const size_t pad = (pending_size_ < 56 ? 56 : 120) - pending_size_;
  for (int i = 0; i < 8; ++i) tail[pad + size_t(i)] = uint8_t(bits >> (56 - 8 * i));
  update(tail, pad + 8);
  Digest out;
  for (size_t i = 0; i < 8; ++i)
    for (size_t j = 0; j < 4; ++j) out[4 * i + j] = uint8_t(state_[i] >> (24 - 8 * j));
  return out;
}

std::string Sha256::hex(const Digest& digest) {
  static const char kDigits[] = "0123456789abcdef";
  std::string out;
  out.reserve(64);
  for (const uint8_t b : digest) {
    out += kDigits[b >> 4];
    out += kDigits[b & 15];
  }
  return out;
}

// An empty string means the file could not be opened or read; it can't be mistaken for a digest,
// which always has 64 digits.
std::string Updater::sha256_of_file(const std::filesystem::path& path) {
  std::FILE* file = std::fopen(path.c_str(), "rb");
  if (!file) return {};
  // A multiple of 64, so full reads leave nothing pending and are hashed straight from the buffer.
  constexpr size_t kBlock = 65536;
  const std::unique_ptr<uint8_t[]> buffer(new uint8_t[kBlock]);
  Sha256 hasher;
  size_t got;
  while ((got = std::fread(buffer.get(), 1, kBlock, file)) > 0) hasher.update(buffer.get(), got);
  // A read that broke off (a folder, an I/O error) must not pass for the digest of a shorter file.
  const bool failed = std::ferror(file);
  std::fclose(file);
  if (failed) return {};
  return Sha256::hex(hasher.finish());
}

}  // namespace launcher
