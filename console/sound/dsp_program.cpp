// Compiling the effects program and running its steps, one at a time on the block or many in a
// row with the processor's registers held in locals.
#include "console/sound/dsp_program.h"

#include <array>
#include <utility>

namespace nemrecomp::sound {

namespace {

using D = DspDecoded;

inline s32 Shl(s32 v, u32 n) { return s32(u32(v) << n); }

// The registers a step reads and writes besides the block's arrays: the block itself when one
// step runs; while many do, those every step touches are held in locals and the rest stay in the
// block. Sound RAM is written a byte at a time, and such a store could alias anything not in a
// local, so what the steps only read is held in locals too.
struct Registers {
  s32 inputLatch;
  u32 accumulator;
  u16 fraction;
  u16 ringOffset;
  u8 bank;
  u8 readPending;
  u8 writePending;
  u32 memAddress;
  u32& yLatch;
  u16& addressReg;
  u8& readRaw;
  s32& readLatch;
  u16& writeData;

  explicit Registers(Dsp& d)
      : inputLatch(d.inputLatch),
        accumulator(d.accumulator),
        fraction(d.fraction),
        ringOffset(d.ringOffset),
        bank(d.bank),
        readPending(d.readPending),
        writePending(d.writePending),
        memAddress(d.memAddress),
        yLatch(d.yLatch),
        addressReg(d.addressReg),
        readRaw(d.readRaw),
        readLatch(d.readLatch),
        writeData(d.writeData) {}
  void Store(Dsp& d) const {
    d.inputLatch = inputLatch;
    d.accumulator = accumulator;
    d.fraction = fraction;
    d.ringOffset = ringOffset;
    d.bank = bank;
    d.readPending = readPending;
    d.writePending = writePending;
    d.memAddress = memAddress;
  }
};

// What a stretch of steps only reads of the block.
struct Fixed {
  u8* ram;
  u32 ringMask;
  u32 ringBase;
};

// One running step of shape kInput (memory register, input mix, external input, none), kY (the
// Y select) and kShift (the shift mode). The flags that only choose a value are folded into
// masks and selects; those that store are tested. A plain step (kPlain) loads neither the Y
// latch, the fraction nor the address register, adds no address register and writes no memory
// register: most steps of a delay or a filter, which need none of that work.
template <u32 kInput, u32 kY, u32 kShift, bool kPlain, class R>
[[gnu::always_inline]] inline void Exec(R& r, Dsp& d, const Fixed& c, const DspProgram::Entry& e) {
  const u32 flags = e.flags;
  if constexpr (kInput == 0) r.inputLatch = d.memory[e.input];
  else if constexpr (kInput == 1) r.inputLatch = Shl(d.inputMix[(e.input | r.bank) ^ 16], 4);
  else if constexpr (kInput == 2) r.inputLatch = s32(d.externalIn[e.input]) << 8;

  const u32 ringOffset = r.ringOffset;
  const s32 t = d.temp[(e.tempRead + ringOffset) & 127];
  const s32 x = (flags & D::kXInput) ? r.inputLatch : t;
  u32 y;
  if constexpr (kY == 0) y = r.fraction;
  else if constexpr (kY == 1) y = d.coefficients[e.coefficient];
  else if constexpr (kY == 2) y = r.yLatch >> 11;
  else y = (r.yLatch & 0xFFFF) >> 4;
  if constexpr (!kPlain) r.yLatch = (flags & D::kYLatch) ? u32(r.inputLatch) & 0xFFFFFF : r.yLatch;

  const u32 accumulator = r.accumulator;
  s32 sv = Shl(s32(accumulator), 6) >> 6;
  if constexpr (kShift == 1 || kShift == 2) sv = Shl(sv, 1);
  if constexpr (kShift < 2) sv = sv < -0x800000 ? -0x800000 : (sv > 0x7FFFFF ? 0x7FFFFF : sv);
  else sv = Shl(sv, 8) >> 8;

  if constexpr (!kPlain) {
    const u16 fraction = kShift == 3 ? u16(sv & 0xFFF) : u16((u32(sv) >> 11) & 0x1FFF);
    r.fraction = (flags & D::kFraction) ? fraction : r.fraction;
  }

  u32 b = (flags & D::kBAccumulator) ? accumulator : u32(t);
  b = ((b ^ e.bNegate) - e.bNegate) & e.bKeep;
  const s64 y13 = s32(y << 19) >> 19;
  r.accumulator = (u32((s64(x) * y13) >> 12) + b) & 0x3FFFFFF;

  if (flags & D::kEffectOut) d.effectOut[e.effect] = s16(u16(u32(sv) >> 8));
  if (flags & D::kTempWrite) d.temp[(e.tempWrite + ringOffset) & 127] = sv;
  if constexpr (!kPlain) {
    if (flags & D::kMemoryWrite) d.memory[e.memory] = Shl(r.readLatch, 8) >> 8;
  }

  FinishDspAccess(r, c.ram);

  u32 a = (u32(d.addresses[e.address]) + e.increment) & 0xFFFF;
  if constexpr (!kPlain) {
    if (flags & D::kAddAddressReg) a += u32(s32(u32(r.addressReg) << 20) >> 20);
  }
  a = (a + (ringOffset & ~e.tableMask)) & (c.ringMask | e.tableMask);
  r.memAddress = ((a & 0xFFFF) + c.ringBase) & 0x7FFFF;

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
    const u16 addressReg = u16((kShift == 3 ? u32(sv) >> 12 : u32(r.inputLatch) >> 16) & 0xFFF);
    r.addressReg = (flags & D::kAddressLoad) ? addressReg : r.addressReg;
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
  const s64 y13 = s32(u32(r.fraction) << 19) >> 19;
  r.accumulator = (u32((s64(t) * y13) >> 12) + u32(t)) & 0x3FFFFFF;
  FinishDspAccess(r, c.ram);
  r.memAddress = (((d.addresses[0] + ringOffset) & c.ringMask & 0xFFFF) + c.ringBase) & 0x7FFFF;
}

#define KESTRUNE_DSP_CASE(k)                                                  \
  case k: Exec<((k) >> 4) & 3, ((k) >> 2) & 3, (k) & 3, ((k) & 64) != 0>(r, d, c, e); break;
#define KESTRUNE_DSP_CASE4(k)                                                 \
  KESTRUNE_DSP_CASE(k) KESTRUNE_DSP_CASE(k + 1) KESTRUNE_DSP_CASE(k + 2) KESTRUNE_DSP_CASE(k + 3)
#define KESTRUNE_DSP_CASE16(k)                                                \
  KESTRUNE_DSP_CASE4(k) KESTRUNE_DSP_CASE4(k + 4) KESTRUNE_DSP_CASE4(k + 8) KESTRUNE_DSP_CASE4(k + 12)

// A running step; the empty ones are told apart before.
template <class R>
[[gnu::always_inline]] inline void Dispatch(R& r, Dsp& d, const Fixed& c, const DspProgram::Entry& e) {
  switch (e.kind) {
    KESTRUNE_DSP_CASE16(0)
    KESTRUNE_DSP_CASE16(16)
    KESTRUNE_DSP_CASE16(32)
    KESTRUNE_DSP_CASE16(48)
    KESTRUNE_DSP_CASE16(64)
    KESTRUNE_DSP_CASE16(80)
    KESTRUNE_DSP_CASE16(96)
    KESTRUNE_DSP_CASE16(112)
    default: __builtin_unreachable();
  }
}

#undef KESTRUNE_DSP_CASE16
#undef KESTRUNE_DSP_CASE4
#undef KESTRUNE_DSP_CASE

// A step run alone, through a pointer: one call straight to its kernel.
template <u32 kKind>
void RunAlone(Dsp& d, const DspProgram::Entry& e) {
  const Fixed c{d.ram, d.ringMask, d.ringBase};
  if constexpr (kKind == DspProgram::kEmpty) ExecZero(d, d, c);
  else Exec<(kKind >> 4) & 3, (kKind >> 2) & 3, kKind & 3, (kKind & 64) != 0>(d, d, c, e);
}

template <u32... k>
constexpr std::array<void (*)(Dsp&, const DspProgram::Entry&), sizeof...(k) + 1> MakeAlone(
    std::integer_sequence<u32, k...>) {
  return {&RunAlone<k>..., &RunAlone<DspProgram::kEmpty>};
}

// Indexed by kind; the last is the empty step's.
constexpr auto kAlone = MakeAlone(std::make_integer_sequence<u32, 128>{});

DspProgram::Entry CompileEntry(u64 op) {
  const DspDecoded s = DspDecoded::Decode(op);
  DspProgram::Entry e{};
  e.flags = s.flags;
  e.bNegate = s.bNegate;
  e.bKeep = s.bKeep;
  e.tableMask = (s.flags & D::kTable) ? 0xFFFFFFFFu : 0;
  e.increment = s.increment;
  const u32 inSel = u32(op >> 38) & 63;
  const u32 inputKind = inSel < 32 ? 0 : (inSel < 48 ? 1 : (inSel < 50 ? 2 : 3));
  const u32 ySelect = u32(op >> 45) & 3;
  const u32 shiftMode = u32(op >> 20) & 3;
  constexpr u32 kNotPlain = D::kYLatch | D::kFraction | D::kAddressLoad | D::kAddAddressReg | D::kMemoryWrite;
  const u32 plain = (s.flags & kNotPlain) == 0 ? 64 : 0;
  e.kind = op == 0 ? DspProgram::kEmpty : u8(plain | (inputKind << 4) | (ySelect << 2) | shiftMode);
  e.input = s.input;
  e.tempRead = s.tempRead;
  e.tempWrite = s.tempWrite;
  e.coefficient = s.coefficient;
  e.address = s.address;
  e.effect = s.effect;
  e.memory = s.memory;
  return e;
}

}  // namespace

DspProgram::DspProgram() {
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
  Measure();
}

void DspProgram::Recompile(const Dsp& d, u32 n) {
  n &= 127;
  if (ops_[n] == d.program[n]) return;
  ops_[n] = d.program[n];
  steps_[n] = CompileEntry(d.program[n]);
  runs_[n] = kAlone[steps_[n].kind];
  Measure();
}

void DspProgram::Measure() {
  u8 end = 128;
  tableWrites_ = false;
  for (u32 n = 128; n-- > 0;) {
    if (ops_[n] != 0) end = u8(n);
    steps_[n].runEnd = end;
    if ((steps_[n].flags & D::kWrite) && steps_[n].tableMask) tableWrites_ = true;
  }
}

void DspProgram::Run(Dsp& d, u32 count, bool& zeroRan) const {
  Registers r(d);
  const Fixed c{d.ram, d.ringMask, d.ringBase};
  const Entry* const steps = steps_;
  u32 counter = d.stepCounter;
  const u32 length = d.programLength;
  bool zero = zeroRan;
  while (count != 0) {
    // How far this stretch goes before the pass ends.
    u32 stop = counter + count < 128 ? counter + count : 128;
    count -= stop - counter;
    const u32 runStop = stop < length ? stop : length;
    while (counter < runStop) {
      const Entry& e = steps[counter];
      if (e.kind != kEmpty) [[likely]] {
        Dispatch(r, d, c, e);
        zero = false;
        ++counter;
      } else if (zero && !r.readPending && !r.writePending) {
        // An empty step after an empty step that ran, nothing in flight: every one up to the next
        // instruction reads what its predecessor read and writes what it wrote.
        counter = e.runEnd < runStop ? e.runEnd : runStop;
      } else {
        ExecZero(r, d, c);
        zero = true;
        ++counter;
      }
    }
    // Past the end only a pending write lands (a pending read waits for a running step); with
    // none, the rest of the stretch only counts.
    if (counter < stop && r.writePending) {
      FinishDspWrite(r, c.ram);
      ++counter;
    }
    counter = stop;
    if (counter == 128) {
      counter = 0;
      EndDspPass(r, d);
      zero = false;
    }
  }
  d.stepCounter = u8(counter);
  r.Store(d);
  zeroRan = zero;
}

}  // namespace nemrecomp::sound
