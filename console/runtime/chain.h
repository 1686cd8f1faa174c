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

// What the dispatcher's short path keeps about the entry it is making, while it makes it.
struct ChainState {
  const machine::SH2* cpu = nullptr;
  u32 pc = 1;
  // The translation that may be entered again at pc without the dispatcher (the loop cache holds
  // its record), else null.
  Translation again = nullptr;
  // The side steps at the short path's last full test: while they stand still its answer stands.
  u64 mark = 0;
  // How many more entries chains may make before the translation returns (bounds the host stack
  // where calls are not turned into jumps), and how many there were when last counted: the
  // entries made again at pc since then are counted in the record's runs once it moves on.
  u32 room = 0;
  u32 roomCounted = 0;
  // The idle test's state (the dispatcher's short path holds it here over its entries).
  u64 activity = 0;
  u32 misses = 0;
  machine::RegisterSet* snapshot = nullptr;
};
inline constexpr u32 kLongestChain = 256;

// Set by the short path for the entry it makes, null while none is being made.
inline ChainState* g_chain = nullptr;

// The idle test made before every entry: a processor whose registers stay the same while nothing
// else happens is spinning. The activity seen and the count of misses are passed apart so that
// the short path can keep them beside its other state.
[[gnu::always_inline]] inline void IdleTest(machine::RegisterSet& snapshot, u64& activity, u32& misses,
                                            machine::SH2& cpu) {
  const u64 now = machine::g_activity[0];
  if (activity != now) [[unlikely]] {
    activity = now;
    snapshot = machine::RegisterSet::Of(cpu);
    misses = 0;
    cpu.idle = 0;
  } else if (snapshot.Matches(cpu)) {
    cpu.idle = 1;
  } else if (++misses >= 0x101) [[unlikely]] {
    snapshot = machine::RegisterSet::Of(cpu);
    misses = 0;
  }
}

// One processor flag the translation has just stored, read alone: a load joined with its
// neighbours would span several fresh byte stores and wait until they are all written.
[[gnu::always_inline]] inline u8 Flag(const u8& flag) { return __atomic_load_n(&flag, __ATOMIC_RELAXED); }

// Any successor other than the same translation again: the dispatcher's full test for the
// successor's address, out of line.
bool ChainToOther(machine::SH2& cpu, u64 limit, Translation successor);

// Whether a translation that has just left for `successor` (cpu.PC its address, every field set
// as for a return) may enter it now; true when that entry's steps are done.
[[gnu::always_inline]] inline bool Chain(machine::SH2& cpu, u64 limit, Translation successor) {
  ChainState* const c = g_chain;
  if (c == nullptr) return false;
  // Another processor's translations or a nested run are only reached through a dispatch or a
  // guest call, which move the side steps on: the processor need not be compared here.
  if (c->again == successor && cpu.PC == c->pc && machine::g_sideSteps == c->mark && cpu.cycles < limit &&
      !cpu.interruptPending && !Flag(cpu.inDelaySlot) && !cpu.resumeWord && c->room != 0) [[likely]] {
    --c->room;
    IdleTest(*c->snapshot, c->activity, c->misses, cpu);
    return true;
  }
  return ChainToOther(cpu, limit, successor);
}

}  // namespace nemrecomp
