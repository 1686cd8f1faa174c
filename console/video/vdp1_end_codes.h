// Whether a stretch of a VDP1 texture may hold an end code, read eight bytes at a time: rows that
// hold none are drawn by a walk that does not count end codes.
#pragma once

#include <bit>
#include <cstring>

#if defined(__SSE2__)
#include <emmintrin.h>
#endif

#include "console/types.h"

namespace nemrecomp::video {

static_assert(std::endian::native == std::endian::little, "the lanes below are read little-endian");

// Nonzero exactly when some lane of v is zero (a lane above the lowest zero may borrow wrongly,
// which never turns "none" into "some").
inline u64 AnyZeroNibble(u64 v) { return (v - 0x1111111111111111ull) & ~v & 0x8888888888888888ull; }
inline u64 AnyZeroByte(u64 v) { return (v - 0x0101010101010101ull) & ~v & 0x8080808080808080ull; }
inline u64 AnyZeroHalf(u64 v) { return (v - 0x0001000100010001ull) & ~v & 0x8000800080008000ull; }

// Whether bytes [0, n) of p hold a lane equal to the lanes of `code` (lanes of kLaneBits bits).
// The tail is padded with zero bytes, which no end code matches.
template <u32 kLaneBits>
inline bool AnyLaneEquals(const u8* p, u32 n, u64 code) {
  auto zero = [](u64 v) {
    if constexpr (kLaneBits == 4)
      return AnyZeroNibble(v);
    else if constexpr (kLaneBits == 8)
      return AnyZeroByte(v);
    else
      return AnyZeroHalf(v);
  };
  u64 any = 0;
  u32 i = 0;
#if defined(__SSE2__)
  // Sixteen bytes at a time; a nibble lane is equal where its half of the byte differs in nothing.
  const __m128i c = _mm_set1_epi64x(static_cast<long long>(code));
  const __m128i none = _mm_setzero_si128(), low = _mm_set1_epi8(0x0F), high = _mm_set1_epi8(char(0xF0));
  __m128i hits = none;
  for (; i + 16 <= n; i += 16) {
    const __m128i v = _mm_loadu_si128(reinterpret_cast<const __m128i*>(p + i));
    if constexpr (kLaneBits == 4) {
      const __m128i x = _mm_xor_si128(v, c);
      hits = _mm_or_si128(hits, _mm_or_si128(_mm_cmpeq_epi8(_mm_and_si128(x, low), none),
                                             _mm_cmpeq_epi8(_mm_and_si128(x, high), none)));
    } else {
      hits = _mm_or_si128(hits, kLaneBits == 8 ? _mm_cmpeq_epi8(v, c) : _mm_cmpeq_epi16(v, c));
    }
  }
  if (_mm_movemask_epi8(hits) != 0) return true;
#endif
  for (; i + 8 <= n; i += 8) {
    u64 v;
    std::memcpy(&v, p + i, 8);
    any |= zero(v ^ code);
  }
  if (i < n) {
    u64 v = 0;
    std::memcpy(&v, p + i, n - i);
    any |= zero(v ^ code);
  }
  return any != 0;
}

// Whether texels [first, first + count) of a texture at `address` may hold an end code; true where
// the range wraps round VDP1 memory, which is rare and not worth the scan.
template <u32 kMode>
bool MayHoldEndCode(const u8* vram, u32 address, u32 first, u32 count) {
  if constexpr (kMode <= 1) {
    const u32 from = address + first / 2, to = address + (first + count + 1) / 2;
    if (to > 0x80000) return true;
    return AnyLaneEquals<4>(vram + from, to - from, ~0ull);
  } else if constexpr (kMode <= 4) {
    const u32 from = address + first, to = address + first + count;
    if (to > 0x80000) return true;
    return AnyLaneEquals<8>(vram + from, to - from, ~0ull);
  } else {
    const u32 from = address + 2 * first, to = address + 2 * (first + count);
    if (to > 0x80000 || (from & 1)) return true;
    // The word 0x7FFF, big-endian in memory, read as a little-endian lane.
    return AnyLaneEquals<16>(vram + from, to - from, 0xFF7FFF7FFF7FFF7Full);
  }
}

}  // namespace nemrecomp::video
