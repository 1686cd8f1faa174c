#include "console/sound/slot_mix.h"

#include <algorithm>
#include <bit>

#include <immintrin.h>

namespace nemrecomp::sound {

void MixWeights::Set(u32 n, u32 level, u32 pan) {
  // A slot's part at attenuation a (level ^ 7): value << 14 >> a on the full side, that >> p more
  // on the panned side (p: the pan's low bits halved), less a quarter for an odd pan. Where an odd
  // pan takes its quarter a + p is at most 12, so the side is the value times at least 4 and the
  // quarter comes off the weight exactly.
  const u32 a = (level & 7) ^ 7;
  const u32 p = (pan & 15) >> 1;
  const s32 full = level ? s32(1u << (14 - a)) : 0;
  s32 side = level && (pan & 15) != 15 ? s32(1u << (14 - a - p)) : 0;
  if ((pan & 15) != 15 && (pan & 1)) side -= side >> 2;
  const bool leftFull = pan & 16;
  left[n] = leftFull ? full : side;
  right[n] = leftFull ? side : full;
  if (level) groups |= 1u << (n / 4);
}

s32 SendWeight(u32 level) { return level ? s32(1u << (11 - ((level & 7) ^ 7))) : 0; }

namespace {

// Four slots' values as 32-bit lanes with a zero high half, each read on its own: the slots
// have just stored them one by one, and a wider load over those stores would wait for them.
inline __m128i FourLanes(const s16* v) {
  __m128i x = _mm_setzero_si128();
  x = _mm_insert_epi16(x, v[0], 0);
  x = _mm_insert_epi16(x, v[1], 2);
  x = _mm_insert_epi16(x, v[2], 4);
  return _mm_insert_epi16(x, v[3], 6);
}

inline __m128i Load(const s32* p) { return _mm_load_si128(reinterpret_cast<const __m128i*>(p)); }

// The four sums of four lanes each, in one pass of interleaving adds: the sums wrap, so the
// order they are taken in does not matter.
inline MixTotals Totals(__m128i left, __m128i right, __m128i lateLeft, __m128i lateRight) {
  const __m128i sides = _mm_add_epi32(_mm_unpacklo_epi32(left, right), _mm_unpackhi_epi32(left, right));
  const __m128i late = _mm_add_epi32(_mm_unpacklo_epi32(lateLeft, lateRight), _mm_unpackhi_epi32(lateLeft, lateRight));
  const __m128i all = _mm_add_epi32(_mm_unpacklo_epi64(sides, late), _mm_unpackhi_epi64(sides, late));
  // Out through two registers, not memory: the halves of a wide store read back apart would
  // wait for it.
  const u64 sums = u64(_mm_cvtsi128_si64(all));
  const u64 lateSums = u64(_mm_cvtsi128_si64(_mm_unpackhi_epi64(all, all)));
  return {u32(sums), u32(sums >> 32), u32(lateSums), u32(lateSums >> 32)};
}

// One side's parts of four slots.
inline __m128i Side(__m128i v, const s32* weight) { return _mm_srai_epi32(_mm_madd_epi16(v, Load(weight)), 14); }

}  // namespace

MixTotals MixOfFours(const s16* values, const MixWeights& w) {
  __m128i left = _mm_setzero_si128(), right = _mm_setzero_si128();
  __m128i lateLeft = _mm_setzero_si128(), lateRight = _mm_setzero_si128();
  for (u32 m = w.groups; m; m &= m - 1) {
    const u32 at = 4 * u32(std::countr_zero(m));
    const __m128i v = FourLanes(values + at);
    const __m128i l = Side(v, w.left + at);
    const __m128i r = Side(v, w.right + at);
    left = _mm_add_epi32(left, l);
    right = _mm_add_epi32(right, r);
    if (at >= 24) {
      // Slots 26-31.
      const __m128i late = at == 24 ? _mm_set_epi32(-1, -1, 0, 0) : _mm_set1_epi32(-1);
      lateLeft = _mm_add_epi32(lateLeft, _mm_and_si128(l, late));
      lateRight = _mm_add_epi32(lateRight, _mm_and_si128(r, late));
    }
  }
  return Totals(left, right, lateLeft, lateRight);
}

namespace {

#define EIGHTS [[gnu::target("avx2")]]

EIGHTS inline __m256i Load8(const s32* p) { return _mm256_load_si256(reinterpret_cast<const __m256i*>(p)); }

EIGHTS inline __m256i Side8(__m256i v, const s32* weight) {
  return _mm256_srai_epi32(_mm256_madd_epi16(v, Load8(weight)), 14);
}

// Eight slots at a time over the first `kEights` eights, the sums over slots 26-31 apart where
// `kLate`.
template <u32 kEights, bool kLate>
EIGHTS inline MixTotals Eights(const s16* values, const MixWeights& w) {
  __m256i left = _mm256_setzero_si256(), right = _mm256_setzero_si256();
  __m256i lateLeft = left, lateRight = left;
#pragma GCC unroll 4
  for (u32 at = 0; at < 8 * kEights; at += 8) {
    const __m256i v = _mm256_cvtepu16_epi32(_mm_loadu_si128(reinterpret_cast<const __m128i*>(values + at)));
    const __m256i l = Side8(v, w.left + at);
    const __m256i r = Side8(v, w.right + at);
    left = _mm256_add_epi32(left, l);
    right = _mm256_add_epi32(right, r);
    if (kLate && at == 24) {
      // Slots 26-31.
      const __m256i lateSlots = _mm256_setr_epi32(0, 0, -1, -1, -1, -1, -1, -1);
      lateLeft = _mm256_and_si256(l, lateSlots);
      lateRight = _mm256_and_si256(r, lateSlots);
    }
  }
  // The four sums interleaved as in Totals, the two halves of each register last.
  const __m256i sides = _mm256_add_epi32(_mm256_unpacklo_epi32(left, right), _mm256_unpackhi_epi32(left, right));
  if (!kLate) {
    const __m128i both = _mm_add_epi32(_mm256_castsi256_si128(sides), _mm256_extracti128_si256(sides, 1));
    const u64 sums = u64(_mm_cvtsi128_si64(_mm_add_epi32(both, _mm_unpackhi_epi64(both, both))));
    return {u32(sums), u32(sums >> 32), 0, 0};
  }
  const __m256i late = _mm256_add_epi32(_mm256_unpacklo_epi32(lateLeft, lateRight), _mm256_unpackhi_epi32(lateLeft, lateRight));
  const __m256i both = _mm256_add_epi32(_mm256_unpacklo_epi64(sides, late), _mm256_unpackhi_epi64(sides, late));
  const __m128i all = _mm_add_epi32(_mm256_castsi256_si128(both), _mm256_extracti128_si256(both, 1));
  const u64 sums = u64(_mm_cvtsi128_si64(all));
  const u64 lateSums = u64(_mm_extract_epi64(all, 1));
  return {u32(sums), u32(sums >> 32), u32(lateSums), u32(lateSums >> 32)};
}

}  // namespace

// Every slot, whether it mixes or not: with eight at a time, leaving none out costs less than
// choosing, and the work no longer hangs on which slots mix.
EIGHTS MixTotals MixOfEights(const s16* values, const MixWeights& w) { return Eights<4, true>(values, w); }

// Slots 16 and 17 come with the eight from 16, those after them adding nothing.
EIGHTS MixTotals MixOfEarlyEights(const s16* values, const MixWeights& w) { return Eights<3, false>(values, w); }

#undef EIGHTS

bool HasEights() {
  __builtin_cpu_init();  // this runs before main, perhaps before the library's own set-up
  return __builtin_cpu_supports("avx2");
}

namespace {

const bool kEights = HasEights();

// Whether more than two of the four-slot groups mix.
bool BeyondTwo(u32 groups) { return (groups & (groups - 1) & ((groups & (groups - 1)) - 1)) != 0; }

}  // namespace

// A mix of a group or two costs less four slots at a time, from the slots left out and from loads
// of each value alone, which the value just stored can answer.
MixTotals MixOf(const s16* values, const MixWeights& w) {
  return kEights && BeyondTwo(w.groups) ? MixOfEights(values, w) : MixOfFours(values, w);
}

MixTotals EffectMixOf(const s16* values, const MixWeights& w) {
  return kEights && BeyondTwo(w.groups) ? MixOfEarlyEights(values, w) : MixOfFours(values, w);
}

void SendGroups::Set(const u32* sendersTo, u32 half) {
  *this = SendGroups{};
  for (u32 k = 0; k < 16; ++k) {
    senders[k] = sendersTo[k] & half;
    u32 j = 0;
    for (u32 m = senders[k]; m; m &= m - 1, ++j) {
      if (j < kRanks) {
        from[j][k] = u8(std::countr_zero(m));
        present[j] |= u16(1u << k);
      }
    }
    ranks = std::max(ranks, j);
  }
  // A register at a time costs a few instructions a register and a send, the lanes about as many
  // as four registers in all: fewer sends than this to fewer registers take the one at a time.
  static const bool sixteens = HasSixteens();
  u32 sends = 0, registers = 0;
  for (const u32 m : senders) {
    sends += u32(std::popcount(m));
    registers += m != 0;
  }
  lanes = sixteens && ranks <= kRanks && (sends >= 8 || registers >= 4);
}

void AddSendsOnes(const s16* values, const s32* weights, const SendGroups& g, s32* registers, u16 touched,
                  u16 clearMask) {
  for (u32 m = touched; m; m &= m - 1) {
    const u32 k = u32(std::countr_zero(m));
    u32 sum = 0;
    for (u32 from = g.senders[k]; from; from &= from - 1) {
      const u32 n = u32(std::countr_zero(from));
      sum += u32(SendOf(values[n], weights[n]));
    }
    s32& r = registers[k];
    r = s32(((clearMask >> k) & 1) ? sum : u32(r) + sum);
  }
}

#define SIXTEENS [[gnu::target("avx512f,avx512bw")]]
// This compiler's AVX-512 intrinsics start some results from a deliberately undefined register and
// then warn of it.
#pragma GCC diagnostic push
#pragma GCC diagnostic ignored "-Wuninitialized"

namespace {

// Sixteen slots' sends, of their values and weights.
SIXTEENS inline __m512i Sends(__m256i values, const s32* weights) {
  return _mm512_srai_epi32(_mm512_madd_epi16(_mm512_cvtepu16_epi32(values), _mm512_loadu_si512(weights)), 7);
}

}  // namespace

SIXTEENS void AddSendsSixteens(const s16* values, const s32* weights, const SendGroups& g, s32* registers,
                               u16 touched, u16 clearMask) {
  // Every slot's send, slots 0-15 in one register and 16-31 in the other: a slot without a level
  // has weight 0, and is no register's sender.
  const __m512i v = _mm512_loadu_si512(values);
  const __m512i low = Sends(_mm512_castsi512_si256(v), weights);
  const __m512i high = Sends(_mm512_extracti64x4_epi64(v, 1), weights + 16);
  // The sums wrap, so the order of the adds does not matter.
  __m512i sum = _mm512_setzero_si512();
  for (u32 j = 0; j < g.ranks; ++j) {
    const __m512i from = _mm512_cvtepu8_epi32(_mm_load_si128(reinterpret_cast<const __m128i*>(g.from[j])));
    sum = _mm512_add_epi32(sum, _mm512_maskz_permutex2var_epi32(g.present[j], low, from, high));
  }
  __m512i r = _mm512_loadu_si512(registers);
  r = _mm512_mask_add_epi32(r, __mmask16(touched & ~clearMask), r, sum);
  r = _mm512_mask_mov_epi32(r, __mmask16(touched & clearMask), sum);
  _mm512_storeu_si512(registers, r);
}

#pragma GCC diagnostic pop
#undef SIXTEENS

bool HasSixteens() {
  __builtin_cpu_init();
  return __builtin_cpu_supports("avx512f") && __builtin_cpu_supports("avx512bw");
}

void AddSends(const s16* values, const s32* weights, const SendGroups& g, s32* registers, u16 touched, u16 clearMask) {
  if (g.lanes) AddSendsSixteens(values, weights, g, registers, touched, clearMask);
  else AddSendsOnes(values, weights, g, registers, touched, clearMask);
}

}  // namespace nemrecomp::sound
