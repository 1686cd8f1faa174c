// A kept layer line laid over the GPU row buffer: its drawn dots (those with a flag) take their
// colour, the rest keep what the buffer held, and every flag is the kept one.
#pragma once

#include <cstring>

#include "console/types.h"

#if defined(__SSE2__)
#include <emmintrin.h>
#endif

namespace nemrecomp::video {

// Every layer line that stands still passes here on every line of every frame, so sixteen dots
// go at a time where the processor has the vectors.
inline void LayKeptDots(u32* colors, u8* flags, const u32* keptColors, const u8* keptFlags, u32 n) {
  u32 i = 0;
#if defined(__SSE2__)
  const __m128i zero = _mm_setzero_si128();
  for (; i + 16 <= n; i += 16) {
    const __m128i f = _mm_loadu_si128(reinterpret_cast<const __m128i*>(keptFlags + i));
    _mm_storeu_si128(reinterpret_cast<__m128i*>(flags + i), f);
    // A byte that is zero widens to a word of ones: there the buffer's colour stays.
    const __m128i blank8 = _mm_cmpeq_epi8(f, zero);
    const __m128i blank16[2] = {_mm_unpacklo_epi8(blank8, blank8), _mm_unpackhi_epi8(blank8, blank8)};
    for (int q = 0; q < 4; ++q) {
      const __m128i half = blank16[q >> 1];
      const __m128i blank = (q & 1) ? _mm_unpackhi_epi16(half, half) : _mm_unpacklo_epi16(half, half);
      __m128i* to = reinterpret_cast<__m128i*>(colors + i + 4 * q);
      const __m128i kept = _mm_loadu_si128(reinterpret_cast<const __m128i*>(keptColors + i + 4 * q));
      const __m128i held = _mm_loadu_si128(to);
      _mm_storeu_si128(to, _mm_or_si128(_mm_and_si128(blank, held), _mm_andnot_si128(blank, kept)));
    }
  }
#endif
  for (; i < n; ++i) {
    colors[i] = keptFlags[i] ? keptColors[i] : colors[i];
    flags[i] = keptFlags[i];
  }
}

}  // namespace nemrecomp::video
