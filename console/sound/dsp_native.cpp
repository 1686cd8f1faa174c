// Generating the effects program's machine code. Every field of a step word becomes an immediate
// bounded by the field's width, so whatever the words say, each index stays inside its array, and
// sound RAM is reached only through the same bound the interpreter checks.
#include "console/sound/dsp_native.h"

#include <algorithm>
#include <cstring>

#include "console/sound/x64_assembler.h"

#if defined(__x86_64__) && defined(__linux__)
#include <sys/mman.h>
#endif

namespace nemrecomp::sound {

namespace {

using namespace x64;
using D = DspDecoded;

// Where the processor's registers live while the code runs. The block's base and sound RAM stay
// put; rax, rsi and r13 are scratch (the shared access and encode routines use only those).
constexpr Reg kBlock = rdi;
constexpr Reg kRam = rdx;
constexpr Reg kCount = rcx;  // steps left to run
constexpr Reg kTempBase = rcx;  // in a run that counts nothing: the ring's temporaries, unwrapped
constexpr Reg kAccumulator = r8;
constexpr Reg kInputLatch = r9;
constexpr Reg kRingOffset = r10;
constexpr Reg kMemAddress = r11;
constexpr Reg kReadLatch = rbx;
constexpr Reg kPending = rbp;  // bit 0 read pending, bit 1 write pending, kRawBit read raw
// Where the read's raw flag sits in kPending: as the flag lies beside the read's in the block.
constexpr u32 kRawBit = 0x100;
constexpr Reg kShifted = r12;  // the step's shifter output
constexpr Reg kBankOffset = r14;  // bytes from the input mix to the bank the program reads
constexpr Reg kRunLeft = r15;  // on the way in, the zero flag; in a run of empty steps, steps left in it
constexpr Reg kT = rsi;
constexpr Reg kY = r13;

// kBlock points this far into the block, so that the registers and arrays the steps use most lie
// within a byte's reach of it.
constexpr s32 kBlockBias = 0x780;

Mem Field(size_t offset) { return {kBlock, s32(offset) - kBlockBias}; }

// The memory access in flight at a point of the code, as far as the steps before it tell.
struct Flight {
  enum Write : u8 { kNo, kYes, kMaybe };
  bool read = false;
  bool raw = false;
  Write write = kNo;
};

// The code for one program, emitted in step order.
class Generator {
 public:
  // `toEnd`: a second form of the steps for runs to the program's end; `bound`: the most the
  // steps' code may take.
  Generator(const u64 (&program)[128], const DspNative::Fixed& fixed, bool inlineAccess, bool toEnd, size_t bound)
      : program_(program), ringBase_(fixed.ringBase), ringMask_(fixed.ringMask), length_(fixed.length),
        pages_(fixed.pages), inline_(inlineAccess), toEnd_(toEnd), bound_(bound) {
    bool table = false;
    for (u32 n = 0; n < 128; ++n) {
      flags_[n] = DspDecoded::Decode(program[n]).flags;
      table |= (flags_[n] & D::kTable) != 0;
    }
    const u64 top = u64(ringBase_) + (table ? 0xFFFF : ringMask_);
    wraps_ = top > 0x7FFFF;
    inRam_ = top <= 0x3FFFF;
  }

  // `entries`: each step's way in for a run of a given count; `toEnd`: for a run that ends at the
  // program's end, whose code counts nothing, and whose temporaries lie within TempReach of the
  // ring's offset without wrapping round the ring.
  // The temporaries a run that counts nothing reaches from the ring's offset, at most.
  u32 TempReach() const {
    u32 reach = 1;  // an empty step's
    for (u64 op : program_) {
      if (op == 0) continue;
      const DspDecoded s = DspDecoded::Decode(op);
      if (ReadsTemp(s)) reach = std::max<u32>(reach, s.tempRead + 1u);
      if (s.flags & D::kTempWrite) reach = std::max<u32>(reach, s.tempWrite + 1u);
    }
    return reach;
  }

  bool Emit(u32 (&entries)[128], u32 (&toEnd)[128], std::vector<u8>& out) {
    finish_ = a_.NewLabel();
    readRaw_ = a_.NewLabel();
    readCooked_ = a_.NewLabel();
    write_ = a_.NewLabel();
    encode_ = a_.NewLabel();
    exitZero_ = a_.NewLabel();
    exitBusy_ = a_.NewLabel();
    Prologue();
    Assembler::Label counted[128], uncounted[128];
    Steps(true, counted);
    if (toEnd_) Steps(false, uncounted);
    if (a_.Size() > bound_) return false;
    for (const Saturation& t : saturations_) {
      a_.Bind(t.at);
      a_.Sar(kShifted, 31);
      a_.ArithImm(kXor, kShifted, 0x7FFFFF);
      a_.Jmp(t.back);
    }
    Epilogue();
    FinishAccess();
    if (a_.Size() > DspNative::kCodeBytes || !a_.Resolve()) return false;
    for (u32 n = 0; n < 128; ++n) {
      entries[n] = u32(a_.Offset(counted[n]));
      toEnd[n] = toEnd_ && n < length_ ? u32(a_.Offset(uncounted[n])) : entries[n];
    }
    out.swap(a_.Bytes());
    return true;
  }

 private:
  // The steps in order with their ways in. `counted`: each step counts one off kCount and leaves
  // when it is done; else the steps run to the program's end and leave there.
  void Steps(bool counted, Assembler::Label (&stepLabels)[128]) {
    counted_ = counted;
    struct Stub {
      u32 step;
      u32 left;
      Assembler::Label run, skip;
    };
    std::vector<Stub> stubs;
    struct Way {
      u32 step;
      Assembler::Label body;
      bool input;
    };
    std::vector<Way> ways;
    // A step that starts no access leaves its address to the next, which needs it only for a
    // write still in flight, and to its way out; so do the flags of the step before. One whose
    // input latch nothing reads before the next step loads it again leaves that to its way out.
    struct Late {
      Assembler::Label at;
      u64 op;
      bool address, input;
    };
    std::vector<Late> late;
    // What is in flight on the way through, known from the steps already emitted.
    Flight flight;
    u64 deferred = 0;  // the step just before, if it left its address
    s32 chained = -1;  // the temporary index the step just before wrote, its shifter output still held
    bool wrote = false;  // the step just before started a write, its data still in si
    const u32 last = counted ? 128 : length_;  // the steps this form runs
    for (u32 n = 0; n < last;) {
      if (program_[n] != 0) {
        const u64 op = program_[n];
        const DspDecoded s = DspDecoded::Decode(op);
        const u32 flags = s.flags;
        const bool defer = !(flags & (D::kRead | D::kWrite | D::kAddAddressReg)) && n + 1 < 128 && program_[n + 1] != 0;
        const bool input = InputLive(n);
        const Assembler::Label body = a_.NewLabel();
        ways.push_back({n, body, input});
        if (n != 0) {
          Front(op, input);
          FinishKnown(flight, deferred, !counted && flight.read && LatchOverwritten(n), wrote);
          if (!ReadsTemp(s)) {
          } else if (chained == s32(s.tempRead)) {
            a_.Mov(kT, kShifted);
          } else {
            LoadTemp(s.tempRead);
          }
        }
        // A way in finishes what it finds in flight, never a read and a write at once (see
        // DspNative::Run), so it leaves nothing; the way through may have left a write.
        if (flight.write != Flight::kNo) flight.write = Flight::kMaybe;
        a_.Bind(body);
        Body(n, op, defer);
        if (!counted) {
          if (n + 1 == last) {
            if (!input) LoadInput(Shape(op));
            if (defer) AddressOf(op);
            a_.Jmp(exitBusy_);
          }
        } else {
          a_.Dec(kCount);
          if (defer || !input) {
            late.push_back({a_.NewLabel(), op, defer, !input});
            a_.J(kEqual, late.back().at);
          } else {
            a_.J(kEqual, exitBusy_);
          }
        }
        flight.read = flags & D::kRead;
        flight.raw = flags & D::kRaw;
        if (flags & D::kWrite) flight.write = Flight::kYes;
        deferred = defer ? op : 0;
        chained = (flags & D::kTempWrite) ? s32(s.tempWrite) : -1;
        wrote = flags & D::kWrite;
        ++n;
        continue;
      }
      deferred = 0;
      chained = -1;
      wrote = false;
      u32 end = n;
      while (end < last && program_[end] == 0) ++end;
      const Assembler::Label run = a_.NewLabel(), skip = a_.NewLabel(), after = a_.NewLabel();
      for (u32 k = n; k < end; ++k) stubs.push_back({k, end - k, run, skip});
      a_.MovImm(kRunLeft, end - n);
      a_.Bind(run);
      Zero();
      if (counted) {
        a_.Dec(kCount);
        a_.J(kEqual, exitZero_);
      }
      a_.Dec(kRunLeft);
      a_.J(kEqual, after);
      a_.TestImm(kPending, 3);
      a_.J(kNotEqual, run);
      // An empty step after an empty step that ran, nothing in flight: the rest of the run
      // reads what its predecessor read and writes what it wrote, so it only counts.
      a_.Bind(skip);
      if (counted) {
        a_.Arith(kCmp, kCount, kRunLeft);
        a_.J(kBelowEqual, exitZero_);
        a_.Arith(kSub, kCount, kRunLeft);
      }
      a_.Bind(after);
      if (end == last) a_.Jmp(exitZero_);
      // After empty steps no read is in flight; a write may be.
      flight = {false, false, Flight::kMaybe};
      n = end;
    }
    if (counted) a_.Jmp(exitBusy_);
    for (const Late& l : late) {
      a_.Bind(l.at);
      if (l.input) LoadInput(Shape(l.op));
      if (l.address) AddressOf(l.op);
      a_.Jmp(exitBusy_);
    }
    // Ways into a step from outside: whatever access is in flight finished as it stands.
    for (const Way& w : ways) {
      stepLabels[w.step] = a_.NewLabel();
      a_.Bind(stepLabels[w.step]);
      EnterUncounted();
      Front(program_[w.step], w.input);
      Access();
      const DspDecoded s = DspDecoded::Decode(program_[w.step]);
      if (ReadsTemp(s)) LoadTemp(s.tempRead);
      a_.Jmp(w.body);
    }
    // Ways into a run of empty steps: straight over the rest when the step before was an empty
    // one that ran and nothing is in flight, else running this one.
    for (const Stub& st : stubs) {
      stepLabels[st.step] = a_.NewLabel();
      a_.Bind(stepLabels[st.step]);
      EnterUncounted();
      a_.MovImm(rax, st.left);
      a_.Test(kRunLeft, kRunLeft);
      a_.Mov(kRunLeft, rax);
      a_.J(kEqual, st.run);
      a_.TestImm(kPending, 3);
      a_.J(kNotEqual, st.run);
      a_.Jmp(st.skip);
    }
  }

  void Prologue() {
    for (Reg r : {rbx, rbp, r12, r13, r14, r15}) a_.Push(r);
    a_.Lea64(kBlock, {kBlock, kBlockBias});
    // (Dsp* d, const u8* step, u32 count, u32 zero) arrive in rdi, rsi, edx, ecx.
    a_.Mov(kRunLeft, rcx);
    a_.Mov(kCount, rdx);
    a_.Mov64(rax, rsi);
    a_.Load(k64, kRam, Field(offsetof(Dsp, ram)));
    a_.Load(k32, kAccumulator, Field(offsetof(Dsp, accumulator)));
    a_.Load(k32, kInputLatch, Field(offsetof(Dsp, inputLatch)));
    a_.LoadZx16(kRingOffset, Field(offsetof(Dsp, ringOffset)));
    a_.Load(k32, kMemAddress, Field(offsetof(Dsp, memAddress)));
    a_.Load(k32, kReadLatch, Field(offsetof(Dsp, readLatch)));
    static_assert(offsetof(Dsp, readRaw) == offsetof(Dsp, readPending) + 1);
    a_.LoadZx16(kPending, Field(offsetof(Dsp, readPending)));
    a_.LoadZx8(rsi, Field(offsetof(Dsp, writePending)));
    a_.Lea(kPending, {kPending, 0, rsi, 1});
    a_.LoadZx8(kBankOffset, Field(offsetof(Dsp, bank)));
    a_.ArithImm(kXor, kBankOffset, 16);
    a_.Shl(kBankOffset, 2);
    a_.JmpReg(rax);
  }

  void Epilogue() {
    a_.Bind(exitZero_);
    a_.MovImm(rax, 1);
    const Assembler::Label out = a_.NewLabel();
    a_.Jmp(out);
    a_.Bind(exitBusy_);
    a_.MovImm(rax, 0);
    a_.Bind(out);
    a_.ArithImm(kAnd, kAccumulator, 0x3FFFFFF);
    a_.Store(k32, Field(offsetof(Dsp, accumulator)), kAccumulator);
    a_.Store(k32, Field(offsetof(Dsp, inputLatch)), kInputLatch);
    a_.Store(k32, Field(offsetof(Dsp, memAddress)), kMemAddress);
    a_.Store(k32, Field(offsetof(Dsp, readLatch)), kReadLatch);
    a_.Mov(rsi, kPending);
    a_.ArithImm(kAnd, rsi, 1 | kRawBit);
    a_.Store(k16, Field(offsetof(Dsp, readPending)), rsi);
    a_.Mov(rsi, kPending);
    a_.Shr(rsi, 1);
    a_.ArithImm(kAnd, rsi, 1);
    a_.Store(k8, Field(offsetof(Dsp, writePending)), rsi);
    for (Reg r : {r15, r14, r13, r12, rbp, rbx}) a_.Pop(r);
    a_.Ret();
  }

  // Y from the fraction or the Y latch, sign-extended from 13 bits into kY (64 bits); a
  // coefficient is read from the table beside the code as the multiply needs it.
  void LoadY(u32 ySelect) {
    if (ySelect == 1) return;
    if (ySelect == 0) {
      a_.LoadZx16(kY, Field(offsetof(Dsp, fraction)));
    } else if (ySelect == 2) {
      a_.Load(k32, kY, Field(offsetof(Dsp, yLatch)));
      a_.Shr(kY, 11);
    } else {
      a_.LoadZx16(kY, Field(offsetof(Dsp, yLatch)));
      a_.Shr(kY, 4);
    }
    a_.Shl(kY, 19);
    a_.Sar(kY, 19);
    a_.Movsxd(kY, kY);
  }

  // Where a step's temporary value lies on the ring: from kTempBase where the run's temporaries
  // do not wrap round it, else worked out into rax.
  Mem TempAt(u32 index) {
    if (!counted_) return {kTempBase, s32(4 * index)};
    a_.Lea(rax, {kRingOffset, s32(index)});
    a_.ArithImm(kAnd, rax, 127);
    return {kBlock, s32(offsetof(Dsp, temp)) - kBlockBias, rax, 2};
  }
  void LoadTemp(u32 index) { a_.Load(k32, kT, TempAt(index)); }
  // The first way into a run that counts nothing: the ring's temporaries from kTempBase.
  void EnterUncounted() {
    if (counted_) return;
    a_.Mov(kTempBase, kRingOffset);
    a_.ArithImm(kAnd, kTempBase, 127);
    a_.Lea64(kTempBase, {kBlock, s32(offsetof(Dsp, temp)) - kBlockBias, kTempBase, 2});
  }

  // Whether the step's X or B is its temporary value; else kT is left as it stands.
  static bool ReadsTemp(const DspDecoded& s) {
    return !(s.flags & D::kXInput) || (s.bKeep != 0 && !(s.flags & D::kBAccumulator));
  }

  enum class B { kAccumulator, kTemp, kMinusAccumulator, kMinusTemp, kZero };

  // The accumulator takes x * y >> 12 plus B; Y is kY, or coefficient `coefficient` when
  // ySelect is 1. Only its low 26 bits mean anything: the shifter reads no more, the sums keep
  // them whatever lies above, and the way out drops the rest, so no step masks it.
  void MultiplyAdd(Reg x, u32 ySelect, u32 coefficient, B b) {
    a_.Movsxd(rax, x);
    if (ySelect == 1) a_.Imul64Rip(rax, s32(DspNative::kCodeBytes + 8 * coefficient));
    else a_.Imul64(rax, kY);
    a_.Sar64(rax, 12);
    switch (b) {
      case B::kAccumulator: a_.Arith(kAdd, kAccumulator, rax); break;
      case B::kTemp: a_.Lea(kAccumulator, {rax, 0, kT, 0}); break;
      case B::kMinusAccumulator:
        a_.Arith(kSub, rax, kAccumulator);
        a_.Mov(kAccumulator, rax);
        break;
      case B::kMinusTemp:
        a_.Arith(kSub, rax, kT);
        a_.Mov(kAccumulator, rax);
        break;
      case B::kZero: a_.Mov(kAccumulator, rax); break;
    }
  }

  // The access an earlier step started, if any.
  void Access() {
    const Assembler::Label none = a_.NewLabel();
    a_.TestImm(kPending, 3);
    a_.J(kEqual, none);
    a_.Call(finish_);
    a_.Bind(none);
  }

  // The word address on the ring (or off it) into the memory address register. A ring's mask
  // lies within 16 bits (see Runnable), which keeps the ring's addresses there.
  void Address(u32 address, bool increment, bool addAddressReg, bool table) {
    a_.LoadZx16(kMemAddress, Field(offsetof(Dsp, addresses) + 2 * address));
    if (increment) a_.Inc(kMemAddress);
    if (addAddressReg) {
      a_.LoadZx16(kT, Field(offsetof(Dsp, addressReg)));
      a_.Shl(kT, 20);
      a_.Sar(kT, 20);
      a_.Arith(kAdd, kMemAddress, kT);
    }
    if (!table) {
      a_.Arith(kAdd, kMemAddress, kRingOffset);
      a_.ArithImm(kAnd, kMemAddress, ringMask_);
    } else if (increment || addAddressReg) {
      a_.ArithImm(kAnd, kMemAddress, 0xFFFF);
    }
    if (ringBase_ != 0) a_.ArithImm(kAdd, kMemAddress, ringBase_);
    if (wraps_) a_.ArithImm(kAnd, kMemAddress, 0x7FFFF);
  }

  struct Shape {
    DspDecoded s;
    u32 inputKind, ySelect, shift;
    explicit Shape(u64 op) : s(DspDecoded::Decode(op)) {
      const u32 inSel = u32(op >> 38) & 63;
      inputKind = inSel < 32 ? 0 : (inSel < 48 ? 1 : (inSel < 50 ? 2 : 3));
      ySelect = u32(op >> 45) & 3;
      shift = u32(op >> 20) & 3;
    }
  };

  // A step's start, before the access an earlier step started finishes: the input latch loads
  // and a memory register takes the read latch as it stands. Nothing between the two and the
  // access reads what the access writes, so the access can come after them.
  void Front(u64 op, bool input) {
    const Shape sh(op);
    const DspDecoded& s = sh.s;
    if (input) LoadInput(sh);
    if (s.flags & D::kMemoryWrite) {
      a_.Mov(rax, kReadLatch);
      a_.Shl(rax, 8);
      a_.Sar(rax, 8);
      a_.Store(k32, Field(offsetof(Dsp, memory) + 4 * s.memory), rax);
    }
  }

  // Whether, in a run to the program's end, a read landing at step n's start is overwritten by
  // another before any step or the way out reads the latch: a later step lands one in the same
  // way with no empty step or memory register write before it.
  bool LatchOverwritten(u32 n) const {
    for (u32 j = n + 1; j < length_ && program_[j] != 0; ++j) {
      if (flags_[j] & D::kMemoryWrite) return false;
      if (flags_[j - 1] & D::kRead) return true;
    }
    return false;
  }

  // Whether step n's input latch must be loaded as it starts: the step reads it, or a step after
  // it before the next load, or it loads a memory register the step then writes. (A step without
  // an input source loads nothing either way.)
  bool InputLive(u32 n) const {
    const Shape sh(program_[n]);
    const u32 f = sh.s.flags;
    if (sh.inputKind == 3) return true;
    if ((f & (D::kXInput | D::kYLatch)) || ((f & D::kAddressLoad) && sh.shift != 3)) return true;
    if (sh.inputKind == 0 && (f & D::kMemoryWrite) && sh.s.memory == sh.s.input) return true;
    return n + 1 >= 128 || (program_[n + 1] != 0 && Shape(program_[n + 1]).inputKind == 3);
  }

  // The input latch as the step's input source loads it.
  void LoadInput(const Shape& sh) {
    const DspDecoded& s = sh.s;
    if (sh.inputKind == 0) {
      a_.Load(k32, kInputLatch, Field(offsetof(Dsp, memory) + 4 * s.input));
    } else if (sh.inputKind == 1) {
      a_.Load(k32, kInputLatch, {kBlock, s32(offsetof(Dsp, inputMix) + 4 * s.input) - kBlockBias, kBankOffset, 0});
      a_.Shl(kInputLatch, 4);
    } else if (sh.inputKind == 2) {
      a_.LoadSx16(kInputLatch, Field(offsetof(Dsp, externalIn) + 2 * s.input));
      a_.Shl(kInputLatch, 8);
    }
  }

  // The access in flight on the way through, as far as the steps before tell it: a read lands,
  // else a write known to wait reaches sound RAM, else one that may wait is looked for. Leaves
  // no read in flight, and a write only behind a read.
  // `deferred`: the step before, when it left its address to work out.
  // `unread`: what a read would land in the read latch is never read, so only its flags go.
  // `held`: the step just before started the write and left its data in si.
  void FinishKnown(Flight& f, u64 deferred, bool unread, bool held) {
    if (f.read) {
      if (unread) a_.ArithImm(kAnd, kPending, 2);
      else if (inline_) Read(f.raw, inRam_);
      else a_.Call(f.raw ? readRaw_ : readCooked_);
      f.read = false;
      return;
    }
    if (f.write == Flight::kNo) return;
    const Assembler::Label none = a_.NewLabel();
    if (f.write == Flight::kMaybe) {
      a_.TestImm(kPending, 2);
      a_.J(kEqual, none);
    }
    if (deferred) AddressOf(deferred);
    if (inline_) Write(inRam_, held);
    else a_.Call(write_);
    a_.Bind(none);
    f.write = Flight::kNo;
  }

  void AddressOf(u64 op) {
    const DspDecoded s = DspDecoded::Decode(op);
    Address(s.address, s.increment != 0, s.flags & D::kAddAddressReg, s.flags & D::kTable);
  }

  // Step n's from its temporary value in kT on; `deferAddress`: the step leaves its address to
  // whoever needs it.
  void Body(u32 n, u64 op, bool deferAddress) {
    const Shape sh(op);
    const DspDecoded& s = sh.s;
    const u32 f = s.flags;
    const u32 shift = sh.shift;
    LoadY(sh.ySelect);
    if (f & D::kYLatch) {
      a_.Mov(rax, kInputLatch);
      a_.ArithImm(kAnd, rax, 0xFFFFFF);
      a_.Store(k32, Field(offsetof(Dsp, yLatch)), rax);
    }

    a_.Mov(kShifted, kAccumulator);
    if (shift < 2) {
      a_.Shl(kShifted, 6);
      a_.Sar(kShifted, 6);
      if (shift == 1) a_.Arith(kAdd, kShifted, kShifted);
      // Saturation is rare in sound: the in-range case falls through, the other goes out of line.
      const Assembler::Label saturate = a_.NewLabel(), back = a_.NewLabel();
      a_.Lea(rax, {kShifted, 0x800000});
      a_.ArithImm(kCmp, rax, 0xFFFFFF);
      a_.J(kAbove, saturate);
      a_.Bind(back);
      saturations_.push_back({saturate, back});
    } else {
      // Wrapped to 24 bits, what lies above the accumulator's 26 goes whatever its sign.
      a_.Shl(kShifted, shift == 2 ? 9 : 8);
      a_.Sar(kShifted, 8);
    }
    if (f & D::kFraction) {
      a_.Mov(rax, kShifted);
      if (shift == 3) {
        a_.ArithImm(kAnd, rax, 0xFFF);
      } else {
        a_.Shr(rax, 11);
        a_.ArithImm(kAnd, rax, 0x1FFF);
      }
      a_.Store(k16, Field(offsetof(Dsp, fraction)), rax);
    }

    const bool fromAccumulator = f & D::kBAccumulator;
    const B b = s.bKeep == 0 ? B::kZero
                : s.bNegate ? (fromAccumulator ? B::kMinusAccumulator : B::kMinusTemp)
                            : (fromAccumulator ? B::kAccumulator : B::kTemp);
    MultiplyAdd((f & D::kXInput) ? kInputLatch : kT, sh.ySelect, s.coefficient, b);

    if (f & D::kEffectOut) {
      a_.Mov(rax, kShifted);
      a_.Shr(rax, 8);
      a_.Store(k16, Field(offsetof(Dsp, effectOut) + 2 * s.effect), rax);
      a_.Store16Rip(s32(DspNative::kWrittenAt + 2 * n), rax);
    }
    if (f & D::kTempWrite) {
      a_.Store(k32, TempAt(s.tempWrite), kShifted);
    }
    if (!deferAddress) Address(s.address, s.increment != 0, f & D::kAddAddressReg, f & D::kTable);

    const bool raw = f & D::kRaw;
    if (f & D::kRead) {
      a_.ArithImm(kOr, kPending, 1);
      a_.ArithImm(raw ? kOr : kAnd, kPending, raw ? kRawBit : ~kRawBit);
    }
    if (f & D::kWrite) {
      a_.ArithImm(kOr, kPending, 2);
      if (raw) {
        a_.Mov(rsi, kShifted);
        a_.Shr(rsi, 8);
      } else if (inline_) {
        Encode();
      } else {
        a_.Call(encode_);
      }
      a_.Store(k16, Field(offsetof(Dsp, writeData)), rsi);
    }
    if (f & D::kAddressLoad) {
      a_.Mov(rax, shift == 3 ? kShifted : kInputLatch);
      a_.Shr(rax, shift == 3 ? 12 : 16);
      a_.ArithImm(kAnd, rax, 0xFFF);
      a_.Store(k16, Field(offsetof(Dsp, addressReg)), rax);
    }
  }

  // The all-zero word: X and B the temporary value, Y the fraction, the input latch memory
  // register 0, the address address memory 0 on the ring; nothing written.
  void Zero() {
    a_.Load(k32, kInputLatch, Field(offsetof(Dsp, memory)));
    Access();
    LoadTemp(0);
    LoadY(0);
    MultiplyAdd(kT, 0, 0, B::kTemp);
    Address(0, false, false, false);
  }

  // Called with an access pending: the read lands in the read latch, else the write reaches
  // sound RAM. Uses rax, rsi and r13 only.
  void FinishAccess() {
    a_.Bind(finish_);
    a_.TestImm(kPending, 1);
    a_.J(kEqual, write_);
    a_.TestImm(kPending, kRawBit);
    a_.J(kEqual, readCooked_);
    a_.Bind(readRaw_);
    Read(true, false);
    a_.Ret();
    a_.Bind(readCooked_);
    Read(false, false);
    a_.Ret();
    a_.Bind(write_);
    Write(false, false);
    a_.Ret();
    a_.Bind(encode_);
    Encode();
    a_.Ret();
  }

  // The pending read into the read latch, raw or in the 16-bit float form (exponent e, the
  // mantissa with its hidden bit below exponent 12, the sign, shifted down by min(e, 11) + 8 to
  // 24 bits); nothing past sound RAM's end is read. Uses rax, rsi and r13 only. `inRam`: the
  // address is known to lie in sound RAM.
  void Read(bool raw, bool inRam) {
    if (inRam) {
      a_.LoadZx16(rsi, {kRam, 0, kMemAddress, 1});
      a_.Rol16(rsi, 8);
    } else {
      const Assembler::Label have = a_.NewLabel();
      a_.Lea(rax, {kMemAddress, 0, kMemAddress, 0});
      a_.Arith(kXor, rsi, rsi);
      a_.ArithImm(kCmp, rax, 0x7FFFF);
      a_.J(kAbove, have);
      a_.LoadZx16(rsi, {kRam, 0, rax, 0});
      a_.Rol16(rsi, 8);
      a_.Bind(have);
    }
    if (raw) {
      a_.Shl(rsi, 8);
      a_.Mov(kReadLatch, rsi);
    } else {
      // The mantissa at bit 19 with the hidden bit and sign folded in by the table, then shifted
      // down as a multiply whose top 24 bits are the value.
      a_.Mov(rax, rsi);
      a_.Shr(rax, 11);
      a_.Shl(rsi, 21);
      a_.Shr(rsi, 2);
      a_.Lea64Rip(r13, s32(DspNative::kDecodeAt));
      a_.ArithMem(kXor, rsi, {r13, 0, rax, 3});
      a_.Movsxd(kReadLatch, rsi);
      a_.Imul64Mem(kReadLatch, {r13, 8 * 32, rax, 3});
      a_.Shr64(kReadLatch, 40);
    }
    a_.ArithImm(kAnd, kPending, 2);
  }

  // The pending write into sound RAM, its page marked; nothing past the end is written. Uses
  // rax, rsi and r13 only. `inRam`: the address is known to lie in sound RAM; `held`: the data
  // is in si as the step before left it.
  void Write(bool inRam, bool held) {
    const Assembler::Label written = a_.NewLabel();
    if (!inRam) {
      a_.Lea(rax, {kMemAddress, 0, kMemAddress, 0});
      a_.ArithImm(kCmp, rax, 0x7FFFF);
      a_.J(kAbove, written);
    }
    if (pages_) {
      a_.Load(k64, r13, Field(offsetof(Dsp, ramPages)));
      a_.Mov(rax, kMemAddress);
      a_.Shr(rax, 11);
      a_.StoreImm8({r13, 0, rax, 0}, 1);
    }
    if (!held) a_.LoadZx16(rsi, Field(offsetof(Dsp, writeData)));
    a_.Rol16(rsi, 8);
    a_.Store(k16, {kRam, 0, kMemAddress, 1}, rsi);
    a_.Bind(written);
    a_.ArithImm(kAnd, kPending, ~2u);
  }

  // The shifter output (kShifted) in the 16-bit float form: the top bit of its magnitude
  // picks the shift, done as a multiply whose top 16 bits are the sign and mantissa, and the
  // exponent. Uses rax, rsi and r13 only; leaves the form in si.
  void Encode() {
    a_.Mov(rax, kShifted);
    a_.Sar(rax, 23);
    a_.Mov(rsi, kShifted);
    a_.Shl(rsi, 8);
    a_.Arith(kXor, rax, rsi);
    a_.Arith(kAdd, rax, rax);
    a_.ArithImm(kOr, rax, 0x80000);
    a_.Bsr(rax, rax);
    a_.Movsxd(rsi, rsi);
    a_.Lea64Rip(r13, s32(DspNative::kEncodeAt));
    a_.Imul64Mem(rsi, {r13, 0, rax, 3});
    a_.Shr64(rsi, 48);
    a_.ArithImm(kAnd, rsi, 0x87FF);
    a_.ArithMem(kOr, rsi, {r13, 8 * 32, rax, 2});
  }

  const u64 (&program_)[128];
  const u32 ringBase_, ringMask_;
  u32 flags_[128];  // each step's DspDecoded flags
  const u32 length_;  // the program's, where the runs that count nothing end
  const bool pages_;  // whether sound RAM's written pages are marked
  // The accesses the steps finish are written out in place, not called.
  const bool inline_;
  const bool toEnd_;
  const size_t bound_;
  // Whether an address the steps work out can pass the 19 bits of the memory address register,
  // and whether every one lies in sound RAM, so that the accesses on the way through need no test.
  bool wraps_ = true, inRam_ = false;
  bool counted_ = true;  // the form Steps is emitting
  Assembler a_;
  struct Saturation {
    Assembler::Label at, back;
  };
  std::vector<Saturation> saturations_;  // the shifter's out-of-range cases, emitted after the steps
  Assembler::Label finish_ = 0, readRaw_ = 0, readCooked_ = 0, write_ = 0, encode_ = 0, exitZero_ = 0, exitBusy_ = 0;
};

// The tables Read and Encode use, as DspDecode and DspEncode work the form out.
void FillFloatTables(u8* data) {
  u64* const decode = reinterpret_cast<u64*>(data + (DspNative::kDecodeAt - DspNative::kCodeBytes));
  for (u32 i = 0; i < 32; ++i) {
    decode[i] = kDspFloatShapes[i].flip;
    decode[32 + i] = u64(1) << (40 - kDspFloatShapes[i].shift);  // the value in the top 24 bits
  }
  u64* const scale = reinterpret_cast<u64*>(data + (DspNative::kEncodeAt - DspNative::kCodeBytes));
  u32* const exponent = reinterpret_cast<u32*>(scale + 32);
  for (u32 top = 0; top < 32; ++top) {
    const u32 z = 31 - top;  // leading zeros, at most 12 for a magnitude the form holds
    scale[top] = u64(1) << (48 - DspEncodeShift(z < 12 ? z : 12));
    exponent[top] = (z & 15) << 11;
  }
}

}  // namespace

#if defined(__x86_64__) && defined(__linux__)

DspNative::~DspNative() {
  if (code_) munmap(code_, kCodeBytes + kDataBytes);
}

bool DspNative::Generate(const u64 (&program)[128], Fixed fixed, bool anyLength) {
  std::vector<u8> bytes;
  if (!made_) made_ = std::make_unique<Made>();
  // The fastest form whose steps' code stays within the bound: past it the steps' code crowds the
  // slots' out of the instruction cache, and the threaded code's shared handlers run such a
  // program faster. First the accesses written out where they happen and a form for runs to the
  // program's end, then the accesses shared, then the one form; the last whatever its size when
  // asked for any length.
  struct Form {
    bool inlineAccess, toEnd;
  };
  constexpr Form kForms[] = {{true, true}, {false, true}, {false, false}};
  bool made = false;
  for (const Form& f : kForms) {
    const bool last = &f == std::end(kForms) - 1;
    Generator g(program, fixed, f.inlineAccess, f.toEnd, anyLength && last ? kCodeBytes : kStepBytes);
    if (g.Emit(made_->entries, made_->toEnd, bytes)) {
      made_->tempReach = f.toEnd ? g.TempReach() : 128;
      made = true;
      break;
    }
  }
  if (!made) return false;
  if (!code_) {
    void* const at = mmap(nullptr, kCodeBytes + kDataBytes, PROT_READ | PROT_WRITE, MAP_PRIVATE | MAP_ANONYMOUS, -1, 0);
    if (at == MAP_FAILED) return false;
    code_ = static_cast<u8*>(at);
  } else if (mprotect(code_, kCodeBytes, PROT_READ | PROT_WRITE) != 0) {
    return false;
  }
  std::memcpy(code_, bytes.data(), bytes.size());
  return mprotect(code_, kCodeBytes, PROT_READ | PROT_EXEC) == 0;
}

#else

DspNative::~DspNative() = default;

bool DspNative::Generate(const u64 (&)[128], Fixed, bool) { return false; }

#endif

bool DspNative::PrepareAgain(const u64 (&program)[128], const Dsp& d, bool anyLength) {
  const Fixed fixed = FixedOf(d);
  if (!(ready_ && fixed == fixed_) &&
      !(made_ && code_ && generated_ && made_->fixed == fixed && std::memcmp(made_->words, program, sizeof made_->words) == 0)) {
    generated_ = false;
    if (!kSupported || !Generate(program, fixed, anyLength)) {
      failed_ = true;
      return false;
    }
    std::memcpy(made_->words, program, sizeof made_->words);
    made_->fixed = fixed;
    generated_ = true;
  }
  ready_ = true;
  fixed_ = fixed;
  FillFloatTables(code_ + kCodeBytes);
  s64* const table = reinterpret_cast<s64*>(code_ + kCodeBytes);
  for (u32 c = 0; c < 64; ++c) table[c] = s32(u32(d.coefficients[c]) << 19) >> 19;
  coefficientsKnown_ = true;
  return true;
}

}  // namespace nemrecomp::sound
