// The effects program as x86-64 machine code: one function for the whole pass, each step's fields
// as immediates, the processor's registers in host registers, runs of empty steps jumped over.
// Made from the program words and the few registers that hold between passes (the ring, the
// program's length), so only a change of those makes it again: the coefficients are read from a
// table beside the code, refilled when they are written, and the address memory from the block as
// the steps run.
#pragma once

#include <cstddef>
#include <memory>

#include "console/sound/dsp.h"

namespace nemrecomp::sound {

class DspNative {
 public:
  // Whether this host can run generated code at all.
  static constexpr bool kSupported =
#if defined(__x86_64__) && defined(__linux__)
      true;
#else
      false;
#endif
  // Room for the code of any 128 words, with a margin; the generator refuses to go past it.
  static constexpr size_t kCodeBytes = 160 * 1024;
  // The most the steps' code may take; a longer program is left to the threaded code.
  static constexpr size_t kStepBytes = 12 * 1024;
  // After the code, never executable: the coefficients sign-extended, as the code reads them,
  // then each step's last effect output written.
  static constexpr size_t kDataBytes = 4096;
  static constexpr size_t kWrittenAt = kCodeBytes + 64 * 8;
  // Then the tables of the 16-bit float form: by sign and exponent, what a read's mantissa is
  // turned by and what it is scaled by; by the top bit of a write's magnitude, its scale and
  // exponent field.
  static constexpr size_t kDecodeAt = kWrittenAt + 2 * 128;
  static constexpr size_t kEncodeAt = kDecodeAt + 2 * 8 * 32;
  static_assert(kEncodeAt + 12 * 32 <= kCodeBytes + kDataBytes);

  DspNative() = default;
  ~DspNative();
  // A copy starts without code: it makes its own when first asked.
  DspNative(const DspNative&) {}
  DspNative(DspNative&&) = delete;
  DspNative& operator=(const DspNative&) {
    Forget();
    return *this;
  }

  // What of the block the code takes as fixed: the ring, the program's length, whether written
  // pages are marked.
  struct Fixed {
    u32 ringBase = 0, ringMask = 0, length = 0;
    bool pages = false;
    bool operator==(const Fixed&) const = default;
  };
  static Fixed FixedOf(const Dsp& d) { return {d.ringBase, d.ringMask, d.programLength, d.ramPages != nullptr}; }

  // Code for the program's words and the block's coefficients, made again only after Forget (the
  // words changed) or CoefficientsWritten; false when no code could be made (no executable
  // memory, or code past the bound), and then Run must not be used until the words change.
  // `anyLength`: code even for a program past kStepBytes (for tests).
  // What the code takes as fixed is folded into it too, so a change of it makes it again.
  bool Prepare(const u64 (&program)[128], const Dsp& d, bool anyLength) {
    if (ready_ && coefficientsKnown_ && fixed_ == FixedOf(d)) [[likely]] return true;
    return !failed_ && PrepareAgain(program, d, anyLength);
  }
  bool Failed() const { return failed_; }
  void Forget() {
    ready_ = failed_ = coefficientsKnown_ = false;
  }
  void CoefficientsWritten() { coefficientsKnown_ = false; }

  // Runs `count` steps (at least one) from step `first`, all below the program length and
  // inside the pass, on the block, with no read and write both in flight; `zero` is whether the
  // last step run was an empty one with nothing changed since. Returns the same for the last step
  // this run ran.
  bool Run(Dsp& d, u32 first, u32 count, bool zero) const {
    const u32 at = first + count == fixed_.length && (d.ringOffset & 127) + made_->tempReach <= 128
                       ? made_->toEnd[first]
                       : made_->entries[first];
    return reinterpret_cast<Entry>(code_)(&d, code_ + at, count, zero ? 1 : 0) != 0;
  }

  // The effect output step n wrote when it last ran.
  s16 Written(u32 n) const { return reinterpret_cast<const s16*>(code_ + kWrittenAt)[n & 127]; }
  // For a step run some other way.
  void SetWritten(u32 n, s16 v) { reinterpret_cast<s16*>(code_ + kWrittenAt)[n & 127] = v; }

  // Whether the block's registers hold values the generated code keeps as the steps do (single
  // bits, a bank of 0 or 16, a step inside the pass, a ring of at most 64K words); else the
  // threaded code runs.
  static bool Runnable(const Dsp& d) {
    return (d.readPending | d.writePending | d.readRaw) <= 1 && (d.bank == 0 || d.bank == 16) &&
           d.stepCounter < 128 && d.programLength <= 128 && d.ringMask <= 0xFFFF && d.ram != nullptr;
  }

 private:
  // The code's one way in: it loads the registers and goes to `step`.
  using Entry = u32 (*)(Dsp* d, const u8* step, u32 count, u32 zero);
  bool Generate(const u64 (&program)[128], Fixed fixed, bool anyLength);
  bool PrepareAgain(const u64 (&program)[128], const Dsp& d, bool anyLength);

  // What the code was made from and each step's way in, from code_; apart from the object so
  // that a program holding one stays small.
  struct Made {
    u64 words[128];
    Fixed fixed;
    u32 entries[128];
    u32 toEnd[128];  // the ways in of a run to the program's end
    u32 tempReach;  // the temporaries such a run reaches from the ring's offset
  };
  u8* code_ = nullptr;  // kCodeBytes, executable or writable, never both
  bool ready_ = false;
  bool failed_ = false;  // the last words could not be made into code
  bool generated_ = false;  // the code in the mapping is made from made_->words
  bool coefficientsKnown_ = false;  // the table after the code holds the block's coefficients
  Fixed fixed_;  // what the code in use was made for
  std::unique_ptr<Made> made_;
};

}  // namespace nemrecomp::sound
