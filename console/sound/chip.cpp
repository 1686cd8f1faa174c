// The sound chip's per-sample cycle: 32 steps, each moving seven slots through one stage apiece,
// interleaved with four DSP steps, and the mix into the stereo output.
#include <algorithm>
#include <array>
#include <bit>
#include <cstring>

#include "console/sound/chip.h"

namespace nemrecomp::sound {

namespace {

struct Rate {
  u32 shift;
  u32 mask;
  u8 steps[8];
};

constexpr std::array<Rate, 64> MakeRates() {
  constexpr u8 p[4][8] = {{0, 1, 0, 1, 0, 1, 0, 1},
                          {0, 1, 0, 1, 1, 1, 0, 1},
                          {0, 1, 1, 1, 0, 1, 1, 1},
                          {0, 1, 1, 1, 1, 1, 1, 1}};
  constexpr u8 q[4][8] = {{1, 1, 1, 1, 1, 1, 1, 1},
                          {1, 1, 1, 2, 1, 1, 1, 2},
                          {2, 1, 2, 1, 2, 1, 2, 1},
                          {1, 2, 2, 2, 1, 2, 2, 2}};
  std::array<Rate, 64> t{};
  for (u32 r = 0; r < 64; ++r) {
    Rate& e = t[r];
    e.shift = r < 2 ? 12 : (r < 44 ? 12 - r / 4 : 1);
    e.mask = (1u << e.shift) - 1;
    for (u32 k = 0; k < 8; ++k) {
      if (r < 2) e.steps[k] = 0;
      else if (r < 48) e.steps[k] = p[r % 4][k];
      else if (r < 60) e.steps[k] = u8(q[r % 4][k] << ((r - 48) / 4));
      else e.steps[k] = 8;
    }
  }
  return t;
}

constexpr std::array<Rate, 64> kRates = MakeRates();
static_assert(kRates[59].steps[0] == 4 && kRates[59].steps[1] == 8);

// Where an envelope at `rate` reads the rate table: the rate with the slot's key rate scale, doubled.
inline u32 RateIndex(const Slot& s, u32 rate) {
  if (s.keyRateScale != 15) rate += u32(std::clamp(s32(s.keyRateScale) + s.octave, 0, 15));
  return std::min<u32>(2 * rate, 63);
}

// The envelope's step at rate-table entry `index` in the sample after `sampleCounter`: 0 where the
// level holds.
inline u32 RateStep(u32 index, u64 sampleCounter) {
  const u32 n = u32(sampleCounter) + 1;
  const Rate& rate = kRates[index];
  return (n & rate.mask) ? 0u : u32(rate.steps[(n >> rate.shift) & 7]);
}

constexpr u32 kLfoPeriods[32] = {1020, 892, 764, 636, 508, 444, 380, 316, 252, 220, 188,
                                 156,  124, 108, 92,  76,  60,  52,  44,  36,  28,  24,
                                 20,   16,  12,  10,  8,   6,   4,   3,   2,   1};

constexpr u16 kSignMasks[4] = {0x0000, 0x7FFF, 0x8000, 0xFFFF};

inline s32 Shl(s32 v, u32 n) { return s32(u32(v) << n); }
// A big-endian word at an even address, in one load.
inline u16 Be16(const u8* ram, u32 a) {
  u16 v;
  std::memcpy(&v, ram + a, 2);
  return __builtin_bswap16(v);
}

// Two big-endian words from an even address short of the end, in one load: the first high.
inline u32 Be16Pair(const u8* ram, u32 a) {
  u32 v;
  std::memcpy(&v, ram + a, 4);
  return __builtin_bswap32(v);
}

}  // namespace

// ---- Slot registers ---------------------------------------------------------------------------------

void Slot::Reset(u32 index) {
  const u16 keep = envOutput;
  *this = Slot{};
  number = index;
  frequency = 0x400;
  addressMask = 0xFFFFFFFF;
  lfoPeriod = kLfoPeriods[0];
  phase = 3;
  envLevel = 1023;
  envOutput = keep;
}

void Slot::UpdateMask() {
  addressMask = 0xFFFFFFFF;
  if (!addressMaskEnable) return;
  for (u32 bit = 0x80; bit <= 0x400; bit <<= 1) {
    if (loopEnd & bit) {
      addressMask = bit - 1;
      return;
    }
  }
}

void Slot::CheckAttackBug() {
  if (keyRateScale == 15) {
    instantAttack = 0;
    return;
  }
  const u8 sum = u8(keyRateScale + octave);  // a negative sum wraps high and counts as 15
  instantAttack = (std::min<u32>(sum, 15) + attackRate) >= 32;
}

void Slot::Written(u32 word, bool low, bool high) {
  const u16 w = regs[word];
  switch (word) {
    case 0:
      startAddress = (startAddress & 0xFFFF) | (u32(w & 15) << 16);
      pcm8 = (w >> 4) & 1;
      loopMode = (w >> 5) & 3;
      source = (w >> 7) & 3;
      if (high) {
        signMask = kSignMasks[(w >> 9) & 3];
        keyOn = (w >> 11) & 1;
      }
      break;
    case 1: startAddress = (startAddress & 0xF0000) | w; break;
    case 2: loopStart = w; break;
    case 3:
      loopEnd = w;
      UpdateMask();
      break;
    case 4:
      attackRate = w & 31;
      envelopeHold = (w >> 5) & 1;
      firstDecayRate = (w >> 6) & 31;
      secondDecayRate = (w >> 11) & 31;
      if (low) CheckAttackBug();
      if (phase == 0 && low) currentRate = attackRate;
      else if (phase == 1) currentRate = firstDecayRate;
      else if (phase == 2 && high) currentRate = secondDecayRate;
      break;
    case 5:
      releaseRate = w & 31;
      decayLevel = (w >> 5) & 31;
      keyRateScale = (w >> 10) & 15;
      loopLink = (w >> 14) & 1;
      envelopeBypass = (w >> 15) & 1;
      if (low && phase == 3) currentRate = releaseRate;
      if (high) CheckAttackBug();
      break;
    case 6:
      totalLevel = u8(w);
      direct = (w >> 8) & 1;
      stackWriteInhibit = (w >> 9) & 1;
      break;
    case 7:
      modYSelect = w & 63;
      modXSelect = (w >> 6) & 63;
      modLevel = (w >> 12) & 15;
      break;
    case 8:
      frequency = (w & 0x7FF) ^ 0x400;
      octave = s8(s8(u8(((w >> 11) & 15) << 4)) >> 4);
      addressMaskEnable = (w >> 15) & 1;
      if (high) {
        UpdateMask();
        CheckAttackBug();
      }
      break;
    case 9:
      amDepth = w & 7;
      amWave = (w >> 3) & 3;
      pmDepth = (w >> 5) & 7;
      pmWave = (w >> 8) & 3;
      lfoFrequency = (w >> 10) & 31;
      lfoReset = (w >> 15) & 1;
      lfoPeriod = kLfoPeriods[lfoFrequency];
      break;
    case 10:
      inputMixLevel = w & 7;
      inputSelect = (w >> 3) & 15;
      break;
    case 11:
      effectPan = w & 31;
      effectLevel = (w >> 5) & 7;
      directPan = (w >> 8) & 31;
      directLevel = (w >> 13) & 7;
      break;
    default: break;
  }
}

u16 Slot::Read(u32 word) const {
  if (word >= 12) return 0;
  if (word == 0 || word == 6) return regs[word] & 0x0FFF;
  if (word == 10) return regs[word] & 0x00FF;
  return regs[word];
}

bool Slot::Valid(u32 index) const {
  return number == index && loopMode < 4 && source < 4 && attackRate < 32 &&
         firstDecayRate < 32 && secondDecayRate < 32 && releaseRate < 32 && decayLevel < 32 &&
         keyRateScale < 16 && modLevel < 16 && modXSelect < 64 && modYSelect < 64 &&
         octave >= -8 && octave <= 7 && frequency < 0x800 && lfoFrequency < 32 &&
         lfoPeriod == kLfoPeriods[lfoFrequency] && amDepth < 8 && pmDepth < 8 && amWave < 4 &&
         pmWave < 4 && inputMixLevel < 8 && inputSelect < 16 && directLevel < 8 &&
         directPan < 32 && effectLevel < 8 && effectPan < 32 && phase < 4 && envLevel < 1024 &&
         currentRate < 32 && totalAttenuation < 1024;
}

void Slot::Clamp(u32 index) {
  number = index;
  loopMode &= 3;
  source &= 3;
  attackRate &= 31;
  firstDecayRate &= 31;
  secondDecayRate &= 31;
  releaseRate &= 31;
  decayLevel &= 31;
  keyRateScale &= 15;
  modLevel &= 15;
  modXSelect &= 63;
  modYSelect &= 63;
  octave = s8(std::clamp<int>(octave, -8, 7));
  frequency &= 0x7FF;
  lfoFrequency &= 31;
  lfoPeriod = kLfoPeriods[lfoFrequency];
  amDepth &= 7;
  pmDepth &= 7;
  amWave &= 3;
  pmWave &= 3;
  inputMixLevel &= 7;
  inputSelect &= 15;
  directLevel &= 7;
  directPan &= 31;
  effectLevel &= 7;
  effectPan &= 31;
  phase &= 3;
  envLevel = std::min<u16>(envLevel, 1023);
  currentRate &= 31;
  totalAttenuation = std::min<u32>(totalAttenuation, 1023);
}

// ---- Construction -----------------------------------------------------------------------------------

Chip::Chip(u8* soundRam) : ram(soundRam) {
  for (Slot& s : slots) s.envOutput = 0;
  dsp.ram = soundRam;
  dsp.ramPages = unfollowedPages_;
  Reset();
  ProgramChanged();
}

void Chip::ProgramChanged() {
  LeaveLazy();
  effects_.Compile(dsp);
  zeroRan_ = false;
  quiet_ = 0;
  idle_.valid = false;
}

// The stages and the DSP step run from Step alone, inlined there so that a step's work is not
// spread over a dozen calls.

// ---- The slot stages --------------------------------------------------------------------------------

namespace {

// The LFO's tick of a pitch stage: the counter runs up to the period and starts again, moving the
// position on; a reset holds the position at 0. Worked out apart from the slot for a stage on
// locals.
struct LfoTick {
  u32 counter;
  u8 position;
};

[[gnu::always_inline]] inline LfoTick TickedLfo(const Slot& s) {
  LfoTick t{s.lfoCounter + 1, s.lfoPosition};
  if (t.counter == s.lfoPeriod) {
    t.counter = 0;
    ++t.position;
  }
  if (s.lfoReset) t.position = 0;
  return t;
}

[[gnu::always_inline]] inline void TickLfo(Slot& s) {
  const LfoTick t = TickedLfo(s);
  s.lfoCounter = t.counter;
  // Stored only when it moves: a byte stored makes whatever is read after it be read again.
  if (t.position != s.lfoPosition) s.lfoPosition = t.position;
}

// The envelope stage's output between two samples, `w` (0-63) of the way to the second.
[[gnu::always_inline]] inline s16 Interpolated(s16 sample0, s16 sample1, s32 w) {
  return s16(sample0 + (((s32(sample1) - sample0) * w) >> 6));
}

// What total attenuation `ta` makes of an output, as a gain and a shift; a direct slot's output
// passes as it is.
struct GainAndShift {
  u32 gain, shift;
};
[[gnu::always_inline]] inline GainAndShift AttenuationOf(u32 ta, u32 direct = 0) {
  return direct ? GainAndShift{1, 0} : GainAndShift{127 - (ta & 0x3F), (ta >> 6) + 7};
}

// A playing slot's output through total attenuation `ta`.
[[gnu::always_inline]] inline s16 Attenuated(s16 output, u32 ta) {
  const GainAndShift a = AttenuationOf(ta);
  return s16((s32(output) * s32(a.gain)) >> a.shift);
}

// The LFO waves by wave and LFO position, the noise wave by the noise generator's low byte: the
// pitch LFO's (signed) and the amplitude LFO's.
constexpr auto kPitchWaves = [] {
  std::array<std::array<s8, 256>, 4> t{};
  for (u32 q = 0; q < 256; ++q) {
    const u32 k = (q + 64) & 255;
    t[0][q] = s8(u8(q & 0xFE));
    t[1][q] = s8(q < 128 ? 126 : -128);
    t[2][q] = s8(k < 128 ? s32(2 * k) - 128 : s32((2 * k) ^ 0x1FE) - 128);
    t[3][q] = s8(u8((q & 0xFE) ^ 0x80));
  }
  return t;
}();
constexpr auto kAmplitudeWaves = [] {
  std::array<std::array<u8, 256>, 4> t{};
  for (u32 q = 0; q < 256; ++q) {
    t[0][q] = u8(q & 0xFE);
    t[1][q] = u8(q < 128 ? 0 : 254);
    t[2][q] = u8(q < 128 ? 2 * q : (2 * q) ^ 0x1FE);
    t[3][q] = u8(q & 0xFE);
  }
  return t;
}();

// Where an LFO of `wave` reads its wave: the position, or the noise wave the noise generator.
[[gnu::always_inline]] inline u32 WaveIndex(u32 wave, u32 q, u32 noise) { return wave == 3 ? noise & 0xFF : q; }

// The pitch stage's vibrato: the frequency offset of the pitch LFO at position `q`, with the noise
// generator at `noise`.
[[gnu::always_inline]] inline s32 VibratoAt(const Slot& s, u32 q, u32 noise) {
  if (s.pmDepth == 0) return 0;
  const s32 v = kPitchWaves[s.pmWave & 3][WaveIndex(s.pmWave, q, noise)];
  return (s32(s.frequency >> 4) * (v >> (7 - s.pmDepth))) >> 6;
}

// The phase accumulator after a pitch stage that found it at `phase`, with vibrato offset `p`.
[[gnu::always_inline]] inline u32 NextPhase(const Slot& s, u32 phase, s32 p) {
  const u32 shift = (u32(s.octave) & 15) ^ 8;
  return (phase & 0x3FFF) + u32(Shl(s32(s.frequency) + p, shift) >> 4);
}

// Whether an LFO's output at a position holds for as long as the slot's registers do: all but a
// noise wave's with a depth.
[[gnu::always_inline]] inline bool Keeps(u32 wave, u32 depth) { return wave != 3 || depth == 0; }

}  // namespace

[[gnu::always_inline]] inline void Chip::Trigger(Slot& s) {
  if (s.keyOn && s.phase == 3) {
    s.active = 1;
    s.phase = 0;
    s.currentRate = s.attackRate;
    s.CheckAttackBug();
    s.envLevel = s.envOutput = s.instantAttack ? 0 : 0x280;
    s.position = s.previousPhase = s.phaseAcc = 0;
    s.modOffset = 0;
    s.reverse = s.loopReached = 0;
    s.sample0 = s.sample1 = s.output = 0;
  } else if (!s.keyOn && s.phase != 3) {
    s.phase = 3;
    s.currentRate = s.releaseRate;
  }
}

[[gnu::always_inline]] inline void Chip::Pitch(Slot& s) {
  noise = ((((noise ^ (noise >> 5)) & 1) << 16)) | (noise >> 1);
  if (keyOnLatch & 1) Trigger(s);

  // The pitch LFO reads the position from before this sample's LFO tick, and only moves a slot
  // that is playing.
  const u32 q = s.lfoPosition;
  TickLfo(s);

  if (s.active) {
    s.previousPhase = s.phaseAcc;
    s.phaseAcc = NextPhase(s, s.phaseAcc, VibratoAt(s, q, noise));
  } else {
    s.previousPhase = 0;
  }
}

namespace {

// The advance stage on anything with a slot's position fields: the slot itself, or a copy that
// foretells where it fetches.
template <class S>
[[gnu::always_inline]] inline void AdvancePosition(S& s) {
  if (s.source == 0 && !s.active) return;
  s.position += s.previousPhase >> 14;
  if (!s.loopReached) {
    if (((s.position + 1) & 0xFFFF) > s.loopStart) {
      s.loopReached = 1;
      if (s.loopMode == 2) {
        s.position -= u32(s.loopStart) + s.loopEnd;
        s.reverse = 1;
      }
    }
    return;
  }
  const bool r = s.reverse;
  const u32 v = ((s.position ^ (r ? 0xFFFFFFFFu : 0)) + 1) & 0xFFFF;
  const u32 limit = (s.loopMode >= 2 && r) ? s.loopStart : s.loopEnd;
  if ((v > limit) == r) return;
  switch (s.loopMode) {
    case 0: s.active = s.reverse = s.loopReached = 0; break;
    case 1:
      if (r) s.position += u32(s.loopEnd) - s.loopStart;
      else s.position += u32(s.loopStart) - s.loopEnd;
      break;
    case 2: s.position += u32(s.loopStart) - s.loopEnd; break;
    default:
      s.reverse = !r;
      if (r) s.position += 2u * s.loopStart;
      else s.position -= 2u * s.loopEnd;
      break;
  }
}

// A slot's position fields apart from it, for an advance stage worked out on locals.
struct Travel {
  u32 source;
  u8 active, loopReached, reverse;
  u16 loopStart, loopEnd;
  u32 loopMode, position, previousPhase;

  static Travel Of(const Slot& s) {
    return {s.source, s.active, s.loopReached, s.reverse, s.loopStart, s.loopEnd, s.loopMode, s.position,
            s.previousPhase};
  }
  // What an advance stage changes, back in the slot.
  void Advanced(Slot& s) const {
    s.position = position;
    s.active = active;
    s.reverse = reverse;
    s.loopReached = loopReached;
  }
};

}  // namespace

[[gnu::always_inline]] inline void Chip::Advance(Slot& s) { AdvancePosition(s); }

namespace {

// The sample at `pos` (already direction-corrected) plus the modulation offset and the carry.
[[gnu::always_inline]] inline s16 FetchAt(const u8* ram, const Slot& s, u32 pos, s32 modOffset, u32 carry) {
  u32 offset = (pos + (u32(modOffset) >> 5) + carry) & s.addressMask;
  const s32 signedOffset = s32(offset << 15) >> 15;
  if (s.pcm8) return s16(u16(ram[(s.startAddress + u32(signedOffset)) & 0x7FFFF] << 8));
  return s16(Be16(ram, (s.startAddress + 2 * u32(signedOffset)) & 0x7FFFE));
}

inline u32 Carry(u32 previousPhase, bool reverse, s32 modOffset) {
  const u32 d = reverse ? 0xFFFFFFFFu : 0;
  return ((((previousPhase ^ d) >> 8) & 0x3E) + (u32(modOffset) & 0x1F) * 2) >> 6;
}

// ModulationOffset for a slot with a modulation level of 5 or more.
[[gnu::always_inline]] inline s32 LevelledModulationOffset(const Slot& s) {
  const u32 sum = u32(s32(s.modX) + s32(s.modY));
  return s16(u16(((sum << 5) & 0x7FFFFC0) >> (16 - s.modLevel)));
}

// The modulation offset of the first fetch: the two stack samples' sum at the modulation level.
[[gnu::always_inline]] inline s32 ModulationOffset(const Slot& s) {
  if (s.modLevel < 5) return 0;
  return LevelledModulationOffset(s);
}

}  // namespace

[[gnu::always_inline]] inline void Chip::FirstFetch(Slot& s) {
  s.modOffset = ModulationOffset(s);
  const u32 d = s.reverse ? 0xFFFFFFFFu : 0;
  s.sample0 = FetchAt(ram, s, (s.position ^ d) & 0xFFFF, s.modOffset, Carry(s.previousPhase, s.reverse, s.modOffset));
}

[[gnu::always_inline]] inline void Chip::Fetch(Slot& s) {
  if (s.source == 1) {
    s.sample0 = s16(u16(noise << 8));
  } else if (s.source != 0) {
    s.sample0 = 0;
  } else {
    if (!s.active) return;
    const Slot& next = slots[(s.number + 1) & 31];
    const u32 d = s.reverse ? 0xFFFFFFFFu : 0;
    s.sample1 = FetchAt(ram, s, ((s.position ^ d) + 1) & 0xFFFF, s.modOffset,
                        Carry(next.previousPhase, next.reverse, s.modOffset));
  }
  s.sample0 = s16(s.sample0 ^ s.signMask);
  s.sample1 = s16(s.sample1 ^ s.signMask);
}

namespace {

// The amplitude LFO's output for a slot's LFO position, with the noise generator at `noise`.
[[gnu::always_inline]] inline u8 AmplitudeLfoAt(const Slot& s, u32 noise) {
  if (s.amDepth == 0) return 0;
  const u32 v = kAmplitudeWaves[s.amWave & 3][WaveIndex(s.amWave, s.lfoPosition, noise)];
  return u8(v >> (7 - s.amDepth));
}

}  // namespace

[[gnu::always_inline]] inline u8 Chip::AmplitudeLfo(const Slot& s) const { return AmplitudeLfoAt(s, noise); }

[[gnu::always_inline]] inline void Chip::Envelope(Slot& s) {
  if (s.source == 0) {
    const u32 d = s.reverse ? 0xFFFFFFFFu : 0;
    const s32 w = s32((((s.previousPhase ^ d) >> 8) + u32(s.modOffset) * 2) & 0x3F);
    s.output = Interpolated(s.sample0, s.sample1, w);
  } else {
    s.output = s.sample0;
  }

  s.amOutput = AmplitudeLfo(s);
  EnvelopeLevel(s);
}

// The envelope stage's level and phase, and the end of a slot whose envelope output ran out.
[[gnu::always_inline]] inline void Chip::EnvelopeLevel(Slot& s) {
  const u32 L = s.envLevel;
  const u32 O = s.envOutput;
  const u32 R = s.currentRate;
  // The step size, taken only where it can move the level: a rate of 0 holds it, and a decaying
  // level at its floor stays there whatever the step.
  const auto step = [&] { return RateStep(RateIndex(s, R), sampleCounter); };
  if (s.envelopeBypass) s.envOutput = 0;
  else if (s.phase == 0) s.envOutput = s.envelopeHold ? 0 : u16(L);
  else s.envOutput = u16(L);

  switch (s.phase) {
    case 0:
      if (!s.instantAttack && L && R) {
        if (const u32 k = step()) s.envLevel = u16(L + ((k * ~L) >> 4));
      }
      if (s.loopLink ? s.loopReached != 0 : L == 0) {
        s.phase = 1;
        s.currentRate = s.firstDecayRate;
      }
      break;
    case 1:
      if ((L >> 5) == s.decayLevel) {
        s.phase = 2;
        s.currentRate = s.secondDecayRate;
      }
      if (R && L != 1023) s.envLevel = u16(std::min<u32>(L + step(), 1023));
      break;
    default:
      if (R && L != 1023) s.envLevel = u16(std::min<u32>(L + step(), 1023));
      break;
  }

  if (O >= 0x3C0 && !s.envelopeBypass) s.active = s.reverse = s.loopReached = 0;
}

[[gnu::always_inline]] inline void Chip::Level(Slot& s) {
  if (s.source == 0 && !s.active) return;
  s.totalAttenuation = std::min<u32>(s.amOutput + s.envOutput + 4u * s.totalLevel, 1023);
}

[[gnu::always_inline]] inline void Chip::Attenuate(Slot& s) {
  if (s.source == 0 && !s.active) {
    s.output = s.envOutput < 0x3C0 ? s16(s.signMask) : 0;
  } else if (!s.direct) {
    const u32 ta = s.totalAttenuation;
    s.output = Attenuated(s.output, ta);
  }
}

[[gnu::always_inline]] inline void Chip::Mix(s32 value, u8 level, u8 pan) {
  if (level == 0 || value == 0) return;  // a silent slot adds nothing to either side
  const s32 a = Shl(value, 14) >> (level ^ 7);
  s32 c = 0;
  if ((pan & 15) != 15) {
    c = a >> ((pan & 15) >> 1);
    if (pan & 1) c -= c >> 2;
  }
  if (pan & 16) {
    mixLeft = s32(u32(mixLeft) + u32(a >> 14));
    mixRight = s32(u32(mixRight) + u32(c >> 14));
  } else {
    mixLeft = s32(u32(mixLeft) + u32(c >> 14));
    mixRight = s32(u32(mixRight) + u32(a >> 14));
  }
}

[[gnu::always_inline]] inline void Chip::Finish() {
  // Each side on its own, not through a pair in memory: a load of both would wait for the two
  // stores just made.
  auto level = [this](s32 v) {
    if (masterVolume == 0) {
      v = 0;
    } else {
      const u32 t = masterVolume ^ 15;
      s32 x = Shl(v, 8) >> (t >> 1);
      if (t & 1) x -= x >> 2;
      v = x >> 8;
    }
    v = std::clamp(v, -32768, 32767);
    return output18 ? v * 4 : v;
  };
  const s32 left = level(mixLeft), right = level(mixRight);
  lastLeft = left;
  lastRight = right;
  if (onSample) onSample(s16(u16(u32(left))), s16(u16(u32(right))));
  mixLeft = mixRight = 0;
  s16 l = 0, r = 0;
  if (!(cdSource && cdSource(l, r))) l = r = 0;
  dsp.externalIn[0] = l;
  dsp.externalIn[1] = r;
}

// ---- The DSP step -----------------------------------------------------------------------------------

[[gnu::always_inline]] inline void Chip::Effects() {
  Dsp& d = dsp;
  if (d.stepCounter < d.programLength) {
    const u32 n = d.stepCounter & 127;
    effects_.RunStep(d, n);
    zeroRan_ = effects_.Empty(n);
  } else if (d.writePending) {
    d.FinishWrite();  // a pending read waits for a running step
  }

  if (++d.stepCounter == 128) {
    d.stepCounter = 0;
    EndDspPass(d, d);
    zeroRan_ = false;
  }
}

// ---- One step ---------------------------------------------------------------------------------------

// A quiet slot (keyed off, released, silent, not playing and with no envelope movement left)
// changes nothing from one sample to the next but its LFO, its amplitude LFO output and the two
// values its envelope and attenuation stages leave in its output. Every stage maps such a slot to
// another, so a slot found quiet stays quiet until a write to its registers or a state load.
bool Chip::Quiet(const Slot& s) {
  return s.source == 0 && !s.active && !s.keyOn && s.phase == 3 && s.previousPhase == 0 && !s.reverse &&
         !s.loopReached && (s.currentRate == 0 || s.envLevel == 1023) &&
         s.envOutput == (s.envelopeBypass ? 0 : s.envLevel);
}

// What the pitch stage still does to a quiet slot: the noise generator moves on and the LFO counts;
// the slot takes no key event (it is keyed off and released) and its phase stays 0.
[[gnu::always_inline]] inline void Chip::QuietPitch(Slot& s) {
  noise = ((((noise ^ (noise >> 5)) & 1) << 16)) | (noise >> 1);
  TickLfo(s);
}

// What the envelope stage still does to a quiet slot: the interpolated output of its held samples
// and the amplitude LFO. The attenuation stage two slot-times on overwrites that output before
// anything reads it, so only the two slots whose attenuation falls in the next sample keep it
// (`kept`), for a state saved in between.
[[gnu::always_inline]] inline void Chip::QuietEnvelope(Slot& s, bool kept) {
  if (kept) {
    const s32 w = s32((u32(s.modOffset) * 2) & 0x3F);
    s.output = Interpolated(s.sample0, s.sample1, w);
  }
  s.amOutput = AmplitudeLfo(s);
}

template <bool kSkipQuiet, bool kAllQuiet, bool kFold>
[[gnu::always_inline]] inline void Chip::StepAt(u32 i) {
  auto quiet = [&](u32 n) { return kAllQuiet || (kSkipQuiet && ((quiet_ >> (n & 31)) & 1) != 0); };
  Slot& out = slots[(i - 6) & 31];
  // Past the end of the program with no write in flight and no pass ending, a DSP step only counts.
  const bool dspIdle = dsp.stepCounter >= dsp.programLength && dsp.stepCounter < 124 && !dsp.writePending;
  // Four steps of a run of empty steps after an empty step that ran leave everything as it was,
  // once no memory access is left in flight (a read and a write pending together take two steps).
  const bool dspFolded = kFold && !dspIdle && zeroRan_ && !dsp.readPending && !dsp.writePending &&
                         dsp.stepCounter < 124 &&
                         effects_.RunEnd(dsp.stepCounter, dsp.programLength) >= dsp.stepCounter + 4u;
  const bool dspSkip = dspIdle || dspFolded;

  if (!out.stackWriteInhibit) stack[(stackPointer + 58) & 63] = out.output;
  if (!dspSkip) Effects();

  {
    const u32 k = out.inputSelect;
    s32& r = dsp.inputMix[k | dsp.bank];
    const u16 bit = u16(1u << k);
    if (out.inputMixLevel) {
      const s32 v = Shl(out.output, 4) >> (out.inputMixLevel ^ 7);
      r = (dsp.clearMask & bit) ? v : s32(u32(r) + u32(v));
      dsp.clearMask &= u16(~bit);
    } else if (dsp.clearMask & bit) {
      r = 0;
      dsp.clearMask &= u16(~bit);
    }
  }

  Slot& mod = slots[(i - 1) & 31];
  if (mod.modLevel >= 5) mod.modX = stack[(stackPointer + mod.modXSelect - 1) & 63];

  Slot& first = slots[(i - 2) & 31];
  if (!quiet(i - 2) && first.source == 0 && first.active) FirstFetch(first);
  if (!dspSkip) Effects();

  if (mod.modLevel >= 5) mod.modY = stack[(stackPointer + mod.modYSelect - 1) & 63];
  if (!dspSkip) Effects();

  // The key-on execute is latched at the sample's first slot-time, for every pitch stage in it.
  if ((i & 31) == 0) {
    keyOnLatch = keyOnRequest;
    keyOnRequest = 0;
  }
  if (quiet(i)) QuietPitch(slots[i & 31]);
  else Pitch(slots[i & 31]);
  if (!quiet(i - 1)) Advance(mod);
  if (!quiet(i - 2)) Fetch(first);
  if (quiet(i - 3)) QuietEnvelope(slots[(i - 3) & 31], (i & 31) >= 30);
  else Envelope(slots[(i - 3) & 31]);
  if (!quiet(i - 4)) Level(slots[(i - 4) & 31]);
  Attenuate(slots[(i - 5) & 31]);
  if (dspSkip) dsp.stepCounter = u8(dsp.stepCounter + 4);
  else Effects();

  const u32 o = (i - 6) & 31;
  if (out.directLevel) Mix(out.output, out.directLevel, out.directPan);
  if (out.effectLevel) {
    if (o < 16) Mix(dsp.effectOut[o], out.effectLevel, out.effectPan);
    else if (o < 18) Mix(dsp.externalIn[o - 16], out.effectLevel, out.effectPan);
  }
  if (o == 31) Finish();

  stackPointer = (stackPointer + 1) & 63;
  if ((i & 31) == 31) SampleEnd();
}

void Chip::Step(u32 step) {
  // Stepped one slot-time at a time, the chip keeps no knowledge between samples.
  LeaveLazy();
  quiet_ = 0;
  idle_.valid = false;
  zeroRan_ = false;
  StepAt<false, false, false>(step & 31);
}

// The noise generator's 32 steps of a sample at once, for a generator in its 17 bits: bit t of
// `bits` is the generator's bit 0 after t steps, each new bit the exclusive or of the bits 17 and
// 12 before it; after t steps it holds bits t..t+16.
struct NoiseSteps {
  u64 bits;
  explicit NoiseSteps(u32 noise) : bits(noise) {
    bits |= ((bits ^ (bits >> 5)) & 0xFFF) << 17;
    bits |= (((bits >> 12) ^ (bits >> 17)) & 0xFFF) << 29;
    bits |= (((bits >> 24) ^ (bits >> 29)) & 0xFF) << 41;
  }
  // The generator after slot-time t's step, as the stages of that slot-time read it.
  u32 At(u32 t) const { return u32(bits >> (t + 1)) & 0x1FFFF; }
  // The generator before slot-time t's step, as that slot-time's pitch stage finds it.
  u32 Before(u32 t) const { return u32(bits >> t) & 0x1FFFF; }
};

namespace {

// `count` LFO ticks at once: the counter runs up to the period and starts again, moving the
// position on; a counter at or past the period (after a period change) counts on until it wraps.
void LfoTicks(Slot& s, u64 count) {
  if (count == 0) return;
  u64 c = s.lfoCounter;
  if (c >= s.lfoPeriod) {
    const u64 toWrap = (u64(1) << 32) - c;
    if (count < toWrap) {
      s.lfoCounter = u32(c + count);
      if (s.lfoReset) s.lfoPosition = 0;
      return;
    }
    count -= toWrap;
    c = 0;
  }
  const u64 total = c + count;
  s.lfoCounter = u32(total % s.lfoPeriod);
  s.lfoPosition = u8(s.lfoPosition + total / s.lfoPeriod);
  if (s.lfoReset) s.lfoPosition = 0;
}

}  // namespace

// A lazy slot's owed LFO ticks, and its amplitude LFO output as the last sample's envelope stage
// left it (slots 29-31 before that sample's tick, the others after).
void Chip::CatchUp(u32 n) {
  Slot& s = slots[n];
  const u64 owed = sampleCounter - lfoSince_[n];
  lfoSince_[n] = sampleCounter;
  if (owed == 0) return;
  const NoiseSteps steps(lastNoise_);
  LfoTicks(s, owed - 1);
  if (n >= 29) s.amOutput = AmplitudeLfoAt(s, steps.At(n - 29));
  LfoTicks(s, 1);
  if (n < 29) s.amOutput = AmplitudeLfoAt(s, steps.At(n + 3));
}

void Chip::LeaveLazy(u32 mask) {
  for (u32 m = lazy_ & mask; m; m &= m - 1) CatchUp(u32(std::countr_zero(m)));
  lazy_ &= ~mask;
}

void Chip::Settle() {
  for (u32 m = lazy_; m; m &= m - 1) CatchUp(u32(std::countr_zero(m)));
  SettleTimers();
}

// After a sample that left the quiet slots out and ran those of `fresh` in full: from here on
// those count their LFOs only when looked at.
void Chip::EnterLazy(u32 fresh, u32 noise0) {
  lastNoise_ = noise0;
  const u32 entering = fresh & quiet_;
  for (u32 m = entering; m; m &= m - 1) lfoSince_[std::countr_zero(m)] = sampleCounter;
  lazy_ |= entering;
}

void Chip::PlanIdle() {
  IdlePlan& p = idle_;
  p = IdlePlan{};
  for (u32 n = 0; n < 32; ++n) {
    const Slot& s = slots[n];
    const u32 bit = 1u << n;
    p.out[n] = s.envOutput < 0x3C0 ? s16(s.signMask) : 0;
    if (s.modLevel >= 5) p.modulated |= bit;
    if (!s.stackWriteInhibit) p.stacked |= bit;
    if (s.source == 0 && !s.pcm8 && s.pmDepth == 0 && s.amDepth == 0 && s.modLevel < 5 && s.loopMode <= 1)
      p.plain |= bit;
    if (s.effectLevel && n < 18) p.mixesEffects |= bit;
    p.select[n] = s.inputSelect;
    p.sends[n] = s.inputMixLevel;
    const s32 send = s.inputMixLevel ? SendOf(p.out[n], SendWeight(s.inputMixLevel)) : 0;
    p.directMix.Set(n, s.directLevel, s.directPan);
    p.effectMix.Set(n, n < 18 ? s.effectLevel : 0, s.effectPan);
    // A quiet slot sending 0 only clears its register the first time in a pass, as a slot without
    // a level does.
    if (((quiet_ >> n) & 1) && send == 0) p.sends[n] = 0;
    if (p.sends[n]) p.anySend = true;
    p.sendWeights[n] = SendWeight(p.sends[n]);
  }
  // Slot n reads at slot-time n + 1 (slot 31 at 0), after that slot-time's write: slot-time t
  // writes slot t - 6's output, 58 + t words on.
  for (u32 n = 0; n < 32; ++n) {
    const Slot& s = slots[n];
    const u32 i = (n + 1) & 31;
    for (u32 k = 0; k < 2; ++k) {
      const u32 at = (i + (k ? s.modYSelect : s.modXSelect) - 1) & 63;
      const u32 t = (at - 58) & 63;
      const u32 o = (t - 6) & 31;
      p.modFrom[n][k] = t <= i && ((p.stacked >> o) & 1) ? u8(IdlePlan::kThisSample | o) : u8(at);
    }
  }
  p.quietDirect = MixOf(p.out, p.directMix);
  std::fill(std::begin(p.held.stepAt), std::end(p.held.stepAt), kNotKept);
  std::fill(std::begin(p.amAt), std::end(p.amAt), kNotKept);
  for (u32 i = 0; i < 32; ++i) p.selectsBefore[i + 1] = u16(p.selectsBefore[i] | (1u << p.select[(i - 6) & 31]));
  for (u32 i = 32; i-- > 0;) p.selectsFrom[i] = u16(p.selectsFrom[i + 1] | (1u << p.select[(i - 6) & 31]));
  for (u32 i = 0; i < 32; ++i) {
    const u32 o = (i - 6) & 31;
    const u16 chosen = p.sends[o] ? 0 : u16(1u << p.select[o]);
    p.clearsBefore[i + 1] = u16(p.clearsBefore[i] | chosen);
    if (p.sends[o]) {
      p.sending |= 1u << o;
      p.sendersTo[p.select[o]] |= 1u << o;
    }
    if ((p.mixesEffects >> o) & 1) p.cuts |= 1u << i;
  }
  for (u32 i = 32; i-- > 0;) {
    const u32 o = (i - 6) & 31;
    p.clearsFrom[i] = u16(p.clearsFrom[i + 1] | (p.sends[o] ? 0 : 1u << p.select[o]));
  }
  p.cuts |= 1u << 5;  // slot 31's, where the output is finished
  p.valid = true;
}

// A sample's 32 stack writes, of the slots' outputs `out`, for a sample whose slots all write the
// stack: slot-time i writes slot i - 6's output, so they land on consecutive words of the ring,
// slot 26's first.
void Chip::StackRun(u32 sp0, const s16* out) {
  const u32 first = (sp0 + 58) & 63;
  // Whole samples move the pointer by 32, so from reset the run starts at one of two places;
  // copies of a known size there.
  if (first == 26) {
    std::memcpy(&stack[26], &out[26], 6 * sizeof(s16));
    std::memcpy(&stack[32], &out[0], 26 * sizeof(s16));
  } else if (first == 58) {
    std::memcpy(&stack[58], &out[26], 6 * sizeof(s16));
    std::memcpy(&stack[0], &out[0], 26 * sizeof(s16));
  } else {
    for (u32 i = 0; i < 32; ++i) stack[(first + i) & 63] = out[(i - 6) & 31];
  }
}

[[gnu::always_inline]] inline void Chip::StackWrites(u32 sp0, const s16* out) {
  const u32 stacked = idle_.stacked;
  for (u32 t = 0; t < 32; ++t) {
    const u32 o = (t - 6) & 31;
    if ((stacked >> o) & 1) stack[(sp0 + t + 58) & 63] = out[o];
  }
}

[[gnu::always_inline]] inline void Chip::ReadModulation(u32 n, u32 sp0, const s16* out) {
  const IdlePlan& p = idle_;
  auto read = [&](u32 from) {
    const s16 written = out[from & 31];
    const s16 kept = stack[(sp0 + from) & 63];
    return (from & IdlePlan::kThisSample) ? written : kept;
  };
  Slot& s = slots[n];
  s.modX = read(p.modFrom[n][0]);
  s.modY = read(p.modFrom[n][1]);
}

// What a sample does to the quiet slots of `mask`: their LFOs tick and their amplitude LFO outputs
// and outputs are what their stages leave.
[[gnu::always_inline]] inline void Chip::QuietSlots(u32 mask, const NoiseSteps& steps) {
  const IdlePlan& p = idle_;
  auto quiet = [&](u32 n) __attribute__((always_inline)) {
    Slot& s = slots[n];
    // The envelope stage of slots 29-31 runs before their LFO ticks this sample, the others'
    // after.
    if (n >= 29) s.amOutput = AmplitudeLfoAt(s, steps.At(n - 29));
    TickLfo(s);
    if (n < 29) s.amOutput = AmplitudeLfoAt(s, steps.At(n + 3));
    s.output = p.out[n];
  };
  if (mask == 0xFFFFFFFF) {
    for (u32 n = 0; n < 32; ++n) quiet(n);
  } else {
    for (u32 m = mask; m; m &= m - 1) quiet(u32(std::countr_zero(m)));
  }
  // Slots 27 and 28 end the sample between their envelope and attenuation stages.
  for (u32 n = 27; n <= 28; ++n) {
    if (!((mask >> n) & 1)) continue;
    Slot& s = slots[n];
    const s32 w = s32((u32(s.modOffset) * 2) & 0x3F);
    s.output = Interpolated(s.sample0, s.sample1, w);
  }
}

// A sample with every slot quiet and the noise generator in its 17 bits: the 32 slot-times leave
// each slot, the stack, the input mix, the mix and the effects processor as the steps would,
// worked out a concern at a time. Quiet slots read nothing another slot or the effects processor
// writes within the sample (no sound RAM either), and the output of a quiet slot is the same at
// every slot-time, so only the order of the stack writes against the modulation reads, and of the
// sends, the mix and the output against the effects steps, need keeping.
void Chip::QuietSample() {
  if (!idle_.valid) PlanIdle();
  const IdlePlan& p = idle_;
  const u32 sp0 = stackPointer;

  const u32 noise0 = noise;
  const NoiseSteps steps(noise);
  keyOnLatch = keyOnRequest;
  keyOnRequest = 0;
  const u32 fresh = ~lazy_;
  QuietSlots(fresh, steps);
  noise = steps.At(31);

  // Slot-time i: the stack takes slot i - 6's output and a frequency-modulated slot i - 1 reads
  // it. The plan says which reads find a word this sample writes, so the reads come first and the
  // writes after them, in any order.
  for (u32 m = p.modulated; m; m &= m - 1) ReadModulation(u32(std::countr_zero(m)), sp0, p.out);
  if (p.stacked == 0xFFFFFFFF) StackRun(sp0, p.out);
  else StackWrites(sp0, p.out);

  SendsAndOutput(p.out);
  EnterLazy(fresh, noise0);
}

namespace {

// The highest sample offset a slot fetches at from now on, until a write to it, where one is known:
// for a slot without frequency modulation playing forwards, to its loop's end or round a loop at
// least a step long. Its position then never passes the greater of where it is and the loop's end
// by more than a step: a step is at most what the pitch with the deepest vibrato makes of the
// phase, or the phase now, and a loop at least a step long takes the position back to no further
// than a step past the loop's end. All ones where no bound holds.
u32 FetchBound(const Slot& s) {
  if (s.modLevel >= 5 || s.reverse || s.loopMode > 1 || s.loopStart > s.loopEnd) return 0xFFFFFFFF;
  const u32 shift = (u32(s.octave) & 15) ^ 8;
  const u32 deepest = ((s.frequency + 2 * (s.frequency >> 4)) << shift) >> 4;
  const u32 step = std::max({s.previousPhase >> 14, s.phaseAcc >> 14, (0x3FFF + deepest) >> 14});
  if (u32(s.loopEnd - s.loopStart) < step) return 0xFFFFFFFF;
  // The position, the next one and a carry past the furthest it reaches.
  const u32 bound = std::max<u32>(s.position & 0xFFFF, s.loopEnd) + 2 * step + 2;
  return bound < 0x10000 ? bound : 0xFFFFFFFF;
}

}  // namespace

// The busy slots an effects write could reach in this sample: those fetching where one can land.
// The program writes inside the ring, or anywhere in the 64K words from the ring's base when a
// step writes at a table address (`span` words from `base`), and a write in flight lands where it
// was aimed (`pending`, a byte address, or all ones for none); nothing past sound RAM's end is
// written. A slot fetches up to its fetch bound, else within its address mask from its start, or
// anywhere a 17-bit signed offset reaches without one.
u32 Chip::WindowsMeeting(u32 busy, u32 base, u32 span, u32 pending) const {
  // The bytes the program can write, as up to two stretches [lo, hi) of sound RAM.
  u32 lo[2], hi[2], stretches = 0;
  for (u32 from : {2 * base, 2 * base - 0x100000}) {
    const u32 first = std::max<s64>(s32(from), 0), last = std::min<s64>(s64(s32(from)) + 2 * span, 0x80000);
    if (s64(s32(from)) + 2 * span > 0 && s32(from) < 0x80000 && first < last) {
      lo[stretches] = first;
      hi[stretches++] = last;
    }
  }
  if (stretches == 0 && pending == 0xFFFFFFFF) return 0;

  u32 meeting = 0;
  for (u32 m = busy; m; m &= m - 1) {
    const Slot& s = slots[std::countr_zero(m)];
    if (s.source != 0) continue;
    const u32 scale = s.pcm8 ? 1 : 2;
    u32 from = s.startAddress & (s.pcm8 ? 0x7FFFF : 0x7FFFE), length;  // round sound RAM
    if (const u32 bound = FetchBound(s); bound < 0x10000) {
      length = (std::min(bound, s.addressMask & 0xFFFF) + 1) * scale;
    } else if (s.addressMask & 0x10000) {
      from -= 0x10000 * scale;
      length = 0x20000 * scale;
    } else {
      length = ((s.addressMask & 0xFFFF) + 1) * scale;
    }
    from = (from - 2) & 0x7FFFF;
    length += 4;
    bool meets = pending != 0xFFFFFFFF && ((pending - from) & 0x7FFFF) < length;
    for (u32 k = 0; k < stretches; ++k)
      meets = meets || ((lo[k] - from) & 0x7FFFF) < length || ((from - lo[k]) & 0x7FFFF) < hi[k] - lo[k];
    if (meets) meeting |= m & -m;
  }
  return meeting;
}

// Whether no effects write lands on a sample a slot of `busy` fetches in this sample. Without
// modulation the fetches are foretold: a slot fetches at its position and the one after,
// masked, as its advance stage in this sample leaves it (slot 30 fetches before its advance, slot
// 31 after the one it began in the last sample).
bool Chip::ForetoldFetchesClear(u32 busy, u32 base, u32 span, u32 pending) const {
  auto written = [&](u32 byte) {
    const u32 word = byte >> 1;
    return ((word - base) & 0x7FFFF) < span || (byte & ~1u) == pending;
  };
  const bool keyOn = keyOnRequest & 1;
  for (u32 m = busy; m; m &= m - 1) {
    const u32 n = u32(std::countr_zero(m));
    const Slot& s = slots[n];
    if (s.source != 0) continue;
    Travel w = Travel::Of(s);
    if (n < 30) {
      if (keyOn && s.keyOn && s.phase == 3) {
        w.active = 1;
        w.position = w.previousPhase = 0;
        w.reverse = w.loopReached = 0;
      } else {
        w.previousPhase = w.active ? s.phaseAcc : 0;
      }
    }
    if (n != 30) AdvancePosition(w);
    const u32 d = w.reverse ? 0xFFFFFFFFu : 0;
    for (u32 k = 0; k < 2; ++k) {
      const u32 offset = ((w.position ^ d) + k) & 0xFFFF & s.addressMask;
      const u32 signedOffset = u32(s32(offset << 15) >> 15);
      if (s.pcm8) {
        if (written((s.startAddress + signedOffset) & 0x7FFFF)) return false;
      } else if (written((s.startAddress + 2 * signedOffset) & 0x7FFFE)) {
        return false;
      }
    }
  }
  return true;
}

// A sample with no effects write reaching what the busy slots fetch: the busy slots' stages run
// slot by slot instead of slot-time by slot-time, the quiet slots as in a quiet sample, then the
// sends, the mix and the effects steps. Across slots a stage reads only the next slot's phase and
// direction (the fetch, after that slot's pitch and advance stages and before its envelope stage),
// the noise generator, which each stage reads as its slot-time left it, and with modulation the
// stack, whose writes and reads keep their slot-times' order. Slots 26-31 end the stages they
// began in the sample before.
template <bool kModulated>
void Chip::SlotBySlotSample() {
  if (!idle_.valid) PlanIdle();
  const IdlePlan& p = idle_;
  const u32 busy = ~quiet_;
  const u32 sp0 = stackPointer;
  const u32 noise0 = noise;
  const NoiseSteps steps(noise);
  auto at = [&](u32 t) { noise = steps.At(t); };
  auto isBusy = [busy](u32 n) { return ((busy >> n) & 1) != 0; };
  keyOnLatch = keyOnRequest;
  keyOnRequest = 0;
  if ((sampleCounter & 31) == 0) idle_.unsteady = idle_.unsteadyStages = 0;

  // Each slot's output at its send: slot 26's is what the last sample left, 27-31 finish theirs
  // in slot-times 0-4; a quiet slot's never changes.
  s16 out[32];
  std::memcpy(out, p.out, sizeof out);
  if (isBusy(26)) out[26] = slots[26].output;
  // Slot-time i writes slot i - 6's output to the stack, then slot i - 1 reads it for modulation.
  // Every output a read can find is in `out` by then, so the writes wait for the sample's end and
  // a read takes the output or the stack word as the plan says.
  auto modulate = [&](u32 n) {
    if ((p.modulated >> n) & 1) ReadModulation(n, sp0, out);
  };
  if constexpr (kModulated) modulate(31);
  if (isBusy(27)) {
    Attenuate(slots[27]);
    out[27] = slots[27].output;
  }
  if (isBusy(28)) {
    Level(slots[28]);
    Attenuate(slots[28]);
    out[28] = slots[28].output;
  }
  if (isBusy(29)) {
    at(0);
    Envelope(slots[29]);
    Level(slots[29]);
    Attenuate(slots[29]);
    out[29] = slots[29].output;
  }
  // Slot 30 fetches at slot-time 0, slot 31 at 1, and each goes on to its attenuation stage; one
  // playing sound RAM takes them as the others do.
  auto lastStages = [&](u32 n, u32 t) __attribute__((always_inline)) {
    Slot& s = slots[n];
    if (KeptSteadyAtFetch(n)) {
      SteadyStages(n, out, (idle_.modulated >> n) & 1);
      return;
    }
    if (s.source == 0 && s.active) {
      PlayingStagesAt(n, t, steps, out);
      return;
    }
    at(t);
    Fetch(s);
    at(t + 1);
    Envelope(s);
    Level(s);
    Attenuate(s);
    out[n] = s.output;
  };
  if (isBusy(31)) Advance(slots[31]);
  if (isBusy(30)) lastStages(30, 0);
  // This sample's pitch and advance stages, but slot 31's pitch, which follows its last stages.
  // A slot's fetch reads its own phase and the next slot's, so each slot's stages follow the next
  // slot's pitch stage: with modulation slot 0's comes first, for slot 31's fetch, and the other
  // slots' all before the stages of slots 0-29; without, slots 0-25 have theirs with
  // their other stages below, since slot 31's fetch reads slot 0's phase only through a
  // modulation offset's carry.
  const bool keyEvent = keyOnLatch & 1;
  for (u32 m = busy & (kModulated ? 0x00000001 : 0x7C000000); m; m &= m - 1)
    PlayingPitchAndAdvance(u32(std::countr_zero(m)), steps, keyEvent);
  if (isBusy(31)) {
    lastStages(31, 1);
    at(30);
    Pitch(slots[31]);
  }
  // The fetch, envelope, level and attenuation stages that fall in this sample, after the
  // modulation reads of each slot's slot-time before its fetch. No pitch or advance stage reads
  // what another slot's stages leave, so those of slots 1-30 go first, in a loop of their own.
  if constexpr (kModulated) {
    const u32 held = busy & idle_.steadyStages & 0x7FFFFFFE;
    for (u32 m = busy & ~held & 0x7FFFFFFE; m; m &= m - 1)
      PlayingPitchAndAdvance(u32(std::countr_zero(m)), steps, keyEvent);
    if (held) {
      // A slot whose LFO moved steps again with the step for where it moved from.
      u32 before[32];
      for (u32 m = HeldPitch(slots, held, idle_.held, before); m; m &= m - 1) {
        const u32 n = u32(std::countr_zero(m));
        Slot& s = slots[n];
        s.phaseAcc = (s.previousPhase & 0x3FFF) + PitchStep(n, before[n], steps);
      }
    }
    // The slots steady at their fetch as the sample found them; one found so only now goes
    // through PlayingStages.
    // Each mask moves down a bit a slot, the slot's own at bit 0.
    u32 steady = busy & idle_.steadyStages, modulated = p.modulated, playing = busy;
    for (u32 n = 0; n < 26; ++n, steady >>= 1, modulated >>= 1, playing >>= 1) {
      if (modulated & 1) ReadModulation(n, sp0, out);
      if (steady & 1) SteadyStages(n, out, modulated & 1);
      else if (playing & 1) PlayingStages(n, steps, out);
    }
    for (u32 n = 26; n < 30; ++n) {
      modulate(n);
      if (isBusy(n)) LateStages(n, steps, out);
    }
    modulate(30);
  } else {
    for (u32 m = busy & 0x3C000000; m; m &= m - 1) LateStages(u32(std::countr_zero(m)), steps, out);
    const u32 done = SteadySlots(out);
    // Down from slot 25, so that each slot's fetch follows the next slot's pitch stage.
    for (u32 m = busy & 0x03FFFFFF & ~done; m;) {
      const u32 n = 31 - u32(std::countl_zero(m));
      m &= ~(1u << n);
      if ((p.plain >> n) & 1) {
        PlainSlot(n, steps, out);
      } else {
        PlayingPitchAndAdvance(n, steps, keyEvent);
        PlayingStages(n, steps, out);
      }
    }
  }
  const u32 fresh = ~busy & ~lazy_;
  QuietSlots(fresh, steps);
  noise = steps.At(31);

  if (p.stacked == 0xFFFFFFFF) StackRun(sp0, out);
  else StackWrites(sp0, out);
  SendsAndOutput(out);
  EnterLazy(fresh, noise0);
}

// A busy slot's pitch and advance stages in a sample that goes slot by slot, at its slot-time's
// noise.
[[gnu::always_inline]] inline void Chip::PitchAndAdvance(u32 n, const NoiseSteps& steps) {
  noise = steps.Before(n);
  Pitch(slots[n]);
  Advance(slots[n]);
}

// PitchAndAdvance for a slot playing sound RAM in a sample without a key event (`keyEvent`, the
// key-on latch as the sample found it), worked out on locals and stored at the end. The noise
// generator is left as it was: each stage that reads it sets it first.
[[gnu::always_inline]] inline void Chip::PlayingPitchAndAdvance(u32 n, const NoiseSteps& steps, bool keyEvent) {
  Slot& s = slots[n];
  // A slot steady at its fetch plays sound RAM round a forward loop it has reached, and no key
  // event comes while it is kept so.
  const bool steady = (idle_.steadyStages >> n) & 1;
  if (!steady && (keyEvent || !s.active || s.source != 0)) [[unlikely]] {
    PitchAndAdvance(n, steps);
    return;
  }
  const u32 q = s.lfoPosition;
  const LfoTick lfo = TickedLfo(s);
  const u32 previousPhase = s.phaseAcc;
  const u32 phaseAcc = (previousPhase & 0x3FFF) + PitchStep(n, q, steps);
  if (steady || (s.loopReached && !s.reverse && s.loopMode == 1)) [[likely]] {
    // Round a forward loop, the advance stage of nearly every looped sample.
    u32 position = s.position + (previousPhase >> 14);
    if (((position + 1) & 0xFFFF) > s.loopEnd) position += u32(s.loopStart) - s.loopEnd;
    s.position = position;
  } else {
    Travel w = Travel::Of(s);
    w.previousPhase = previousPhase;
    AdvancePosition(w);
    w.Advanced(s);
  }
  s.lfoCounter = lfo.counter;
  s.lfoPosition = lfo.position;
  s.previousPhase = previousPhase;
  s.phaseAcc = phaseAcc;
}

// A playing slot's phase accumulator step with its vibrato at LFO position `q`, worked out again
// only when the LFO moves.
[[gnu::always_inline]] inline u32 Chip::PitchStep(u32 n, u32 q, const NoiseSteps& steps) {
  HeldLoops& h = idle_.held;
  if (h.stepAt[n] != q) {
    const Slot& s = slots[n];
    h.step[n] = NextPhase(s, 0, VibratoAt(s, q, steps.At(n)));
    h.stepAt[n] = Keeps(s.pmWave, s.pmDepth) ? q : kNotKept;
  }
  return h.step[n];
}

// BusyStages for a slot of 0-25 playing sound RAM, worked out on locals; its modulation reads are
// done.
[[gnu::always_inline]] inline void Chip::PlayingStages(u32 n, const NoiseSteps& steps, s16* out) {
  if (KeptSteadyAtFetch(n)) {
    SteadyStages(n, out, (idle_.modulated >> n) & 1);
    return;
  }
  const Slot& s = slots[n];
  if (s.source != 0 || !s.active) [[unlikely]] {
    BusyStages(n, steps, out);
    return;
  }
  PlayingStagesAt(n, n + 2, steps, out);
}

// The fetch, envelope, level and attenuation stages of a slot playing sound RAM, its fetch at
// slot-time t and the rest at t + 1.
[[gnu::always_inline]] inline void Chip::PlayingStagesAt(u32 n, u32 t, const NoiseSteps& steps, s16* out) {
  Slot& s = slots[n];
  const Slot& next = slots[(n + 1) & 31];
  const u32 d = s.reverse ? 0xFFFFFFFFu : 0;
  const u32 previousPhase = s.previousPhase;
  const s32 modOffset = ModulationOffset(s);
  const u32 pos = s.position ^ d;
  const u32 signMask = s.signMask;
  const s16 sample0 = s16(FetchAt(ram, s, pos & 0xFFFF, modOffset, Carry(previousPhase, s.reverse, modOffset)) ^ signMask);
  const s16 sample1 =
      s16(FetchAt(ram, s, (pos + 1) & 0xFFFF, modOffset, Carry(next.previousPhase, next.reverse, modOffset)) ^ signMask);
  const s16 output = Interpolated(sample0, sample1, s32((((previousPhase ^ d) >> 8) + u32(modOffset) * 2) & 0x3F));
  IdlePlan& p = idle_;
  const u32 q = s.lfoPosition;
  if (p.amAt[n] != q) {
    p.am[n] = AmplitudeLfoAt(s, steps.At(t + 1));
    p.amAt[n] = Keeps(s.amWave, s.amDepth) ? u16(q) : kNotKept;
  }
  const u8 amOutput = p.am[n];
  s.modOffset = modOffset;
  s.sample0 = sample0;
  s.sample1 = sample1;
  s.output = output;
  s.amOutput = amOutput;
  EnvelopeLevel(s);
  LevelStages(n, output, amOutput, out);
}

// A busy slot's fetch, envelope, level and attenuation stages in this sample, slot-times n + 2 to
// n + 5 (those past 31 fall in the next sample); `out` takes the output it sends.
[[gnu::always_inline]] inline void Chip::BusyStages(u32 n, const NoiseSteps& steps, s16* out) {
  {
    Slot& s = slots[n];
    if (s.source == 0 && s.active) FirstFetch(s);
    noise = steps.At(n + 2);
    Fetch(s);
    if (n > 28) return;
    noise = steps.At(n + 3);
    Envelope(s);
    if (n > 27) return;
    Level(s);
    if (n > 26) return;
    Attenuate(s);
    if (n <= 25) out[n] = s.output;
  }
}

// A busy slot of the plan's plain ones, 0-25, in a sample without frequency modulation: all its
// stages of the sample. Without a modulation offset a fetch carries nothing, so neither reads the
// next slot's phase, and no stage reads the noise generator. A key event, a slot that stopped or
// one playing backwards takes the stages as they are.
[[gnu::always_inline]] inline void Chip::PlainSlot(u32 n, const NoiseSteps& steps, s16* out) {
  if (KeptSteady(n) && SteadySlot(n, ram, out)) return;
  Slot& s = slots[n];
  if ((keyOnLatch & 1) || !s.active || s.reverse) [[unlikely]] {
    PitchAndAdvance(n, steps);
    BusyStages(n, steps, out);
    return;
  }
  // The pitch stage without vibrato.
  const u32 previousPhase = s.phaseAcc;
  TickLfo(s);
  s.previousPhase = previousPhase;
  s.phaseAcc = NextPhase(s, previousPhase, 0);
  Advance(s);
  if (!s.active) [[unlikely]] {
    BusyStages(n, steps, out);
    return;
  }
  // The fetches, playing forwards without an offset.
  s.modOffset = 0;
  const u32 pos = s.position & 0xFFFF;
  const s16 sample0 = s16(FetchAt(ram, s, pos, 0, 0) ^ s.signMask);
  const s16 sample1 = s16(FetchAt(ram, s, (pos + 1) & 0xFFFF, 0, 0) ^ s.signMask);
  s.sample0 = sample0;
  s.sample1 = sample1;
  // The envelope stage: the interpolated sample, no amplitude LFO.
  s16 output = Interpolated(sample0, sample1, s32((previousPhase >> 8) & 0x3F));
  s.output = output;
  s.amOutput = 0;
  EnvelopeLevel(s);
  LevelStages(n, output, 0, out);
}

namespace {

// Whether a slot plays sound RAM forwards round a forward loop it has reached, its envelope past
// its attack: its stages leave it so until a key event, but for the envelope ending its first
// decay or reaching where it stops the slot.
bool RoundALoop(const Slot& s) {
  return s.source == 0 && s.active && !s.reverse && s.loopReached && s.loopMode == 1 && s.phase >= 1;
}

// RoundALoop, the envelope past its decays and still, on a slot it does not stop: so its stages
// leave it until a key event.
bool HeldRoundALoop(const Slot& s) {
  const u32 level = s.envLevel;
  const u32 envOutput = s.envelopeBypass ? 0 : level;
  return RoundALoop(s) && s.phase >= 2 && (s.currentRate == 0 || level == 1023) && s.envOutput == envOutput &&
         (s.envelopeBypass || envOutput < 0x3C0);
}

}  // namespace

// Whether busy plain slot n (0-25) is steady as the sample finds it, keeping what its stages read
// of it if so. Its LFO, if held by a reset, must be at position 0, and a held envelope's total
// attenuation what its level stage leaves: then the steady stages leave it steady. Not in a
// sample with a key event.
bool Chip::BecomesSteady(u32 n) {
  const Slot& s = slots[n];
  const u32 ta = std::min<u32>(s.envOutput + 4u * s.totalLevel, 1023);
  if ((keyOnLatch & 1) || !RoundALoop(s) || s.modOffset != 0 || s.amOutput != 0 || (s.lfoReset && s.lfoPosition != 0))
    return false;
  IdlePlan::Steady& k = idle_.steadySlots[n];
  k.held = HeldRoundALoop(s) && s.totalAttenuation == ta;
  k.bypass = s.envelopeBypass;
  k.firstDecay = s.phase == 1;
  k.decayLevel = s.decayLevel;
  k.moves = s.currentRate != 0;
  k.rate = RateIndex(s, s.currentRate);
  k.levelTotal = 4u * s.totalLevel;
  k.step = NextPhase(s, 0, 0);
  k.start = s.startAddress;
  k.mask = s.addressMask & 0xFFFF;
  k.loopEnd = s.loopEnd;
  k.wrap = u32(s.loopStart) - s.loopEnd;
  k.lfoPeriod = s.lfoPeriod;
  k.lfoCounts = !s.lfoReset;
  k.signMask = s.signMask;
  k.direct = s.direct;
  k.Attenuates(ta);
  idle_.steady |= 1u << n;
  return true;
}

[[gnu::always_inline]] inline void Chip::IdlePlan::Steady::Attenuates(u32 ta) {
  const GainAndShift a = AttenuationOf(ta, direct);
  gain = a.gain;
  shift = a.shift;
}

// A steady slot's stages in a sample: the pitch stage without vibrato, the advance round the
// loop, the two fetches forwards without an offset (a 16-bit offset within the mask needs no
// sign), and the interpolated sample at the kept attenuation, or one worked out from the moving
// envelope. False, the slot untouched, where the slot is no longer steady.
[[gnu::always_inline]] inline bool Chip::SteadySlot(u32 n, const u8* memory, s16* out) {
  if (!idle_.steadySlots[n].held && !SteadyEnvelope(n)) [[unlikely]] return false;
  // Worked out once and held (the compiler would otherwise work the two addresses out afresh at
  // nearly every use), and apart: from here on neither is reached but through its own pointer, so
  // a store to the slot leaves what is kept of it as it was read.
  Slot* __restrict s = &slots[n];
  IdlePlan::Steady* __restrict k = &idle_.steadySlots[n];
  asm("" : "+r"(s), "+r"(k));
  const u32 previousPhase = s->phaseAcc;
  s->previousPhase = previousPhase;
  s->phaseAcc = (previousPhase & 0x3FFF) + k->step;
  u32 position = s->position + (previousPhase >> 14);
  if (((position + 1) & 0xFFFF) > k->loopEnd) position += k->wrap;
  s->position = position;
  const u32 counter = s->lfoCounter + 1;
  const bool lfoWraps = counter == k->lfoPeriod;
  s->lfoCounter = lfoWraps ? 0 : counter;
  if (lfoWraps && k->lfoCounts) [[unlikely]] ++s->lfoPosition;
  const s16 sample0 = s16(Be16(memory, (k->start + 2 * (position & k->mask)) & 0x7FFFE) ^ k->signMask);
  const s16 sample1 = s16(Be16(memory, (k->start + 2 * ((position + 1) & k->mask)) & 0x7FFFE) ^ k->signMask);
  s->sample0 = sample0;
  s->sample1 = sample1;
  const s16 output = Interpolated(sample0, sample1, s32((previousPhase >> 8) & 0x3F));
  const s16 attenuated = s16((s32(output) * s32(k->gain)) >> k->shift);
  s->output = attenuated;
  out[n] = attenuated;
  return true;
}

// The steady slots' stages in a sample, apart from the other slots': a steady slot reads nothing
// another slot's stages write, and its pitch stage is done before the fetch of the slot below it
// reads its phase. The slots that stay steady, done (those it leaves are the loop's to take).
u32 Chip::SteadySlots(s16* out) {
  const u8* const memory = ram;
  for (u32 m = idle_.steady; m; m &= m - 1) SteadySlot(u32(std::countr_zero(m)), memory, out);
  return idle_.steady;
}

// A steady slot's moving envelope in a sample: its level steps as its rate has it, the kept
// attenuation following. False where its first decay ends or its envelope stops it, no longer
// steady: then it takes its stages as they are.
[[gnu::always_inline]] inline bool Chip::SteadyEnvelope(u32 n) {
  Slot& s = slots[n];
  IdlePlan::Steady& k = idle_.steadySlots[n];
  const u32 level = s.envLevel;
  if ((!k.bypass && s.envOutput >= 0x3C0) || (k.firstDecay && (level >> 5) == k.decayLevel)) {
    idle_.steady &= ~(1u << n);
    return false;
  }
  if (k.moves && level != 1023) {
    if (const u32 step = RateStep(k.rate, sampleCounter)) s.envLevel = u16(std::min<u32>(level + step, 1023));
  }
  const u32 envOutput = k.bypass ? 0 : level;
  s.envOutput = u16(envOutput);
  const u32 ta = std::min<u32>(envOutput + k.levelTotal, 1023);
  s.totalAttenuation = ta;
  k.Attenuates(ta);
  return true;
}

// Whether busy slot n is steady at its fetch, keeping what its stages read of it if so: held
// round a loop on 16-bit samples, its amplitude LFO's output the same at an LFO position whenever
// the position comes round. Not in a sample with a key event, whose pitch stages may still change
// the slot (those of slots 30 and 31 follow their fetches).
bool Chip::StagesBecomeSteady(u32 n) {
  const Slot& s = slots[n];
  if ((keyOnLatch & 1) || !HeldRoundALoop(s) || s.pcm8 || !Keeps(s.amWave, s.amDepth)) return false;
  IdlePlan::Steady& k = idle_.steadySlots[n];
  k.start = s.startAddress;
  k.addressMask = s.addressMask;
  k.signMask = s.signMask;
  k.direct = s.direct;
  k.envelopeTotal = s.envOutput + 4u * s.totalLevel;
  k.amAt = kNotKept;
  idle_.held.Hold(n, s);
  idle_.steadyStages |= 1u << n;
  return true;
}

// Whether slot n is kept steady in `kept`, else found so by `becomes`; one found otherwise is
// looked at again only every 32 samples (`unsteady`), its stages going their longer way meanwhile.
[[gnu::always_inline]] inline bool Chip::KeptSteady(u32 n, u32& kept, u32& unsteady, bool (Chip::*becomes)(u32)) {
  const u32 bit = 1u << n;
  if (kept & bit) return true;
  if (unsteady & bit) return false;
  if ((this->*becomes)(n)) return true;
  unsteady |= bit;
  return false;
}

[[gnu::always_inline]] inline bool Chip::KeptSteady(u32 n) {
  return KeptSteady(n, idle_.steady, idle_.unsteady, &Chip::BecomesSteady);
}

[[gnu::always_inline]] inline bool Chip::KeptSteadyAtFetch(u32 n) {
  return KeptSteady(n, idle_.steadyStages, idle_.unsteadyStages, &Chip::StagesBecomeSteady);
}

// BusyStages for a slot steady at its fetch: the fetches and the interpolation with its
// modulation offset, the amplitude LFO as kept for its position (reading no noise), and the kept
// envelope output, `modulated` the plan's bit for the slot. Slots 26-29 end the stages that fall
// in this sample; the rest take all four.
[[gnu::always_inline]] inline void Chip::SteadyStages(u32 n, s16* out, bool modulated) {
  Slot& s = slots[n];
  IdlePlan::Steady& k = idle_.steadySlots[n];
  const Slot& next = slots[(n + 1) & 31];
  const u32 previousPhase = s.previousPhase;
  const u32 position = s.position;
  auto fetch = [&](u32 offset) __attribute__((always_inline)) {
    const u32 signedOffset = u32(s32((offset & k.addressMask) << 15) >> 15);
    return Be16(ram, (k.start + 2 * signedOffset) & 0x7FFFE);
  };
  s32 modOffset = 0;
  u32 fetched0, fetched1;  // the two samples as fetched
  // The interpolation's weight in its low six bits, the first fetch's carry above: the phase's
  // low bit changes neither the carry nor, with the even offset part, anything but the weight.
  u32 within = (previousPhase >> 8) & 0x3F;
  if (modulated) {
    // The plan takes a slot as modulated for a level of 5 or more.
    modOffset = LevelledModulationOffset(s);
    const u32 step = u32(modOffset) >> 5;
    within += (u32(modOffset) * 2) & 0x3E;
    fetched0 = fetch((position & 0xFFFF) + step + (within >> 6));
    fetched1 = fetch(((position + 1) & 0xFFFF) + step + Carry(next.previousPhase, next.reverse, modOffset));
  } else {
    // Without frequency modulation the offset is 0, and so is either fetch's carry: the second
    // sample follows the first unless the first ends the mask or sound RAM.
    const u32 first = position & 0xFFFF & k.addressMask;
    const u32 at = (k.start + 2 * first) & 0x7FFFE;
    if (first != (k.addressMask & 0xFFFF) && at != 0x7FFFE) [[likely]] {
      const u32 pair = Be16Pair(ram, at);
      fetched0 = pair >> 16;
      fetched1 = pair & 0xFFFF;
    } else {
      fetched0 = Be16(ram, at);
      fetched1 = fetch((position + 1) & 0xFFFF);
    }
  }
  const s16 sample0 = s16(fetched0 ^ k.signMask), sample1 = s16(fetched1 ^ k.signMask);
  s.modOffset = modOffset;
  s.sample0 = sample0;
  s.sample1 = sample1;
  if (n == 29) return;
  const s16 output = Interpolated(sample0, sample1, s32(within & 0x3F));
  // The amplitude LFO and what it makes of the attenuation, worked out again only when the LFO
  // moves.
  const u32 q = s.lfoPosition;
  if (k.amAt != q) [[unlikely]] {
    const u32 amOutput = AmplitudeLfoAt(s, 0);
    const u32 ta = std::min<u32>(amOutput + k.envelopeTotal, 1023);
    k.amAt = q;
    k.amOutput = amOutput;
    k.attenuation = ta;
    const GainAndShift a = AttenuationOf(ta, k.direct);
    k.attenuationGain = a.gain;
    k.attenuationShift = a.shift;
  }
  const u32 ta = k.attenuation;
  if (n == 27 || n == 28) {
    if (n == 27) s.totalAttenuation = ta;
    s.output = output;
  } else {
    const s16 attenuated = s16((s32(output) * s32(k.attenuationGain)) >> k.attenuationShift);
    s.totalAttenuation = ta;
    s.output = attenuated;
    if (n != 26) out[n] = attenuated;
  }
  s.amOutput = u8(k.amOutput);
}

// BusyStages for slots 26-29, whose stages cross the sample's end.
[[gnu::always_inline]] inline void Chip::LateStages(u32 n, const NoiseSteps& steps, s16* out) {
  if (KeptSteadyAtFetch(n)) SteadyStages(n, out, (idle_.modulated >> n) & 1);
  else BusyStages(n, steps, out);
}

// A playing slot's level and attenuation stages after its envelope stage left `output` and
// `amOutput` in it: those of a slot the envelope stage stopped as they are.
[[gnu::always_inline]] inline void Chip::LevelStages(u32 n, s16 output, u32 amOutput, s16* out) {
  Slot& s = slots[n];
  if (!s.active) [[unlikely]] {
    Level(s);
    Attenuate(s);
    out[n] = s.output;
    return;
  }
  const u32 ta = std::min<u32>(amOutput + s.envOutput + 4u * s.totalLevel, 1023);
  s.totalAttenuation = ta;
  const s16 attenuated = s.direct ? output : Attenuated(output, ta);
  s.output = attenuated;
  out[n] = attenuated;
}

namespace {

// Whether the effects processor has no write in flight to sound RAM outside the `span` words of the
// ring from `base`.
[[gnu::always_inline]] inline bool NoWriteOutside(const Dsp& d, u32 base, u32 span) {
  return !d.writePending || d.memAddress >= 0x40000 || ((d.memAddress - base) & 0x7FFFF) < span;
}

}  // namespace

[[gnu::always_inline]] inline bool Chip::SlotBySlotFits() {
  // Most samples: the windows were measured for this ring and span and meet no write, and no write
  // is in flight outside the span (one inside is among those they were measured against).
  const IdlePlan& p = idle_;
  const u32 span = (effects_.TableWrites() ? 0xFFFF : dsp.ringMask & 0xFFFF) + 1;  // words
  const u32 base = dsp.ringBase & 0x7FFFF;
  if (p.valid && p.windowsKnown && p.windowsMeeting == 0 && NoWriteOutside(dsp, base, span) && p.windowsBase == base &&
      p.windowsSpan == span)
    return true;
  return SlotBySlotFitsMeasured();
}

bool Chip::SlotBySlotFitsMeasured() {
  if (!idle_.valid) PlanIdle();
  IdlePlan& p = idle_;
  const u32 busy = ~quiet_;
  const u32 base = dsp.ringBase & 0x7FFFF;
  const u32 span = (effects_.TableWrites() ? 0xFFFF : dsp.ringMask & 0xFFFF) + 1;  // words
  const u32 pending = dsp.writePending && dsp.memAddress < 0x40000 ? 2 * dsp.memAddress : 0xFFFFFFFF;
  if (!p.windowsKnown || p.windowsBase != base || p.windowsSpan != span) {
    p.windowsMeeting = WindowsMeeting(busy, base, span, 0xFFFFFFFF);
    p.windowsKnown = true;
    p.windowsBase = base;
    p.windowsSpan = span;
  }
  // A write in flight inside the span is one of the writes the windows were measured against.
  const u32 meeting = NoWriteOutside(dsp, base, span) ? p.windowsMeeting : WindowsMeeting(busy, base, span, pending);
  if (meeting == 0) return true;
  return p.modulated == 0 && ForetoldFetchesClear(meeting, base, span, pending);
}

// The part of a sample the slots leave to the effects processor once they are done: slot-time i
// sends slot i - 6's output (`out`) to the input mix and the mix, the output is finished at
// slot-time 5, and the effects steps keep their places around them.
[[gnu::always_inline]] inline void Chip::SendsAndOutput(const s16* out) {
  Dsp& d = dsp;
  const IdlePlan& p = idle_;
  // A slot's input mix value, worked out where it is read: a slot without a level is not.
  auto send = [&](u32 o) __attribute__((always_inline)) { return SendOf(out[o], p.sendWeights[o]); };
  auto sendOf = [&](u32 o) __attribute__((always_inline)) {
    const u32 k = p.select[o];
    s32& r = d.inputMix[k | d.bank];
    const u16 bit = u16(1u << k);
    if (p.sends[o]) {
      r = (d.clearMask & bit) ? send(o) : s32(u32(r) + u32(send(o)));
      d.clearMask &= u16(~bit);
    } else if (d.clearMask & bit) {
      r = 0;
      d.clearMask &= u16(~bit);
    }
  };
  // Sends without a level choosing the registers `chosen`: each clears its register the first time
  // in a pass.
  auto clear = [&](u16 chosen) __attribute__((always_inline)) {
    for (u32 m = chosen & d.clearMask; m; m &= m - 1) d.inputMix[u32(std::countr_zero(m)) | d.bank] = 0;
    d.clearMask &= u16(~chosen);
  };
  // Mixing only adds, so only which side of the output a slot's direct mix falls on matters:
  // slots 26-31 go into this sample's, the rest into the next one's. A mix of an effect output
  // (slots 0-15) or the external input (16 and 17) falls after the output; the value it reads at
  // its place is kept and mixed at the end.
  // Quiet slots' outputs, and so their mix, hold while the plan does.
  const MixTotals direct = out == p.out ? p.quietDirect : MixOf(out, p.directMix);
  mixLeft = s32(u32(mixLeft) + direct.lateLeft);
  mixRight = s32(u32(mixRight) + direct.lateRight);
  alignas(16) s16 effectIn[32] = {};
  auto mixEffects = [&](u32 o) __attribute__((always_inline)) {
    if (o < 16) effectIn[o] = d.effectOut[o];
    else if (o < 18) effectIn[o] = d.externalIn[o - 16];
  };

  if (d.programLength == 0 && !d.writePending) {
    // The effects processor only counts. The pass ends (bank switch, clear mask) at the
    // slot-time whose four steps cross step 127: before that slot-time's input mix when it is the
    // first of them, else after it.
    const u32 sc0 = d.stepCounter;
    const u32 passEnd = ((127 - sc0) & 127) / 4;
    const bool endFirst = ((sc0 + 4 * passEnd) & 127) == 127;
    auto endPass = [&] {
      EndDspPass(d, d);
      zeroRan_ = false;
    };
    if (!p.anySend) {
      // Without a level, a send only clears its register, the first time in a pass: what counts
      // is which registers the slot-times on either side of the pass's end choose.
      const u32 cut = endFirst ? passEnd : passEnd + 1;
      clear(p.selectsBefore[cut]);
      endPass();
      clear(p.selectsFrom[cut]);
    } else {
      for (u32 i = 0; i < 32; ++i) {
        if (i == passEnd && endFirst) endPass();
        sendOf((i - 6) & 31);
        if (i == passEnd && !endFirst) endPass();
      }
    }
    // Slots 16 and 17 mix the external input the output just took.
    Finish();
    for (u32 m = p.mixesEffects; m; m &= m - 1) mixEffects(u32(std::countr_zero(m)));
  } else if ((d.stepCounter & 3) == 0) {
    // A running program reads the input mix bank the sends do not write, and its pass ends with
    // the last step of a slot-time: the sends before the pass's end can go first, those after it
    // (to the bank the program stops reading there) last, and the steps run in stretches. Within
    // a pass the sends commute (the first to a register overwrites it, the others add, and a send
    // without a level only clears a register not yet written), so those without a level are one
    // clear. A stretch ends where the output takes the external input, for a program that reads
    // it; else the output waits for the steps. A mix of an effect output reads it where it stands,
    // the program running on.
    const u32 passEnd = (124 - d.stepCounter) / 4;
    const std::array<u32, 16>& effectTimes = effects_.EffectSlotTimes(d.stepCounter, d.programLength);
    IdlePlan& plan = idle_;
    if (!plan.movedKnown || plan.movedStamp != effects_.EffectSlotTimesStamp() || plan.movedPassEnd != passEnd) {
      // Slot o sends at slot-time o + 6: the slots whose sends come up to the pass's end.
      const u32 early = std::rotr((2u << passEnd) - 1, 6);
      plan.sendGroups[0].Set(p.sendersTo, early);
      plan.sendGroups[1].Set(p.sendersTo, ~early);
      // A register with a first send has a sender in that part of the pass.
      plan.sendsTouch[0] = u16(p.clearsBefore[passEnd + 1] | plan.sendGroups[0].present[0]);
      plan.sendsTouch[1] = u16(p.clearsFrom[passEnd + 1] | plan.sendGroups[1].present[0]);
      // A mix of an effect output needs its own cut only where a step before the next cut that
      // must stay (the output's, the sample's end) writes that effect output; else it reads the
      // same there. A mix of the external input reads nothing the steps write.
      plan.outputCut = effects_.ReadsExternal();
      const u32 barriers = (plan.outputCut ? 1u << 5 : 0) | (1u << 31);
      u32 moved = 0;  // mixes done at the next cut instead
      for (u32 m = p.cuts & ~barriers; m; m &= m - 1) {
        const u32 i = u32(std::countr_zero(m));
        const u32 next = u32(std::countr_zero(barriers & ~((2u << i) - 1)));
        const u32 between = ((2u << next) - 1) & ~((2u << i) - 1);
        const u32 o = (i - 6) & 31;
        if (o >= 16 || (effectTimes[o] & between) == 0) moved |= 1u << i;
      }
      // The others read their effect outputs where they stand, the program running on.
      const u32 watched = p.cuts & ~moved & ~barriers;
      // Where every mix of an effect output is done at the sample's end, the outputs are taken
      // from there at once; the external input holds from the output on.
      bool atEnd = p.mixesEffects != 0;
      for (u32 m = p.cuts & ~(1u << 5); m; m &= m - 1) {
        const u32 i = u32(std::countr_zero(m));
        if (((i - 6) & 31) < 16 && (!((moved >> i) & 1) || (barriers & ~((1u << i) - 1)) != 1u << 31)) atEnd = false;
      }
      plan.mixesAtEnd = atEnd;
      // The stretches between cuts, slot-times `from` to `last`, and the mixes done at the end of
      // each (bit per slot).
      u32 from = 0, count = 0;
      for (u32 m = barriers; m; m &= m - 1) {
        const u32 i = u32(std::countr_zero(m));
        const u32 o = (i - 6) & 31;
        const u32 between = ((2u << i) - 1) & ~((1u << from) - 1);
        IdlePlan::Stretch& t = plan.stretches[count++];
        t.last = u8(i);
        t.steps = u8(4 * (i + 1 - from));
        t.firstSlot = u8((from - 6) & 31);
        t.watchedTimes = (watched & between) >> from;
        t.watched = std::rotr(watched & between, 6);
        t.mixes = atEnd ? 0 : std::rotr(moved & between, 6) | (p.mixesEffects & (1u << o));
        from = i + 1;
      }
      plan.stretchCount = count;
      plan.movedKnown = true;
      plan.movedStamp = effects_.EffectSlotTimesStamp();
      plan.movedPassEnd = passEnd;
    }
    auto sendsOf = [&](bool before) __attribute__((always_inline)) {
      // Each register the sends touch takes the sum of its sends (none for one only cleared), in
      // place of what it held if not yet written.
      const u16 touched = plan.sendsTouch[before ? 0 : 1];
      AddSends(out, p.sendWeights, plan.sendGroups[before ? 0 : 1], &d.inputMix[d.bank], touched, d.clearMask);
      d.clearMask &= u16(~touched);
    };
    sendsOf(true);
    for (u32 n = 0; n < plan.stretchCount; ++n) {
      const IdlePlan::Stretch& t = plan.stretches[n];
      // Past the program's end with no write in flight a stretch only counts, whatever it is cut
      // for, and ends the pass where it reaches its end.
      const u32 sc = d.stepCounter;
      if (sc >= d.programLength && !d.writePending && sc + t.steps <= 128) {
        if (sc + t.steps < 128) {
          d.stepCounter = u8(sc + t.steps);
        } else {
          d.stepCounter = 0;
          EndDspPass(d, d);
          zeroRan_ = false;
        }
        for (u32 k = t.watched; k; k &= k - 1) mixEffects(u32(std::countr_zero(k)));
      } else {
        effects_.Run(d, t.steps, zeroRan_, {t.watchedTimes, t.firstSlot, effectIn});
      }
      if (t.last == 31 && !plan.outputCut) Finish();
      for (u32 k = t.mixes; k; k &= k - 1) mixEffects(u32(std::countr_zero(k)));
      if (t.last == 5) Finish();
    }
    sendsOf(false);
    if (plan.mixesAtEnd) {
      std::memcpy(effectIn, d.effectOut, sizeof d.effectOut);
      std::memcpy(effectIn + 16, d.externalIn, sizeof d.externalIn);
    }
  } else {
    // A running program reads the input mix and the external input and writes the effect
    // outputs the mix reads: its steps keep their places around the sends, the mix and the
    // output, with chunks past the program's end or inside a run of empty steps left out as the
    // slot-times leave them.
    for (u32 i = 0; i < 32; ++i) {
      const u32 o = (i - 6) & 31;
      const u32 sc = d.stepCounter;
      const bool skip = sc < 124 && !d.writePending &&
                        (sc >= d.programLength ||
                         (zeroRan_ && !d.readPending && effects_.RunEnd(sc, d.programLength) >= sc + 4u));
      if (skip) {
        sendOf(o);
        d.stepCounter = u8(sc + 4);
      } else {
        Effects();
        sendOf(o);
        Effects();
        Effects();
        Effects();
      }
      if ((p.mixesEffects >> o) & 1) mixEffects(o);
      if (o == 31) Finish();
    }
  }

  const MixTotals effects = p.effectMix.groups ? EffectMixOf(effectIn, p.effectMix) : MixTotals{};
  mixLeft = s32(u32(mixLeft) + (direct.left - direct.lateLeft) + effects.left);
  mixRight = s32(u32(mixRight) + (direct.right - direct.lateRight) + effects.right);
  stackPointer = (stackPointer + 32) & 63;
  SampleEnd();
}

// Apart from Sample, so that the samples that go slot by slot need little of a frame.
void Chip::SlotTimeSample() {
  if (quiet_ == 0xFFFFFFFF) {
    LeaveLazy();
    for (u32 i = 0; i < 32; ++i) StepAt<true, true, true>(i);
  } else if (quiet_ != 0) {
    LeaveLazy();
    for (u32 i = 0; i < 32; ++i) StepAt<true, false, true>(i);
  } else {
    // Every slot busy: no slot to leave out, only runs of empty effects steps.
    for (u32 i = 0; i < 32; ++i) StepAt<false, false, true>(i);
  }
}

void Chip::Sample() {
  if (quiet_ == 0xFFFFFFFF && (noise >> 17) == 0) {
    QuietSample();
  } else if (quiet_ != 0xFFFFFFFF && (noise >> 17) == 0 && SlotBySlotFits()) {
    if (idle_.modulated) SlotBySlotSample<true>();
    else SlotBySlotSample<false>();
  } else {
    SlotTimeSample();
  }
  // One slot a sample is looked at, so a slot that fell quiet is skipped within 32 samples.
  const u32 n = u32(sampleCounter) & 31;
  if (!((quiet_ >> n) & 1) && Quiet(slots[n])) {
    quiet_ |= 1u << n;
    idle_.valid = false;  // the plan's outputs of quiet slots are taken while they are quiet
  }
}

}  // namespace nemrecomp::sound
