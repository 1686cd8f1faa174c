// The effects program compiled for running: each step's fields taken apart once, its shape (input
// source, Y source, shift mode) turned into one of a set of kernels, and each run of empty steps
// measured so that a stretch of steps run back to back can jump over the part that changes nothing.
#pragma once

#include <array>

#include "console/sound/dsp.h"
#include "console/sound/dsp_native.h"

namespace nemrecomp::sound {

// Effect outputs kept as they stand at points of a run of steps: bit j of `times` copies effect
// output (`first` + j) & 15 into `into` once the run has gone through 4 (j + 1) steps.
struct EffectWatch {
  u32 times = 0;
  u32 first = 0;
  s16* into = nullptr;
};

class DspProgram {
 public:
  struct alignas(32) Entry {
    u32 flags;      // DspDecoded's flags
    u32 bNegate;    // 0 or all ones
    u32 bKeep;      // all ones, or 0 when B is zero
    u32 tableMask;  // all ones for a table address (off the ring), else 0
    // accumulator as B << 7 | plain << 6 | input kind << 4 | Y select << 2 | shift mode, or kEmpty:
    // the kernel of a step run alone
    u16 kind;
    u16 front;  // the shape of the step run in a stretch: whole, or a plain step's front half
    u8 back;    // a plain step's back half in a stretch
    u8 ySelect;
    u8 increment;
    u8 input, tempRead, tempWrite, coefficient, address, effect, memory;
    u8 runEnd;  // the first step at or after this one whose word is not zero (128 if none)
    // Set when the step before is a plain one that writes the temporary value this one takes as X.
    bool tempFromLast;
    // What a stretch takes of the step from the block, filled in by the first stretch after a
    // compile or a write of the coefficients or the address memory: the handlers of `front` and
    // `back` (their addresses are only known there), the coefficient sign-extended and the
    // address word plus the increment.
    const void* frontAt;
    const void* backAt;
    s32 y;
    u32 aim;
    // The effect output the step last wrote in a stretch, for the watches read after it.
    mutable s16 written;
    u8 raw;  // 1 for an access in the raw form, else 0
    // A read as the stretches of programs without whole steps hold it in flight: the read bit,
    // with the raw bit for the raw form (see Registers).
    u8 access;
  };
  // A step's entry fills one cache line.
  static_assert(sizeof(Entry) == 64);
  static constexpr u16 kEmpty = 256;

  DspProgram();
  // Every step again, from the block's program words.
  void Compile(const Dsp& d);
  // Step n again after a write of one of its words.
  void Recompile(const Dsp& d, u32 n);
  // After a write of the block's coefficients or address memory: stretches take them again.
  void BlockWritten() {
    threaded_ = 0;
    machineCode_.CoefficientsWritten();
  }
  bool Empty(u32 n) const { return ops_[n & 127] == 0; }
  // Whether a step writes at a table address, which can lie anywhere in the 64K words from the
  // ring's base; the others write inside the ring.
  bool TableWrites() const { return tableWrites_; }
  // Whether a step takes the external input as its input.
  bool ReadsExternal() const;
  // For a step below the program length, where the run of empty steps from it ends: the first
  // step with an instruction, or the program's end.
  u32 RunEnd(u32 n, u32 length) const {
    const u32 end = steps_[n & 127].runEnd;
    return end < length ? end : length;
  }

  // For each effect output, bit t: one of the four steps from `first` + 4t on (round the program)
  // that run, those below `length`, writes it.
  const std::array<u32, 16>& EffectSlotTimes(u32 first, u32 length);
  // A number for EffectSlotTimes' last answer, shared with no other answer of any program: what
  // was worked out from an answer holds while the number is the same.
  u32 EffectSlotTimesStamp() const { return effectStamp_; }

  // Runs step n (below the program length) and nothing else; the step counter stays. A step whose
  // word no longer matches is compiled again first, whoever changed the word.
  void RunStep(Dsp& d, u32 n) {
    n &= 127;
    if (ops_[n] != d.program[n]) [[unlikely]] Recompile(d, n);
    runs_[n](d, steps_[n]);
  }

  // Runs `count` steps in a row from the step counter with nothing else in between: the step
  // counter moves on, passes end, steps past the program's end do what they do. `zeroRan` is
  // whether the last running step was an empty one with nothing changed since; a run of empty
  // steps after one leaves everything as it was and is jumped over. The program words must match
  // the compiled steps, and a write of the coefficients or the address memory must have been told
  // (BlockWritten).
  void Run(Dsp& d, u32 count, bool& zeroRan, const EffectWatch& watch = {}) const;

  // Whether Run may use the program's machine code where the host has it (on by default); off,
  // it always runs the threaded code. `anyLength`: even for a program so long that the threaded
  // code runs it faster (for tests).
  void UseMachineCode(bool on, bool anyLength = false) {
    machineCodeOn_ = on;
    machineCodeAnyLength_ = anyLength;
    machineCode_.Forget();
  }
  // Whether the last Run went through machine code.
  bool RanMachineCode() const { return ranMachineCode_; }

 private:
  void Measure();
  void RunMachineCode(Dsp& d, u32 count, bool& zeroRan) const;
  // After a run of `count` steps from step `first`: each watched effect output as the last step
  // before its point that ran and wrote it left it (`written(n)`, what step n wrote in the run),
  // or as it stood before the run (`before`) where none did.
  template <class Written>
  void KeepWatched(const EffectWatch& watch, u32 first, u32 count, u32 length, const s16* before,
                   Written written) const;
  // Run's stretches: whole steps (see wholeSteps_) on the stretch's registers, or on the block.
  template <bool kWholeOnRegisters>
  void Stretches(Dsp& d, u32 count, bool& zeroRan) const;
  using RunFn = void (*)(Dsp& d, const Entry& e);
  // One past the last: a stretch's end is marked by pointing the entry there at its end.
  mutable Entry steps_[129];
  // The entries' coefficients and address words are filled in, and the handlers of which of
  // Stretches' two forms (1: whole steps on the block, 2: on the stretch's registers), or 0.
  mutable u8 threaded_ = 0;
  RunFn runs_[128];  // each step's kernel on its own, for a step run alone
  u64 ops_[128];  // the words the steps were compiled from
  bool tableWrites_ = false;
  bool tableSteps_ = false;  // whether any step aims at a table address
  // A step runs whole (it loads the Y latch, the fraction or the address register, or adds the
  // address register). Stretches then run such steps on their registers, at some cost to the
  // others' code, which a program without them is spared.
  bool wholeSteps_ = false;
  // For effect output k and step n: the last step at or before n that writes k, or kNoWriter.
  static constexpr u8 kNoWriter = 0xFF;
  u8 lastWriter_[16][128];
  // Which step's output each watched effect output takes (kNoWriter: the one before the run), for
  // the last watches and run asked; a program change drops it. The chip asks the same every sample.
  struct WatchPlan {
    bool known = false;
    u32 times = 0, watchFirst = 0, first = 0, count = 0, length = 0;
    u32 size = 0;
    u8 effect[32];
    u8 step[32];
  };
  mutable WatchPlan watchPlan_;
  // EffectSlotTimes' last answer and what it was asked; a program change drops it.
  bool effectTimesKnown_ = false;
  u32 effectFirst_ = 0, effectLength_ = 0;
  u32 effectStamp_ = 0;
  std::array<u32, 16> effectTimes_{};
  // The program's machine code, made from ops_ at the first Run after they change.
  mutable DspNative machineCode_;
  mutable bool ranMachineCode_ = false;
  bool machineCodeOn_ = DspNative::kSupported;
  bool machineCodeAnyLength_ = false;
};

}  // namespace nemrecomp::sound
