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
    const __m128i low16 = _mm_unpacklo_epi8(blank8, blank8), high16 = _mm_unpackhi_epi8(blank8, blank8);
    const auto lay = [&](u32 at, __m128i blank) {
      __m128i* to = reinterpret_cast<__m128i*>(colors + at);
      const __m128i kept = _mm_loadu_si128(reinterpret_cast<const __m128i*>(keptColors + at));
      _mm_storeu_si128(to, _mm_or_si128(_mm_and_si128(blank, _mm_loadu_si128(to)), _mm_andnot_si128(blank, kept)));
    };
    lay(i, _mm_unpacklo_epi16(low16, low16));
    lay(i + 4, _mm_unpackhi_epi16(low16, low16));
    lay(i + 8, _mm_unpacklo_epi16(high16, high16));
    lay(i + 12, _mm_unpackhi_epi16(high16, high16));
  }
#endif
  for (; i < n; ++i) {
    colors[i] = keptFlags[i] ? keptColors[i] : colors[i];
    flags[i] = keptFlags[i];
  }
}

}  // namespace nemrecomp::video
