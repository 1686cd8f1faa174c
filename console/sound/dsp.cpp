// The effects processor's reset, program length, the checks applied to a loaded block, and its
// steps decoded once and run by code specialised for their shape.
#include <array>
#include <cstring>
#include <utility>

#include "console/sound/dsp.h"

namespace nemrecomp::sound {

void Dsp::Reset() {
  u8* const keep = ram;
  u8* const keepPages = ramPages;
  std::memset(static_cast<void*>(this), 0, sizeof(Dsp));
  ram = keep;
  ramPages = keepPages;
  stepCounter = 104;
  ringMask = 0x1FFF;
  clearMask = 0xFFFF;
}

void Dsp::UpdateProgramLength(u8 step) {
  step &= 127;
  if (program[step] != 0 && step >= programLength) programLength = u8(step + 1);
  if (program[step] == 0 && step + 1 == programLength) {
    int last = step - 1;
    while (last >= 0 && program[last] == 0) --last;
    programLength = u8(last + 1);
  }
  if (programLength < 128) ++programLength;
}

bool Dsp::Valid() const {
  return ringBaseReg < 128 && ringLengthReg < 4 && stepCounter < 128 && programLength <= 128 &&
         ringBase == u32(ringBaseReg) * 4096 && ringMask == (0x2000u << ringLengthReg) - 1 &&
         (bank == 0 || bank == 16) && memAddress < 0x80000 && addressReg < 0x1000 &&
         accumulator < 0x4000000;
}

void Dsp::Clamp() {
  ringBaseReg &= 127;
  ringLengthReg &= 3;
  stepCounter &= 127;
  if (programLength > 128) programLength = 128;
  ringBase = u32(ringBaseReg) * 4096;
  ringMask = (0x2000u << ringLengthReg) - 1;
  bank &= 16;
  memAddress &= 0x7FFFF;
  addressReg &= 0xFFF;
  accumulator &= 0x3FFFFFF;
}

// ---- Running decoded steps ----------------------------------------------------------------------

namespace {

inline s32 Shl(s32 v, u32 n) { return s32(u32(v) << n); }

// One step of a decoded instruction. The input source, the Y source and the shift mode pick the
// shape of the step at compile time; the rest are flags tested on the way.
template <u32 kInput, u32 kY, u32 kShift>
void RunStep(Dsp& d, const DspDecoded& s) {
  using D = DspDecoded;
  const u32 flags = s.flags;
  if constexpr (kInput == 0) d.inputLatch = d.memory[s.input];
  else if constexpr (kInput == 1) d.inputLatch = Shl(d.inputMix[(s.input | d.bank) ^ 16], 4);
  else if constexpr (kInput == 2) d.inputLatch = s32(d.externalIn[s.input]) << 8;

  const u32 ringOffset = d.ringOffset;
  const s32 t = d.temp[(s.tempRead + ringOffset) & 127];
  const s32 x = (flags & D::kXInput) ? d.inputLatch : t;
  u32 y;
  if constexpr (kY == 0) y = d.fraction;
  else if constexpr (kY == 1) y = d.coefficients[s.coefficient];
  else if constexpr (kY == 2) y = d.yLatch >> 11;
  else y = (d.yLatch & 0xFFFF) >> 4;
  if (flags & D::kYLatch) d.yLatch = u32(d.inputLatch) & 0xFFFFFF;

  s32 sv = Shl(s32(d.accumulator), 6) >> 6;
  if constexpr (kShift == 1 || kShift == 2) sv = Shl(sv, 1);
  if constexpr (kShift < 2) sv = sv < -0x800000 ? -0x800000 : (sv > 0x7FFFFF ? 0x7FFFFF : sv);
  else sv = Shl(sv, 8) >> 8;

  if (flags & D::kFraction) d.fraction = kShift == 3 ? u16(sv & 0xFFF) : u16((u32(sv) >> 11) & 0x1FFF);

  u32 b = (flags & D::kBAccumulator) ? d.accumulator : u32(t);
  b = ((b ^ s.bNegate) - s.bNegate) & s.bKeep;
  const s64 y13 = s32(y << 19) >> 19;
  d.accumulator = (u32((s64(x) * y13) >> 12) + b) & 0x3FFFFFF;

  if (flags & D::kEffectOut) d.effectOut[s.effect] = s16(u16(u32(sv) >> 8));
  if (flags & D::kTempWrite) d.temp[(s.tempWrite + ringOffset) & 127] = sv;
  if (flags & D::kMemoryWrite) d.memory[s.memory] = Shl(d.readLatch, 8) >> 8;

  d.FinishAccess();

  u32 a = (u32(d.addresses[s.address]) + s.increment) & 0xFFFF;
  if (flags & D::kAddAddressReg) a += u32(s32(u32(d.addressReg) << 20) >> 20);
  if (!(flags & D::kTable)) a = (a + ringOffset) & d.ringMask;
  d.memAddress = ((a & 0xFFFF) + d.ringBase) & 0x7FFFF;

  const bool raw = flags & D::kRaw;
  if (flags & D::kRead) {
    d.readPending = 1;
    d.readRaw = raw;
  }
  if (flags & D::kWrite) {
    d.writePending = 1;
    d.writeData = raw ? u16(u32(sv) >> 8) : DspEncode(sv);
  }
  if (flags & D::kAddressLoad)
    d.addressReg = u16((kShift == 3 ? u32(sv) >> 12 : u32(d.inputLatch) >> 16) & 0xFFF);
}

// The all-zero instruction, which fills the unused end of most programs: X and B are the
// temporary value, Y the fraction register, the input latch takes memory register 0, and the
// address is address memory 0 on the ring. Nothing is written.
void RunZero(Dsp& d, const DspDecoded&) {
  d.inputLatch = d.memory[0];
  const u32 ringOffset = d.ringOffset;
  const s32 t = d.temp[ringOffset & 127];
  const s64 y13 = s32(u32(d.fraction) << 19) >> 19;
  d.accumulator = (u32((s64(t) * y13) >> 12) + u32(t)) & 0x3FFFFFF;
  d.FinishAccess();
  d.memAddress = (((d.addresses[0] + ringOffset) & d.ringMask & 0xFFFF) + d.ringBase) & 0x7FFFF;
}

using RunFn = void (*)(Dsp&, const DspDecoded&);

template <u32... k>
constexpr std::array<RunFn, sizeof...(k)> MakeRunners(std::integer_sequence<u32, k...>) {
  return {&RunStep<(k >> 4) & 3, (k >> 2) & 3, k & 3>...};
}

// Indexed by input kind << 4 | Y select << 2 | shift mode.
constexpr std::array<RunFn, 64> kRunners = MakeRunners(std::make_integer_sequence<u32, 64>{});

}  // namespace

DspDecoded DspDecoded::Decode(u64 op) {
  DspDecoded s{};
  s.op = op;
  const u32 inSel = u32(op >> 38) & 63;
  const u32 inputKind = inSel < 32 ? 0 : (inSel < 48 ? 1 : (inSel < 50 ? 2 : 3));
  s.input = u8(inSel < 32 ? inSel : (inSel < 48 ? inSel & 15 : inSel & 1));
  const u32 ySelect = u32(op >> 45) & 3;
  const u32 shiftMode = u32(op >> 20) & 3;
  s.run = op == 0 ? &RunZero : kRunners[(inputKind << 4) | (ySelect << 2) | shiftMode];
  auto bit = [op](u32 n) { return ((op >> n) & 1) != 0; };
  s.flags = (bit(19) ? kYLatch : 0) | (bit(22) ? kFraction : 0) | (bit(23) ? kAddressLoad : 0) |
            (bit(28) ? kEffectOut : 0) | (bit(29) ? kRead : 0) | (bit(30) ? kWrite : 0) |
            (bit(31) ? kTable : 0) | (bit(37) ? kMemoryWrite : 0) | (bit(55) ? kTempWrite : 0) |
            (bit(8) ? kRaw : 0) | (bit(1) ? kAddAddressReg : 0) | (bit(47) ? kXInput : 0) |
            (bit(16) ? kBAccumulator : 0);
  s.bNegate = bit(18) ? 0xFFFFFFFFu : 0;
  s.bKeep = bit(17) ? 0 : 0xFFFFFFFFu;
  s.tempRead = u8((op >> 56) & 127);
  s.tempWrite = u8((op >> 48) & 127);
  s.coefficient = u8((op >> 9) & 63);
  s.address = u8((op >> 2) & 31);
  s.increment = u8(op & 1);
  s.effect = u8((op >> 24) & 15);
  s.memory = u8((op >> 32) & 31);
  return s;
}

}  // namespace nemrecomp::sound
