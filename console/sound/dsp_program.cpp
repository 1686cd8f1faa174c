// Compiling the effects program and running its steps, one at a time on the block or many in a
// row with the processor's registers held in locals.
#include "console/sound/dsp_program.h"

#include <algorithm>
#include <array>
#include <atomic>
#include <bit>
#include <type_traits>
#include <utility>

namespace nemrecomp::sound {

namespace {

using D = DspDecoded;

inline s32 Shl(s32 v, u32 n) { return s32(u32(v) << n); }

// A field one form of a struct does without.
struct Unused {};

// The registers a step reads and writes besides the block's arrays: the block itself when one
// step runs; while many do, those every step touches are held in locals and the rest stay in the
// block. Sound RAM is written a byte at a time, and such a store could alias anything not in a
// local, so what the steps only read is held in locals too. kPlainForm, the form of stretches
// without whole steps: the ring's offset held in 32 bits, which every use masks to 16 or fewer, so
// no use pays for widening it, and the read latch held only as a memory register takes it
// (sign-extended), as the memory register writes of plain steps want it, its 24 bits going back
// to the block when the stretch is done (that form runs only from a latch within 24 bits; the
// form of stretches with whole steps keeps both as they were, which its code was measured with).
template <bool kPlainForm>
struct Registers {
  s32 inputLatch;
  // While a stretch of a program without whole steps holds it, a plain step leaves what lies
  // above the 26 bits: no step's result depends on them, and the mask stays off the chain from
  // one step's sum to the next.
  u32 accumulator;
  // No plain step loads it, so where kPlainForm it stays in the block, sparing a register.
  std::conditional_t<kPlainForm, const u16&, u16> fraction;
  std::conditional_t<kPlainForm, u32, u16> ringOffset;
  u8 bank;
  // The access in flight: in the other form as the block holds it (its code kept as it was
  // measured); where kPlainForm as bits of one word, which a step tests at once, that form
  // running only from a block whose fields are each 0 or 1 and whose raw flag goes with a read
  // (as every step leaves them). The read takes the low byte's sign bit, so that one test of that
  // byte tells a read, a write alone and nothing apart.
  u8 readPending;
  u8 writePending;
  u8 readRaw;
  static constexpr u8 kReadBit = 0x80, kRawBit = 2, kWriteBit = 1;
  [[no_unique_address]] std::conditional_t<kPlainForm, u32, Unused> flight;
  u16 writeData;
  s32 readLatch;  // where kPlainForm, sign-extended from its 24 bits
  u32 memAddress;
  const s32* readMix;  // the input mix bank the program reads, the one the slots do not write
  u32& yLatch;
  u16& addressReg;

  // Where kPlainForm, every address the steps make lies inside sound RAM (see Stretches), so
  // neither the addresses nor the accesses need bounds.
  static constexpr bool kInRam = kPlainForm;

  explicit Registers(Dsp& d) : fraction(d.fraction), yLatch(d.yLatch), addressReg(d.addressReg) { Load(d); }
  void Load(const Dsp& d) {
    inputLatch = d.inputLatch;
    accumulator = d.accumulator;
    if constexpr (!kPlainForm) fraction = d.fraction;
    ringOffset = d.ringOffset;
    bank = d.bank;
    if constexpr (kPlainForm) {
      flight = d.readPending * kReadBit | d.readRaw * kRawBit | d.writePending * kWriteBit;
    } else {
      readPending = d.readPending;
      writePending = d.writePending;
      readRaw = d.readRaw;
    }
    writeData = d.writeData;
    readLatch = kPlainForm ? Shl(d.readLatch, 8) >> 8 : d.readLatch;
    memAddress = d.memAddress;
    ReadBank(d);
  }
  void ReadBank(const Dsp& d) { readMix = d.inputMix + (bank ^ 16); }
  void Store(Dsp& d) const {
    d.inputLatch = inputLatch;
    d.accumulator = accumulator & 0x3FFFFFF;
    if constexpr (!kPlainForm) d.fraction = fraction;
    d.ringOffset = u16(ringOffset);
    d.bank = bank;
    d.readPending = ReadPending();
    d.writePending = WritePending();
    d.readRaw = RawRead();
    d.writeData = writeData;
    d.readLatch = kPlainForm ? readLatch & 0xFFFFFF : readLatch;
    d.memAddress = memAddress;
  }
  u8 ReadPending() const {
    if constexpr (kPlainForm) return (flight & kReadBit) != 0;
    else return readPending;
  }
  u8 RawRead() const {
    if constexpr (kPlainForm) return (flight & kRawBit) != 0;
    else return readRaw;
  }
  u8 WritePending() const {
    if constexpr (kPlainForm) return (flight & kWriteBit) != 0;
    else return writePending;
  }
  bool Idle() const {
    if constexpr (kPlainForm) return u8(flight) == 0;
    else return !readPending && !writePending;
  }
  // A read landed: its 24-bit value, sign-extended.
  void LandRead(s32 value) {
    readLatch = kPlainForm ? value : value & 0xFFFFFF;
  }
  // The read latch as a memory register takes it.
  s32 MemoryValue() const {
    return kPlainForm ? readLatch : Shl(readLatch, 8) >> 8;
  }
};

// What a stretch of steps only reads of the block.
struct Fixed {
  u8* ram;
  u8* ramPages;
  u32 ringMask;
  u32 ringBase;
  u32 ringWords;  // the ring mask within the 64K words an address reaches
};

// The word address of a step's access aimed at `a` (its address word plus increment, plus any
// offset): on the ring, or off it for a table address.
[[gnu::always_inline]] inline u32 RingAddress(const Fixed& c, const DspProgram::Entry& e, u32 a, u32 ringOffset) {
  a = (a + (ringOffset & ~e.tableMask)) & (c.ringMask | e.tableMask);
  return ((a & 0xFFFF) + c.ringBase) & 0x7FFFF;
}

// Where a step aims its memory access: its address memory word plus `offset` (the address
// register's, where the step adds it).
[[gnu::always_inline]] inline u32 AimedAddress(const Dsp& d, const Fixed& c, const DspProgram::Entry& e,
                                               u32 ringOffset, u32 offset) {
  return RingAddress(c, e, ((u32(d.addresses[e.address]) + e.increment) & 0xFFFF) + offset, ringOffset);
}

// A plain step adds no address register, so its place in a pass decides its address; in a stretch
// its address word and increment are summed already.
[[gnu::always_inline]] inline u32 PlainAddress(const Fixed& c, const DspProgram::Entry& e, u32 ringOffset) {
  return RingAddress(c, e, e.aim, ringOffset);
}

// B as the flags choose it: the accumulator or the temporary value, negated or zero.
[[gnu::always_inline]] inline u32 FlaggedB(const DspProgram::Entry& e, u32 accumulator, s32 t) {
  const u32 b = (e.flags & D::kBAccumulator) ? accumulator : u32(t);
  return ((b ^ e.bNegate) - e.bNegate) & e.bKeep;
}

// The shifter's output for shift mode kShift: the accumulator's 26 bits, doubled in modes 1 and 2,
// saturated to 24 bits in modes 0 and 1 and wrapped in the others.
template <u32 kShift>
[[gnu::always_inline]] inline s32 Shifted(u32 accumulator) {
  s32 sv = Shl(s32(accumulator), 6) >> 6;
  if constexpr (kShift == 1 || kShift == 2) sv = Shl(sv, 1);
  if constexpr (kShift < 2) {
    sv = std::clamp(sv, -0x800000, 0x7FFFFF);
  } else {
    sv = Shl(sv, 8) >> 8;
  }
  return sv;
}

// Shifted's output held in 64 bits, as the multiply takes it, so that a value the next step
// multiplies needs no sign extension on the chain from one step's sum to the next: the mode's
// shift and wrap (or the 26 bits' sign) as one shift pair.
template <u32 kShift>
[[gnu::always_inline]] inline s64 WideShifted(u32 accumulator) {
  constexpr u32 kUp = kShift == 2 ? 41 : (kShift == 3 ? 40 : 38);
  constexpr u32 kDown = kShift == 1 ? 37 : (kShift < 2 ? 38 : 40);
  const s64 sv = s64(u64(accumulator) << kUp) >> kDown;
  if constexpr (kShift < 2) {
    const s64 below = sv > 0x7FFFFF ? 0x7FFFFF : sv;
    return sv < -0x800000 ? -0x800000 : below;
  }
  return sv;
}

// The input latch as an input source leaves it: a memory register, an input mix register, the
// external input or unchanged.
template <u32 kInput, class R>
[[gnu::always_inline]] inline void LoadInput(R& r, const Dsp& d, const DspProgram::Entry& e) {
  if constexpr (kInput == 0) r.inputLatch = d.memory[e.input];
  else if constexpr (kInput == 1) r.inputLatch = Shl(d.inputMix[(e.input | r.bank) ^ 16], 4);
  else if constexpr (kInput == 2) r.inputLatch = s32(d.externalIn[e.input]) << 8;
}

// The multiply-add of a sign-extended Y.
[[gnu::always_inline]] inline u32 MultiplyAddSigned(s32 x, s32 y13, u32 b) {
  return (u32((s64(x) * y13) >> 12) + b) & 0x3FFFFFF;
}

[[gnu::always_inline]] inline u32 MultiplyAdd(s32 x, u32 y, u32 b) { return MultiplyAddSigned(x, s32(y << 19) >> 19, b); }

// One running step of shape kInput (memory register, input mix, external input, none), kY (the
// Y select, or 4: the entry's, looked at as it runs) and kShift (the shift mode). The flags that
// only choose a value are folded into masks and selects; those that store are tested. A plain
// step (kPlain) loads neither the Y latch, the fraction nor the address register, adds no
// address register and writes no memory register: most steps of a delay or a filter, which need
// none of that work. kAccumulatorB: B is the accumulator as it is, the running sum of a filter or
// a mix.
template <u32 kInput, u32 kY, u32 kShift, bool kPlain, bool kAccumulatorB, class R>
[[gnu::always_inline]] inline void Exec(R& r, Dsp& d, const Fixed& c, const DspProgram::Entry& e) {
  const u32 flags = e.flags;
  LoadInput<kInput>(r, d, e);

  const u32 ringOffset = r.ringOffset;
  const s32 t = d.temp[(e.tempRead + ringOffset) & 127];
  const s32 x = (flags & D::kXInput) ? r.inputLatch : t;
  u32 y;
  if constexpr (kY == 0) y = r.fraction;
  else if constexpr (kY == 1) y = d.coefficients[e.coefficient];
  else if constexpr (kY == 2) y = r.yLatch >> 11;
  else if constexpr (kY == 3) y = (r.yLatch & 0xFFFF) >> 4;
  else y = e.ySelect == 1 ? d.coefficients[e.coefficient]
                          : (e.ySelect == 0 ? r.fraction : (e.ySelect == 2 ? r.yLatch >> 11 : (r.yLatch & 0xFFFF) >> 4));
  if constexpr (!kPlain) {
    if (flags & D::kYLatch) r.yLatch = u32(r.inputLatch) & 0xFFFFFF;
  }

  const u32 accumulator = r.accumulator;
  const s32 sv = Shifted<kShift>(accumulator);

  if constexpr (!kPlain) {
    if (flags & D::kFraction) r.fraction = kShift == 3 ? u16(sv & 0xFFF) : u16((u32(sv) >> 11) & 0x1FFF);
  }

  r.accumulator = MultiplyAdd(x, y, kAccumulatorB ? accumulator : FlaggedB(e, accumulator, t));

  if (flags & D::kEffectOut) d.effectOut[e.effect] = s16(u16(u32(sv) >> 8));
  if (flags & D::kTempWrite) d.temp[(e.tempWrite + ringOffset) & 127] = sv;
  if constexpr (!kPlain) {
    if (flags & D::kMemoryWrite) d.memory[e.memory] = Shl(r.readLatch, 8) >> 8;
  }

  FinishDspAccess(r, c.ram, c.ramPages);

  u32 offset = 0;
  if constexpr (!kPlain) {
    if (flags & D::kAddAddressReg) offset = u32(s32(u32(r.addressReg) << 20) >> 20);
  }
  r.memAddress = AimedAddress(d, c, e, ringOffset, offset);

  if (flags & (D::kRead | D::kWrite)) {
    const bool raw = flags & D::kRaw;
    if (flags & D::kRead) {
      r.readPending = 1;
      r.readRaw = raw;
    }
    if (flags & D::kWrite) {
      r.writePending = 1;
      r.writeData = raw ? u16(u32(sv) >> 8) : DspEncode(sv);
    }
  }
  if constexpr (!kPlain) {
    if (flags & D::kAddressLoad) r.addressReg = u16((kShift == 3 ? u32(sv) >> 12 : u32(r.inputLatch) >> 16) & 0xFFF);
  }
}

// A step run in a stretch that loads neither the Y latch, the fraction nor the address register
// and adds no address register (a plain one, or one that also writes a memory register) comes in
// two halves, each with its shape fixed at compile time: the front, up to the multiply-add, by
// input source, Y source, shift mode, X source and B source; the back, the stores and the memory
// access, by what it stores and which access it starts.
//
// Front shapes, from 0: input kind, Y from a coefficient or not, shift mode, X the input latch or
// not, B the accumulator as it is, zero, or as the flags say.
// The others, which load the Y latch, the fraction or the address register or add the address
// register, run whole on the stretch's registers, shaped by input kind and shift mode only: they
// are rare in real programs, and the Y select and B source tested as they run keep the handlers
// few.
//
// A front whose X is the temporary value the step before it in the stretch wrote takes it from
// that step's shifter output in a register: the store and the load it would wait for sit on the
// chain from one step's sum to the next. Those fronts follow the others, by input kind, Y from a
// coefficient, shift mode and B source.
constexpr u32 kWholeFronts = 4 * 4;
constexpr u32 kPlainFronts = 4 * 2 * 4 * 2 * 3;
constexpr u32 kLastFronts = 4 * 2 * 4 * 3;
constexpr u16 kEmptyFront = kWholeFronts + kPlainFronts + kLastFronts;

// A plain front's shape number (X the temporary) as the front that takes it from the step before.
constexpr u16 TempFromLastFront(u16 front) {
  const u32 shape = front - kWholeFronts;
  return u16(kWholeFronts + kPlainFronts + shape / 6 * 3 + shape % 3);
}

// The shifter output a stretch hands from a front to its back and the next front: held in 64 bits
// where the stretch masks no sum (see WideShifted).
template <bool kMasked>
using StretchShifted = std::conditional_t<kMasked, s32, s64>;

template <u32 kInput, bool kYCoefficient, u32 kShift, bool kXInput, u32 kB, bool kTempFromLast, bool kMasked, class R>
[[gnu::always_inline]] inline StretchShifted<kMasked> PlainFront(R& r, const Dsp& d, const DspProgram::Entry& e,
                                                                 StretchShifted<kMasked> last) {
  using V = StretchShifted<kMasked>;
  if constexpr (kInput == 1) r.inputLatch = Shl(r.readMix[e.input], 4);
  else LoadInput<kInput>(r, d, e);
  const V t = kTempFromLast ? last : V(d.temp[(e.tempRead + r.ringOffset) & 127]);
  const V x = kXInput ? V(r.inputLatch) : t;
  s32 y;
  if constexpr (kYCoefficient) {
    y = e.y;
  } else {
    const u32 yl = r.yLatch;
    y = s32(u32(e.ySelect == 0 ? r.fraction : (e.ySelect == 2 ? yl >> 11 : (yl & 0xFFFF) >> 4)) << 19) >> 19;
  }
  const u32 accumulator = r.accumulator;
  V sv;
  if constexpr (kMasked) sv = Shifted<kShift>(accumulator);
  else sv = WideShifted<kShift>(accumulator);
  u32 b;
  if constexpr (kB == 0) {
    b = accumulator;
  } else if constexpr (kB == 1) {
    b = 0;
  } else {
    b = FlaggedB(e, accumulator, s32(t));
  }
  r.accumulator = kMasked ? MultiplyAddSigned(s32(x), y, b) : u32((s64(x) * y) >> 12) + b;
  return sv;
}

// The access an earlier step started, as a plain step's back finishes it in a stretch, where the
// page flags are never null (see Stretches) and a float read is the common case.
template <class R>
[[gnu::always_inline]] inline void FinishStretchAccess(R& r, const Fixed& c) {
  if constexpr (R::kInRam) {
    const u8 flight = u8(r.flight);
    if (s8(flight) < 0) [[likely]] {
      u32 high = LoadDspWordHigh(c.ram + 2 * size_t(r.memAddress));  // the word, in the top half
      // Seen through, the swap makes the compiler take the shape's index from the low byte, at
      // the cost of a mask more than the shift down.
      asm("" : "+r"(high));
      if (r.flight & R::kRawBit) [[unlikely]] r.readLatch = s32(high) >> 8;
      else r.readLatch = DspDecodeSignedHigh(high);
      r.flight &= R::kWriteBit;
    } else if (flight != 0) {  // a write alone: the raw bit goes only with a read
      StoreDspWriteInRam<true>(r.memAddress, r.writeData, c.ram, c.ramPages);
      r.flight = 0;  // so a back past it knows nothing is left
    }
  } else if (r.readPending) {
    const u32 byteAddress = 2 * r.memAddress;
    u16 v = 0;
    if (byteAddress <= 0x7FFFF) [[likely]] v = LoadDspWord(c.ram + byteAddress);
    if (r.readRaw) [[unlikely]] r.LandRead(s32(u32(v) << 16) >> 8);
    else r.LandRead(DspDecodeSigned(v));
    r.readPending = r.readRaw = 0;
  } else if (r.writePending) {
    FinishDspWrite<true>(r, c.ram, c.ramPages);
  }
}

// Back shapes: table address << 5 | memory register write << 4 | temporary write << 3 | effect
// output << 2 | access (none, read, write, both).
// A step that starts no access, with no write left in flight, aims at an address nothing reads:
// the next step that starts one aims again first, so it leaves its address to be worked out only
// if it turns out to be the stretch's last (`deferred`; in the form of stretches without whole
// steps, worked out from the step before whatever needs it: see AimAfter). That form also takes
// the ring's mask as it stands in the block, below 64K words (see Stretches).
template <bool kTable, bool kMemory, bool kTemp, bool kEffect, u32 kAccess, bool kWholeForm, class R>
[[gnu::always_inline]] inline void PlainBack(R& r, Dsp& d, const Fixed& c, const DspProgram::Entry& e, s32 sv,
                                             const DspProgram::Entry*& deferred) {
  if constexpr (kEffect) {
    const s16 v = s16(u16(u32(sv) >> 8));
    d.effectOut[e.effect] = v;
    e.written = v;
  }
  if constexpr (kTemp) d.temp[(e.tempWrite + r.ringOffset) & 127] = sv;
  if constexpr (kMemory) d.memory[e.memory] = r.MemoryValue();
  FinishStretchAccess(r, c);
  if constexpr (kAccess == 0) {
    // Past the finish only a write can be left in flight.
    if (r.Idle()) {
      if constexpr (kWholeForm) deferred = &e;
      return;
    }
  }
  if constexpr (kWholeForm) deferred = nullptr;
  const u32 a = kTable ? e.aim : (e.aim + r.ringOffset) & (kWholeForm ? c.ringWords : d.ringMask);
  if constexpr (kWholeForm) r.memAddress = (a + c.ringBase) & 0x7FFFF;
  else r.memAddress = a + d.ringBase;
  if constexpr (kAccess != 0) {
    const u8 raw = e.raw;
    if constexpr (kAccess & 1) {
      if constexpr (kWholeForm) {
        r.readPending = 1;
        r.readRaw = raw;
      } else {
        r.flight |= e.access;
      }
    }
    if constexpr (kAccess & 2) {
      if constexpr (kWholeForm) r.writePending = 1;
      else r.flight |= R::kWriteBit;
      if (raw) [[unlikely]] r.writeData = u16(u32(sv) >> 8);
      else r.writeData = DspEncode(sv);
    }
  }
}

// The all-zero instruction: X and B are the temporary value, Y the fraction register, the input
// latch takes memory register 0 and the address is address memory 0 on the ring; nothing is
// written.
template <class R>
[[gnu::always_inline]] inline void ExecZero(R& r, Dsp& d, const Fixed& c) {
  r.inputLatch = d.memory[0];
  const u32 ringOffset = r.ringOffset;
  const s32 t = d.temp[ringOffset & 127];
  r.accumulator = MultiplyAdd(t, r.fraction, u32(t));
  if constexpr (std::is_same_v<R, Dsp>) FinishDspAccess(r, c.ram, c.ramPages);
  else FinishStretchAccess(r, c);
  r.memAddress = (((d.addresses[0] + ringOffset) & c.ringMask & 0xFFFF) + c.ringBase) & 0x7FFFF;
}

// The address a step left to be worked out, before anything that reads it.
template <class R>
[[gnu::always_inline]] inline void FlushDeferred(R& r, const Fixed& c, const DspProgram::Entry*& deferred) {
  if (deferred) {
    r.memAddress = PlainAddress(c, *deferred, r.ringOffset);
    deferred = nullptr;
  }
}

// After step `e` ran in a stretch, the address it may have left to be worked out: a plain step that
// starts no access aims where it would have, whether it left it or not.
template <class R>
[[gnu::always_inline]] inline void AimAfter(R& r, const Fixed& c, const DspProgram::Entry& e) {
  if (e.front >= kWholeFronts && e.front != kEmptyFront && (e.back & 3) == 0)
    r.memAddress = PlainAddress(c, e, r.ringOffset);
}

// A step run alone, through a pointer: one call straight to its kernel.
template <u32 kKind>
void RunAlone(Dsp& d, const DspProgram::Entry& e) {
  const Fixed c{d.ram, d.ramPages, d.ringMask, d.ringBase, d.ringMask & 0xFFFF};
  if constexpr (kKind == DspProgram::kEmpty) ExecZero(d, d, c);
  else Exec<(kKind >> 4) & 3, (kKind >> 2) & 3, kKind & 3, (kKind & 64) != 0, (kKind & 128) != 0>(d, d, c, e);
}

template <u32... k>
constexpr std::array<void (*)(Dsp&, const DspProgram::Entry&), sizeof...(k) + 1> MakeAlone(
    std::integer_sequence<u32, k...>) {
  return {&RunAlone<k>..., &RunAlone<DspProgram::kEmpty>};
}

// Indexed by kind; the last is the empty step's.
constexpr auto kAlone = MakeAlone(std::make_integer_sequence<u32, DspProgram::kEmpty>{});

DspProgram::Entry CompileEntry(u64 op) {
  const DspDecoded s = DspDecoded::Decode(op);
  DspProgram::Entry e{};
  e.flags = s.flags;
  e.bNegate = s.bNegate;
  e.bKeep = s.bKeep;
  e.tableMask = (s.flags & D::kTable) ? 0xFFFFFFFFu : 0;
  e.increment = u8(s.increment);
  e.raw = (s.flags & D::kRaw) ? 1 : 0;
  e.access = u8(Registers<true>::kReadBit | (e.raw ? Registers<true>::kRawBit : 0));
  const u32 inSel = u32(op >> 38) & 63;
  const u32 inputKind = inSel < 32 ? 0 : (inSel < 48 ? 1 : (inSel < 50 ? 2 : 3));
  const u32 ySelect = u32(op >> 45) & 3;
  const u32 shiftMode = u32(op >> 20) & 3;
  // A step run alone is plain without a memory register write too; in a stretch the back half
  // writes it.
  constexpr u32 kNotSplit = D::kYLatch | D::kFraction | D::kAddressLoad | D::kAddAddressReg;
  const bool plain = (s.flags & (kNotSplit | D::kMemoryWrite)) == 0;
  const bool split = (s.flags & kNotSplit) == 0;
  const bool accumulatorB = (s.flags & D::kBAccumulator) && s.bNegate == 0 && s.bKeep == 0xFFFFFFFFu;
  const u32 shape = (inputKind << 4) | (ySelect << 2) | shiftMode;
  e.kind = op == 0 ? DspProgram::kEmpty : u16((accumulatorB ? 128 : 0) | (plain ? 64 : 0) | shape);
  if (op == 0) {
    e.front = kEmptyFront;
  } else if (!split) {
    e.front = u16(inputKind * 4 + shiftMode);
  } else {
    const u32 b = accumulatorB ? 0 : (s.bKeep == 0 ? 1 : 2);
    const u32 x = (s.flags & D::kXInput) ? 1 : 0;
    const u32 yCoefficient = ySelect == 1 ? 1 : 0;
    e.front = u16(kWholeFronts + (((inputKind * 2 + yCoefficient) * 4 + shiftMode) * 2 + x) * 3 + b);
  }
  e.back = u8(((s.flags & D::kTable) ? 32 : 0) | ((s.flags & D::kMemoryWrite) ? 16 : 0) | ((s.flags & D::kTempWrite) ? 8 : 0) |
              ((s.flags & D::kEffectOut) ? 4 : 0) |
              ((s.flags & D::kRead) ? 1 : 0) | ((s.flags & D::kWrite) ? 2 : 0));
  e.ySelect = u8(ySelect);
  e.input = s.input;
  e.tempRead = s.tempRead;
  e.tempWrite = s.tempWrite;
  e.coefficient = s.coefficient;
  e.address = s.address;
  e.effect = s.effect;
  e.memory = s.memory;
  return e;
}

// The handlers of a stretch, each ending in a jump straight to the next half's: fronts (input
// kind, Y from a coefficient, shift mode, X the input latch, B's source) and backs (memory
// register write, temporary write, effect output, access), in the order of their shape numbers.
#define KESTRUNE_DSP_PLAIN_B(M, i, y, s, x) M(i, y, s, x, 0) M(i, y, s, x, 1) M(i, y, s, x, 2)
#define KESTRUNE_DSP_PLAIN_X(M, i, y, s) KESTRUNE_DSP_PLAIN_B(M, i, y, s, 0) KESTRUNE_DSP_PLAIN_B(M, i, y, s, 1)
#define KESTRUNE_DSP_PLAIN_S(M, i, y) \
  KESTRUNE_DSP_PLAIN_X(M, i, y, 0) KESTRUNE_DSP_PLAIN_X(M, i, y, 1) KESTRUNE_DSP_PLAIN_X(M, i, y, 2) KESTRUNE_DSP_PLAIN_X(M, i, y, 3)
#define KESTRUNE_DSP_PLAIN_Y(M, i) KESTRUNE_DSP_PLAIN_S(M, i, 0) KESTRUNE_DSP_PLAIN_S(M, i, 1)
#define KESTRUNE_DSP_PLAINS(M) \
  KESTRUNE_DSP_PLAIN_Y(M, 0) KESTRUNE_DSP_PLAIN_Y(M, 1) KESTRUNE_DSP_PLAIN_Y(M, 2) KESTRUNE_DSP_PLAIN_Y(M, 3)
#define KESTRUNE_DSP_LAST_S(M, i, y) \
  KESTRUNE_DSP_PLAIN_B(M, i, y, 0, 0) KESTRUNE_DSP_PLAIN_B(M, i, y, 1, 0) KESTRUNE_DSP_PLAIN_B(M, i, y, 2, 0) KESTRUNE_DSP_PLAIN_B(M, i, y, 3, 0)
#define KESTRUNE_DSP_LAST_Y(M, i) KESTRUNE_DSP_LAST_S(M, i, 0) KESTRUNE_DSP_LAST_S(M, i, 1)
#define KESTRUNE_DSP_LASTS(M) \
  KESTRUNE_DSP_LAST_Y(M, 0) KESTRUNE_DSP_LAST_Y(M, 1) KESTRUNE_DSP_LAST_Y(M, 2) KESTRUNE_DSP_LAST_Y(M, 3)

#define KESTRUNE_DSP_BACK_A(M, g, w, t, f) M(g, w, t, f, 0) M(g, w, t, f, 1) M(g, w, t, f, 2) M(g, w, t, f, 3)
#define KESTRUNE_DSP_BACK_F(M, g, w)                                                              \
  KESTRUNE_DSP_BACK_A(M, g, w, 0, 0) KESTRUNE_DSP_BACK_A(M, g, w, 0, 1) KESTRUNE_DSP_BACK_A(M, g, w, 1, 0) \
  KESTRUNE_DSP_BACK_A(M, g, w, 1, 1)
#define KESTRUNE_DSP_BACK_W(M, g) KESTRUNE_DSP_BACK_F(M, g, 0) KESTRUNE_DSP_BACK_F(M, g, 1)
#define KESTRUNE_DSP_BACKS(M) KESTRUNE_DSP_BACK_W(M, 0) KESTRUNE_DSP_BACK_W(M, 1)

#define KESTRUNE_DSP_WHOLE_S(M, i) M(i, 0) M(i, 1) M(i, 2) M(i, 3)
#define KESTRUNE_DSP_WHOLES(M) \
  KESTRUNE_DSP_WHOLE_S(M, 0) KESTRUNE_DSP_WHOLE_S(M, 1) KESTRUNE_DSP_WHOLE_S(M, 2) KESTRUNE_DSP_WHOLE_S(M, 3)

#define KESTRUNE_DSP_WHOLE_LABEL(i, s) &&whole##i##s,
#define KESTRUNE_DSP_PLAIN_LABEL(i, y, s, x, b) &&front##i##y##s##x##b,
#define KESTRUNE_DSP_LAST_LABEL(i, y, s, x, b) &&last##i##y##s##b,
#define KESTRUNE_DSP_BACK_LABEL(g, w, t, f, a) &&back##g##w##t##f##a,

#define KESTRUNE_DSP_NEXT() \
  do {                      \
    ++e;                    \
    goto* e->frontAt;       \
  } while (0)
// A program without whole steps runs the form that leaves them on the block, where they are never
// reached: small handlers there leave the plain steps' code the registers it had.
#define KESTRUNE_DSP_WHOLE(i, s)                 \
  whole##i##s : FlushDeferred(r, c, deferred);     \
  if constexpr (!kWholeOnRegisters) {              \
    if (e != steps + counter) AimAfter(r, c, e[-1]); \
  }                                                \
  if constexpr (kWholeOnRegisters) {               \
    Exec<i, 4, s, false, false>(r, d, c, *e);      \
  } else {                                         \
    r.Store(d);                                    \
    runs_[e - steps](d, *e);                       \
    r.Load(d);                                     \
  }                                                \
  if (e->flags & D::kEffectOut) e->written = d.effectOut[e->effect]; \
  sv = 0; /* no front after this takes it: its register is free here */ \
  KESTRUNE_DSP_NEXT();
#define KESTRUNE_DSP_PLAIN(i, y, s, x, b)                                             \
  front##i##y##s##x##b : sv = PlainFront<i, y != 0, s, x != 0, b, false, kWholeOnRegisters>(r, d, *e, sv); \
  goto* e->backAt;
#define KESTRUNE_DSP_LAST(i, y, s, x, b)                                      \
  last##i##y##s##b : sv = PlainFront<i, y != 0, s, false, b, true, kWholeOnRegisters>(r, d, *e, sv); \
  goto* e->backAt;
#define KESTRUNE_DSP_BACK(g, w, t, f, a)                                                               \
  back##g##w##t##f##a : PlainBack<g != 0, w != 0, t != 0, f != 0, a, kWholeOnRegisters>(r, d, c, *e, s32(sv), deferred); \
  KESTRUNE_DSP_NEXT();

}  // namespace

DspProgram::DspProgram() {
  steps_[128] = CompileEntry(0);
  for (u32 n = 0; n < 128; ++n) {
    ops_[n] = 0;
    steps_[n] = CompileEntry(0);
    runs_[n] = kAlone[kEmpty];
  }
  Measure();
}

void DspProgram::Compile(const Dsp& d) {
  for (u32 n = 0; n < 128; ++n) {
    ops_[n] = d.program[n];
    steps_[n] = CompileEntry(d.program[n]);
    runs_[n] = kAlone[steps_[n].kind];
  }
  threaded_ = 0;
  machineCode_.Forget();
  Measure();
}

void DspProgram::Recompile(const Dsp& d, u32 n) {
  n &= 127;
  if (ops_[n] == d.program[n]) return;
  ops_[n] = d.program[n];
  steps_[n] = CompileEntry(d.program[n]);
  runs_[n] = kAlone[steps_[n].kind];
  threaded_ = 0;
  machineCode_.Forget();
  Measure();
}

bool DspProgram::ReadsExternal() const {
  for (u32 n = 0; n < 128; ++n)
    if (steps_[n].kind != kEmpty && ((steps_[n].kind >> 4) & 3) == 2) return true;
  return false;
}

const std::array<u32, 16>& DspProgram::EffectSlotTimes(u32 first, u32 length) {
  if (!effectTimesKnown_ || effectFirst_ != first || effectLength_ != length) {
    std::array<u32, 16> times{};
    for (u32 t = 0; t < 32; ++t) {
      for (u32 k = 0; k < 4; ++k) {
        const u32 n = (first + 4 * t + k) & 127;
        if (n < length && (steps_[n].flags & D::kEffectOut)) times[steps_[n].effect & 15] |= 1u << t;
      }
    }
    effectTimesKnown_ = true;
    effectFirst_ = first;
    effectLength_ = length;
    effectTimes_ = times;
    // Programs of several chips may be worked out on several threads.
    static std::atomic<u32> stamps{0};
    effectStamp_ = stamps.fetch_add(1, std::memory_order_relaxed) + 1;
  }
  return effectTimes_;
}

void DspProgram::Measure() {
  u8 end = 128;
  tableWrites_ = false;
  tableSteps_ = false;
  wholeSteps_ = false;
  effectTimesKnown_ = false;
  watchPlan_.known = false;
  for (u32 n = 128; n-- > 0;) {
    if (ops_[n] != 0) end = u8(n);
    steps_[n].runEnd = end;
    if ((steps_[n].flags & D::kWrite) && steps_[n].tableMask) tableWrites_ = true;
    if (steps_[n].tableMask) tableSteps_ = true;
    if (steps_[n].front < kWholeFronts) wholeSteps_ = true;
  }
  auto plain = [](const Entry& e) { return e.front >= kWholeFronts && e.front < kWholeFronts + kPlainFronts; };
  steps_[0].tempFromLast = false;
  for (u32 n = 1; n < 128; ++n) {
    const Entry &before = steps_[n - 1], &e = steps_[n];
    steps_[n].tempFromLast = plain(e) && !(e.flags & D::kXInput) && plain(before) && (before.flags & D::kTempWrite) &&
                             before.tempWrite == e.tempRead;
  }
  for (u32 k = 0; k < 16; ++k) {
    u8 last = kNoWriter;
    for (u32 n = 0; n < 128; ++n) {
      if ((steps_[n].flags & D::kEffectOut) && steps_[n].effect == k) last = u8(n);
      lastWriter_[k][n] = last;
    }
  }
}

template <class Written>
void DspProgram::KeepWatched(const EffectWatch& watch, u32 first, u32 count, u32 length, const s16* before,
                             Written written) const {
  WatchPlan& plan = watchPlan_;
  if (!plan.known || plan.times != watch.times || plan.watchFirst != watch.first || plan.first != first ||
      plan.count != count || plan.length != length) [[unlikely]] {
    // The steps from `lo` to `hi` of one pass that ran: the last of them that writes effect output k.
    auto latest = [&](u32 k, u32 lo, u32 hi) -> u32 {
      if (lo >= length) return kNoWriter;
      const u32 w = lastWriter_[k][hi < length ? hi : length - 1];
      return w != kNoWriter && w >= lo ? w : kNoWriter;
    };
    plan = {true, watch.times, watch.first, first, count, length, 0, {}, {}};
    for (u32 m = watch.times; m; m &= m - 1) {
      const u32 j = u32(std::countr_zero(m));
      u32 to = 4 * (j + 1);  // the point, in steps from the run's first
      if (to > count) break;
      u32 from = first;
      if (to > 128) {
        // The last pass's worth of steps before the point holds each step once.
        from = (first + to - 128) & 127;
        to = 128;
      }
      const u32 last = from + to - 1;
      const u32 k = (watch.first + j) & 15;
      u32 at = last >= 128 ? latest(k, 0, last - 128) : kNoWriter;
      if (at == kNoWriter) at = latest(k, from, last < 128 ? last : 127);
      plan.effect[plan.size] = u8(k);
      plan.step[plan.size] = u8(at);
      ++plan.size;
    }
  }
  for (u32 i = 0; i < plan.size; ++i) {
    const u32 k = plan.effect[i], at = plan.step[i];
    watch.into[k] = at == kNoWriter ? before[k] : written(at);
  }
}

namespace {

// A stretch of steps from the counter: how far it goes before the pass ends (`stop`) and the part
// of it below the program's end (`runStop`).
struct Stretch {
  u32 stop, runStop;
};

[[gnu::always_inline]] inline Stretch NextStretch(u32 counter, u32& count, u32 length) {
  Stretch s;
  s.stop = counter + count < 128 ? counter + count : 128;
  count -= s.stop - counter;
  s.runStop = s.stop < length ? s.stop : length;
  return s;
}

// The rest of a stretch from `counter`, on the block or on a stretch's registers: past the
// program's end only a pending write lands (a pending read waits for a running step), then the
// steps only count; a pass may end. Returns the new counter.
template <class R>
[[gnu::always_inline]] inline u32 EndStretch(R& r, Dsp& d, u32 counter, u32 stop, bool& zero) {
  if constexpr (std::is_same_v<R, Registers<true>>) {
    if (counter < stop && (r.flight & R::kWriteBit)) {
      StoreDspWriteInRam(r.memAddress, r.writeData, d.ram, d.ramPages);
      r.flight &= ~R::kWriteBit;
    }
  } else if (counter < stop && r.writePending) {
    FinishDspWrite(r, d.ram, d.ramPages);
  }
  counter = stop;
  if (counter == 128) {
    counter = 0;
    EndDspPass(r, d);
    if constexpr (requires { r.ReadBank(d); }) r.ReadBank(d);
    zero = false;
  }
  return counter;
}

}  // namespace

void DspProgram::Run(Dsp& d, u32 count, bool& zeroRan, const EffectWatch& watch) const {
  // The watched outputs are taken from what each step wrote once the steps are done, so the
  // steps run uncut.
  s16 before[16];
  const u32 first = d.stepCounter, length = d.programLength;
  if (watch.times) std::copy(std::begin(d.effectOut), std::end(d.effectOut), before);
  ranMachineCode_ = false;
  if (machineCodeOn_ && !machineCode_.Failed() && DspNative::Runnable(d)) {
    if (machineCode_.Prepare(ops_, d, machineCodeAnyLength_)) {
      ranMachineCode_ = true;
      RunMachineCode(d, count, zeroRan);
      if (watch.times) KeepWatched(watch, first, count, length, before, [&](u32 n) { return machineCode_.Written(n); });
      return;
    }
  }
  if (wholeSteps_) Stretches<true>(d, count, zeroRan);
  else Stretches<false>(d, count, zeroRan);
  if (watch.times) KeepWatched(watch, first, count, length, before, [&](u32 n) { return steps_[n].written; });
}

// Inlined in Run: its own frame would cost what a short run of steps takes.
[[gnu::always_inline]] inline void DspProgram::RunMachineCode(Dsp& d, u32 count, bool& zeroRan) const {
  u32 counter = d.stepCounter;
  const u32 length = d.programLength;
  bool zero = zeroRan;
  while (count != 0) {
    const auto [stop, runStop] = NextStretch(counter, count, length);
    u32 at = counter;
    // The code's ways in start with at most one access in flight (see DspNative::Run); a read and
    // a write at once are left by a step that starts both, or a read behind a write still in
    // flight, and steps run alone until neither is.
    while (at < runStop && d.readPending && d.writePending) [[unlikely]] {
      runs_[at](d, steps_[at]);
      if (steps_[at].flags & D::kEffectOut) machineCode_.SetWritten(at, d.effectOut[steps_[at].effect]);
      zero = ops_[at] == 0;
      ++at;
    }
    if (at < runStop) zero = machineCode_.Run(d, at, runStop - at, zero);
    counter = EndStretch(d, d, counter < runStop ? runStop : counter, stop, zero);
  }
  d.stepCounter = u8(counter);
  zeroRan = zero;
}

template <bool kWholeOnRegisters>
void DspProgram::Stretches(Dsp& d, u32 count, bool& zeroRan) const {
  if constexpr (!kWholeOnRegisters) {
    // The plain steps here take the ring's mask from the block as it is below 64K words, as every
    // writer of it leaves it and Valid() wants it; any other block runs the form that masks it.
    // So too the read latch, which every read leaves within 24 bits.
    // And the ring, with the 64K words from its base where a step aims at a table address, lies
    // inside sound RAM, as does an access in flight, so no address need be bounded.
    const u32 reach = d.ringBase + (tableSteps_ ? 0xFFFF : d.ringMask);
    // And the access in flight in the form every step leaves it (see Registers).
    const bool flightPlain = (d.readPending | d.writePending) <= 1 && d.readRaw <= d.readPending;
    if (d.ringMask > 0xFFFF || u32(d.readLatch) > 0xFFFFFF || reach > 0x3FFFF || d.memAddress > 0x3FFFF ||
        !flightPlain) [[unlikely]] {
      Stretches<true>(d, count, zeroRan);
      return;
    }
  }
  Registers<!kWholeOnRegisters> r(d);
  // Without page flags the stretch's writes mark pages nobody reads, so no write need ask.
  u8 unreadPages[0x80000 >> 12];
  const Fixed c{d.ram, d.ramPages ? d.ramPages : unreadPages, d.ringMask, d.ringBase, d.ringMask & 0xFFFF};
  Entry* const steps = steps_;
  u32 counter = d.stepCounter;
  const u32 length = d.programLength;
  bool zero = zeroRan;
  const Entry* deferred = nullptr;  // the last step run, when it left its address to work out
  static const void* const kFronts[kEmptyFront + 1] = {
      KESTRUNE_DSP_WHOLES(KESTRUNE_DSP_WHOLE_LABEL) KESTRUNE_DSP_PLAINS(KESTRUNE_DSP_PLAIN_LABEL)
          KESTRUNE_DSP_LASTS(KESTRUNE_DSP_LAST_LABEL) &&empty};
  static const void* const kBacks[64] = {KESTRUNE_DSP_BACKS(KESTRUNE_DSP_BACK_LABEL)};
  if (threaded_ != (kWholeOnRegisters ? 2 : 1)) [[unlikely]] {
    for (Entry& s : steps_) {
      s.frontAt = kFronts[s.tempFromLast ? TempFromLastFront(s.front) : s.front];
      s.backAt = kBacks[s.back];
      s.y = s32(u32(d.coefficients[s.coefficient & 63]) << 19) >> 19;
      s.aim = (u32(d.addresses[s.address & 31]) + s.increment) & 0xFFFF;
    }
    threaded_ = kWholeOnRegisters ? 2 : 1;
  }
  while (count != 0) {
    const auto [stop, runStop] = NextStretch(counter, count, length);
    if (counter < runStop) {
      // The entry at the end leads out of the stretch until it is done.
      Entry* const end = steps + runStop;
      const void* const endFront = end->frontAt;
      end->frontAt = &&stretchDone;
      const Entry* e = steps + counter;
      // A first step that takes the temporary value from the step before takes it from here.
      StretchShifted<kWholeOnRegisters> sv = d.temp[(e->tempRead + r.ringOffset) & 127];
      // Whether the last running step was an empty one: the caller's word for a stretch's first
      // step, whether the step before is empty for the others (it ran), so no running step need
      // say.
      bool afterEmpty = zero;
      if (e->front == kEmptyFront) goto emptyStep;
      goto* e->frontAt;
      KESTRUNE_DSP_WHOLES(KESTRUNE_DSP_WHOLE)
      KESTRUNE_DSP_PLAINS(KESTRUNE_DSP_PLAIN)
      KESTRUNE_DSP_LASTS(KESTRUNE_DSP_LAST)
      KESTRUNE_DSP_BACKS(KESTRUNE_DSP_BACK)
    empty:
      afterEmpty = (e - 1)->front == kEmptyFront;
    emptyStep:
      if (afterEmpty && (kWholeOnRegisters ? !r.readPending && !r.writePending : r.Idle())) {
        // An empty step after an empty step that ran, nothing in flight: every one up to the
        // next instruction reads what its predecessor read and writes what it wrote, none an
        // effect output.
        e = steps + (e->runEnd < runStop ? e->runEnd : runStop) - 1;
      } else {
        ExecZero(r, d, c);
        deferred = nullptr;
      }
      sv = 0;
      KESTRUNE_DSP_NEXT();
    stretchDone:
      end->frontAt = endFront;
      if constexpr (!kWholeOnRegisters) AimAfter(r, c, end[-1]);
      zero = steps[runStop - 1].front == kEmptyFront;
      counter = runStop;
    }
    FlushDeferred(r, c, deferred);
    counter = EndStretch(r, d, counter, stop, zero);
  }
  d.stepCounter = u8(counter);
  r.Store(d);
  zeroRan = zero;
}

#undef KESTRUNE_DSP_BACK
#undef KESTRUNE_DSP_PLAIN
#undef KESTRUNE_DSP_LAST
#undef KESTRUNE_DSP_LAST_LABEL
#undef KESTRUNE_DSP_LASTS
#undef KESTRUNE_DSP_LAST_Y
#undef KESTRUNE_DSP_LAST_S
#undef KESTRUNE_DSP_NEXT
#undef KESTRUNE_DSP_WHOLE
#undef KESTRUNE_DSP_WHOLE_LABEL
#undef KESTRUNE_DSP_WHOLES
#undef KESTRUNE_DSP_WHOLE_S
#undef KESTRUNE_DSP_BACK_LABEL
#undef KESTRUNE_DSP_PLAIN_LABEL
#undef KESTRUNE_DSP_BACKS
#undef KESTRUNE_DSP_BACK_W
#undef KESTRUNE_DSP_BACK_F
#undef KESTRUNE_DSP_BACK_A
#undef KESTRUNE_DSP_PLAINS
#undef KESTRUNE_DSP_PLAIN_Y
#undef KESTRUNE_DSP_PLAIN_S
#undef KESTRUNE_DSP_PLAIN_X
#undef KESTRUNE_DSP_PLAIN_B

}  // namespace nemrecomp::sound
