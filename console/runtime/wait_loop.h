// Wait loops: a loop whose pass reads memory or a device's status, tests what it read and branches
// back to its first instruction, with no store and no register carried from one pass into the next.
// Within one run of a processor nothing outside it moves, so once a pass has read only settled
// places every later pass repeats it exactly: the passes left up to the limit are counted, cycles
// and slow-access counters alike, instead of run.
#pragma once

#include "console/runtime/code_tracking.h"
#include "console/types.h"

namespace nemrecomp::machine {
class SH2;
}

namespace nemrecomp {

// Registers read and written by an instruction that may stand in a polling loop (bit 16 = T);
// false for kinds that may not.
bool PollingUse(u16 op, u32& reads, u32& writes);

// A read whose value changes only by a store or at the machine's next event, that costs no wait
// cycles and changes nothing but the slow-access counters: work RAM, the ROM area and the VDP2
// registers, below the cache and on-chip areas.
inline bool SettledRead(u32 address, u32 size) {
  if ((address & 0xC6000000) == 0x06000000) return true;
  if (address >= 0x60000000) return false;
  const u32 p = address & 0x07FFFFFF & ~(size - 1);
  if (p < 0x00100000 || (p >> 20) == 0x02 || p >= 0x06000000) return true;
  return p >= 0x05F80000 && p + size <= 0x05FE0000;
}

// What one pass started from: the cycle count and the slow-access counters.
struct WaitPass {
  u64 cycles;
  u64 activity;
  u64 hardware;
};
inline WaitPass PassFrom(u64 cycles) { return {cycles, machine::g_activity[0], machine::g_hardware}; }

// After a whole pass that began at `from` and ended at `cycles` below `limit`: the passes that the
// loop would still run before reaching the limit, each as long as this one and counting the same
// slow accesses.
inline void WholePasses(u64& cycles, u64 limit, const WaitPass& from) {
  const u64 cost = cycles - from.cycles;
  if (cost == 0 || cycles >= limit) return;
  const u64 span = limit - cycles + cost - 1;
  // A slice is far shorter than 2^32 cycles, and the narrow divide is the quicker one.
  const u64 passes = (span | cost) >> 32 ? span / cost : u32(span) / u32(cost);
  const u64 slow = machine::g_activity[0] - from.activity;
  const u64 hardware = machine::g_hardware - from.hardware;
  cycles += passes * cost;
  machine::g_activity[0] += passes * slow;
  machine::g_hardware += passes * hardware;
}

// The closing BT or BF of a wait loop that starts at the first of `words` instructions (guest byte
// order), or -1. Its loads must take their addresses from registers the pass never writes, so that
// the places a pass reads can be told from the registers at the end of any pass.
int WaitLoopEnd(const u8* code, u32 words);

// Whether every read of the wait loop at `pc`, ending at `loopEnd`, is settled at the processor's
// present registers.
bool WaitLoopSettled(const machine::SH2& cpu, const u8* code, int loopEnd, u32 pc);

}  // namespace nemrecomp
