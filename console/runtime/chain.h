// A translation that has reached its end going on into its successor itself, when the dispatcher
// would enter exactly that translation next with nothing to do in between but its entry's counts:
// the same tests, counts and idle test as the dispatcher's short path, made without returning to
// it. Whatever else (the budget spent, an interrupt due, a code write, another record at the
// successor's address) makes the translation return, and the dispatcher goes on as ever.
#pragma once

#include "console/runtime/block_tables.h"
#include "console/runtime/code_tracking.h"
#include "console/sh2/register_set.h"
#include "console/sh2/sh2.h"

namespace nemrecomp {

// What the dispatcher's short path keeps about the entry it is making, while it makes it; every
// field is set before a translation can read it (no clearing of the whole on every dispatch).
struct ChainState {
  const machine::SH2* cpu;
  u32 pc;
  // The translation that may be entered again at pc without the dispatcher (the loop cache holds
  // its record), else null.
  Translation again;
  // The side steps at the short path's last full test: while they stand still its answer stands.
  u64 mark;
  // Entries chains may still make before the translation returns, at the last count: a bound
  // on the host stack where calls are not turned into jumps.
  u32 depthLeft;
  // Entries at pc the short way (nothing happened, the registers moved on, no new snapshot due)
  // that may still be made, and how many could at the last count: each is one run of the record
  // and one miss of the idle test, counted with the others once the chain ends or leaves the
  // short way.
  u32 room;
  u32 roomCounted;
  // The idle test's state (the dispatcher's short path holds it here over its entries).
  u64 activity;
  u32 misses;
  machine::RegisterSet* snapshot;
};
inline constexpr u32 kLongestChain = 256;

// Set by the short path for the entry it makes, null while none is being made.
inline ChainState* g_chain = nullptr;

// Out of line: the same translation again off the short way (the whole idle test), and any other
// successor (the dispatcher's whole test for the successor's address).
bool ChainAgain(machine::SH2& cpu);
bool ChainToOther(machine::SH2& cpu, u64 limit, Translation successor);

// Whether a translation that has just left for `successor` (cpu.PC its address, every field set
// as for a return) may enter it now; true when that entry's steps are done.
[[gnu::always_inline]] inline bool Chain(machine::SH2& cpu, u64 limit, Translation successor) {
  ChainState* const c = g_chain;
  if (c == nullptr) return false;
  // Another processor's translations or a nested run are only reached through a dispatch or a
  // guest call, which move the side steps on: the processor need not be compared here. Neither
  // the delay slot flag nor the resume word needs a test either: a branch's end clears the one
  // and a translation sets the other only where it returns (the dispatcher clears it before an
  // entry).
  if (c->again == successor && cpu.PC == c->pc && machine::g_sideSteps == c->mark && cpu.cycles < limit &&
      !cpu.interruptPending) [[likely]] {
    if (c->room != 0 && machine::g_activity[0] == c->activity && cpu.R[0] != c->snapshot->R[0]) [[likely]] {
      --c->room;
      return true;
    }
    return ChainAgain(cpu);
  }
  return ChainToOther(cpu, limit, successor);
}

// A translation that touches nothing but the processor and ends on a branch back to its own start,
// run as a host loop with its registers in host locals. Nothing such a pass does can move the side
// steps, the activity, the chain state or the idle snapshot, so most of Chain's short way is
// decided once for all of it when the loop opens; each pass then asks only what a pass changes (the
// cycles, an interrupt, the room, the first register against the snapshot's).
class SelfLoop {
 public:
  SelfLoop(const machine::SH2& cpu, Translation self) : self_(self) { Open(cpu); }

  // Whether the pass just made may be followed by the next one here, as Chain's short way would.
  [[gnu::always_inline]] bool Again(u64 cyc, u64 limit, u8 interruptPending, u32 firstRegister) {
    if (cyc < limit && !interruptPending && room_ != 0 && firstRegister != firstRegister_) [[likely]] {
      --room_;
      return true;
    }
    return false;
  }

  // Where Again said no, with every field set as for a return and the registers back in the
  // processor: Chain for this translation, true when the next pass is to be made here.
  bool Chain(machine::SH2& cpu, u64 limit) {
    if (chain_ != nullptr) {
      chain_->room = room_;
      if (cpu.cycles < limit && !cpu.interruptPending && room_ != 0) {
        // Only the first register stopped the pass: Chain would make the whole idle test, which
        // moves nothing the loop opened on but the room and the snapshot.
        if (!ChainAgain(cpu)) return false;
        room_ = chain_->room;
        firstRegister_ = chain_->snapshot->R[0];
        return true;
      }
    }
    if (!nemrecomp::Chain(cpu, limit, self_)) return false;
    Open(cpu);
    return true;
  }

 private:
  // At the loop's head, with the processor as an entry finds it.
  void Open(const machine::SH2& cpu) {
    ChainState* const c = g_chain;
    chain_ = nullptr;
    room_ = 0;
    if (c == nullptr || c->again != self_ || cpu.PC != c->pc || machine::g_sideSteps != c->mark ||
        machine::g_activity[0] != c->activity)
      return;
    chain_ = c;
    room_ = c->room;
    firstRegister_ = c->snapshot->R[0];
  }

  Translation self_;
  ChainState* chain_;
  u32 room_;
  u32 firstRegister_;
};

}  // namespace nemrecomp
