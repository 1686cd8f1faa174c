#include "console/sound/slot_lanes.h"

#include <immintrin.h>

#include <bit>
#include <cstddef>

#include "console/sound/chip.h"
#include "console/sound/slot_mix.h"

namespace nemrecomp::sound {

void HeldLoops::Hold(u32 n, const Slot& s) {
  lfoPeriod[n] = s.lfoPeriod;
  lfoCounts[n] = s.lfoReset ? 0 : 0xFFFFFFFF;
  loopEnd[n] = s.loopEnd;
  wrap[n] = u32(s.loopStart) - s.loopEnd;
}

u32 HeldPitchOnes(Slot* slots, u32 mask, const HeldLoops& h, u32* before) {
  u32 stale = 0;
  for (u32 m = mask; m; m &= m - 1) {
    const u32 n = u32(std::countr_zero(m));
    Slot& s = slots[n];
    const u32 q = s.lfoPosition;
    if (h.stepAt[n] != q) {
      stale |= 1u << n;
      before[n] = q;
    }
    const u32 counter = s.lfoCounter + 1;
    const bool wraps = counter == h.lfoPeriod[n];
    const u32 previousPhase = s.phaseAcc;
    u32 position = s.position + (previousPhase >> 14);
    if (((position + 1) & 0xFFFF) > h.loopEnd[n]) position += h.wrap[n];
    s.position = position;
    s.previousPhase = previousPhase;
    s.phaseAcc = (previousPhase & 0x3FFF) + h.step[n];
    s.lfoCounter = wraps ? 0 : counter;
    s.lfoPosition = u8((q + wraps) & h.lfoCounts[n]);
  }
  return stale;
}

namespace {

#define EIGHTS [[gnu::target("avx2")]]

// A slot's position, previous phase and phase accumulator, and its LFO counter and position, lie
// in two runs of 16 bytes, each written back whole.
constexpr size_t kPhases = offsetof(Slot, position), kLfo = offsetof(Slot, lfoCounter);
static_assert(offsetof(Slot, previousPhase) == kPhases + 4 && offsetof(Slot, phaseAcc) == kPhases + 8);
static_assert(offsetof(Slot, lfoPosition) == kLfo + 4 && sizeof(Slot) >= kLfo + 16);

EIGHTS inline __m256i Load8(const u32* p) { return _mm256_loadu_si256(reinterpret_cast<const __m256i*>(p)); }

// The four words at `offset` in eight slots' rows, a vector of each word's eight lanes: lanes 0-3
// from the rows from `low`, lanes 4-7 from those from `high`, taking `kHighRows` rows round (loads
// of whole rows cost less than gathers).
template <u32 kHighRows>
EIGHTS inline void Columns(const u8* low, const u8* high, size_t offset, __m256i* words) {
  __m256i x[4];
#pragma GCC unroll 4
  for (u32 i = 0; i < 4; ++i) {
    const __m128i l = _mm_loadu_si128(reinterpret_cast<const __m128i*>(low + i * sizeof(Slot) + offset));
    const __m128i h = _mm_loadu_si128(reinterpret_cast<const __m128i*>(high + (i % kHighRows) * sizeof(Slot) + offset));
    x[i] = _mm256_inserti128_si256(_mm256_castsi128_si256(l), h, 1);
  }
  const __m256i t0 = _mm256_unpacklo_epi32(x[0], x[1]), t1 = _mm256_unpackhi_epi32(x[0], x[1]);
  const __m256i t2 = _mm256_unpacklo_epi32(x[2], x[3]), t3 = _mm256_unpackhi_epi32(x[2], x[3]);
  words[0] = _mm256_unpacklo_epi64(t0, t2);
  words[1] = _mm256_unpackhi_epi64(t0, t2);
  words[2] = _mm256_unpacklo_epi64(t1, t3);
  words[3] = _mm256_unpackhi_epi64(t1, t3);
}

EIGHTS inline void StoreRows(u8* slot, __m128i phases, __m128i lfo) {
  _mm_storeu_si128(reinterpret_cast<__m128i*>(slot + kPhases), phases);
  _mm_storeu_si128(reinterpret_cast<__m128i*>(slot + kLfo), lfo);
}

// `now` in the lanes of `in`, `was` in the others.
EIGHTS inline __m256i Blend(__m256i was, __m256i now, __m256i in) { return _mm256_blendv_epi8(was, now, in); }

// Lane i's four words of a, b, c and d, as the 16 bytes of rows[i].
EIGHTS inline void Rows(__m256i a, __m256i b, __m256i c, __m256i d, __m128i* rows) {
  const __m256i ab0 = _mm256_unpacklo_epi32(a, b), ab1 = _mm256_unpackhi_epi32(a, b);
  const __m256i cd0 = _mm256_unpacklo_epi32(c, d), cd1 = _mm256_unpackhi_epi32(c, d);
  const __m256i r[4] = {_mm256_unpacklo_epi64(ab0, cd0), _mm256_unpackhi_epi64(ab0, cd0),
                        _mm256_unpacklo_epi64(ab1, cd1), _mm256_unpackhi_epi64(ab1, cd1)};
#pragma GCC unroll 4
  for (u32 i = 0; i < 4; ++i) {
    rows[i] = _mm256_castsi256_si128(r[i]);
    rows[i + 4] = _mm256_extracti128_si256(r[i], 1);
  }
}

// A kept word of each lane's slot, in a group of `kCount` slots from `first` as HeldEight takes it.
template <u32 kCount>
EIGHTS inline __m256i KeptLanes(const u32* words, u32 first) {
  if constexpr (kCount == 8) return Load8(words + first);
  return _mm256_permutevar8x32_epi32(Load8(words + first - 2), _mm256_setr_epi32(2, 3, 4, 5, 6, 7, 6, 7));
}

// The held slots of `lanes` among the `kCount` slots from `first` (eight, or the six that end at
// slot 30, whose last two lanes repeat slots 29 and 30 and are not stored). Returns the stale ones,
// lane by lane; `before` from `first` takes every lane's LFO position, stale or not.
template <u32 kCount>
[[gnu::always_inline]] EIGHTS inline u32 HeldEight(Slot* slots, u32 first, u32 lanes, const HeldLoops& h, u32* before) {
  const __m256i one = _mm256_set1_epi32(1), low8 = _mm256_set1_epi32(0xFF), low14 = _mm256_set1_epi32(0x3FFF);
  const __m256i low16 = _mm256_set1_epi32(0xFFFF);
  constexpr u32 kHighRows = kCount - 4;
  u8* const low = reinterpret_cast<u8*>(slots + first);
  u8* const high = low + 4 * sizeof(Slot);
  __m256i phaseWords[4], lfoWords[4];
  Columns<kHighRows>(low, high, kPhases, phaseWords);
  Columns<kHighRows>(low, high, kLfo, lfoWords);
  const __m256i position = phaseWords[0], acc = phaseWords[2], phasesRest = phaseWords[3];
  const __m256i counter = lfoWords[0], lfoWord = lfoWords[1], lfoRest0 = lfoWords[2], lfoRest1 = lfoWords[3];
  const __m256i q = _mm256_and_si256(lfoWord, low8);
  const u32 kept = u32(_mm256_movemask_ps(_mm256_castsi256_ps(_mm256_cmpeq_epi32(q, KeptLanes<kCount>(h.stepAt, first)))));

  const __m256i ticked = _mm256_add_epi32(counter, one);
  const __m256i wraps = _mm256_cmpeq_epi32(ticked, KeptLanes<kCount>(h.lfoPeriod, first));
  const __m256i nextCounter = _mm256_andnot_si256(wraps, ticked);
  const __m256i nextQ = _mm256_and_si256(_mm256_and_si256(_mm256_sub_epi32(q, wraps), low8), KeptLanes<kCount>(h.lfoCounts, first));
  const __m256i nextLfoWord = _mm256_or_si256(_mm256_andnot_si256(low8, lfoWord), nextQ);
  const __m256i nextAcc = _mm256_add_epi32(_mm256_and_si256(acc, low14), KeptLanes<kCount>(h.step, first));
  __m256i nextPosition = _mm256_add_epi32(position, _mm256_srli_epi32(acc, 14));
  const __m256i past = _mm256_cmpgt_epi32(_mm256_and_si256(_mm256_add_epi32(nextPosition, one), low16), KeptLanes<kCount>(h.loopEnd, first));
  nextPosition = _mm256_add_epi32(nextPosition, _mm256_and_si256(past, KeptLanes<kCount>(h.wrap, first)));

  // The slots left out are written back as they were, so that every row is stored whole.
  __m256i newPrevious = acc, newCounter = nextCounter, newLfoWord = nextLfoWord;
  __m256i newAcc = nextAcc;
  if (lanes != (1u << kCount) - 1) {
    const __m256i bits = _mm256_setr_epi32(1, 2, 4, 8, 16, 32, 64, 128);
    const __m256i in = _mm256_cmpeq_epi32(_mm256_and_si256(_mm256_set1_epi32(int(lanes)), bits), bits);
    nextPosition = Blend(position, nextPosition, in);
    newPrevious = Blend(phaseWords[1], acc, in);
    newAcc = Blend(acc, nextAcc, in);
    newCounter = Blend(counter, nextCounter, in);
    newLfoWord = Blend(lfoWord, nextLfoWord, in);
  }
  if constexpr (kCount == 8) {
    _mm256_storeu_si256(reinterpret_cast<__m256i*>(before + first), q);
  } else {
    _mm_storeu_si128(reinterpret_cast<__m128i*>(before + first), _mm256_castsi256_si128(q));
    _mm_storel_epi64(reinterpret_cast<__m128i*>(before + first + 4), _mm256_extracti128_si256(q, 1));
  }
  __m128i phases[8], lfo[8];
  Rows(nextPosition, newPrevious, newAcc, phasesRest, phases);
  Rows(newCounter, newLfoWord, lfoRest0, lfoRest1, lfo);
#pragma GCC unroll 8
  for (u32 i = 0; i < kCount; ++i) StoreRows(low + i * sizeof(Slot), phases[i], lfo[i]);
  return ~kept & lanes;
}

}  // namespace

EIGHTS u32 HeldPitchEights(Slot* slots, u32 mask, const HeldLoops& h, u32* before) {
  // Slots 0 and 31 take their pitch stages apart from the others, just before: eight at a time
  // from slot 1 and the six that end at slot 30, so that no group loads a row another stores and
  // none waits on another.
  u32 stale = 0;
  for (const u32 first : {1u, 9u, 17u}) {
    if (const u32 lanes = (mask >> first) & 0xFF) stale |= HeldEight<8>(slots, first, lanes, h, before) << first;
  }
  if (const u32 lanes = (mask >> 25) & 0x3F) stale |= HeldEight<6>(slots, 25, lanes, h, before) << 25;
  return stale;
}

#undef EIGHTS

namespace {
const bool kEights = HasEights();
bool eights = true;
}  // namespace

void UseEights(bool on) { eights = on; }

u32 HeldPitch(Slot* slots, u32 mask, const HeldLoops& held, u32* before) {
  return kEights && eights ? HeldPitchEights(slots, mask, held, before) : HeldPitchOnes(slots, mask, held, before);
}

}  // namespace nemrecomp::sound
