// The sound processor's share of one output sample: 256 of its clocks. Sound programs wait by
// counting a data register down in a loop of its own (SUBQ.L #q,Dn with BNE.S back to it, or DBRA
// Dn to itself); once one pass of such a loop has run plainly, the passes after it repeat it
// exactly, so those that fit before the sample's end are counted instead of run.
#include <algorithm>
#include <vector>

#include "console/machine/machine.h"

namespace nemrecomp::machine {

namespace {

// Within one sample nothing but the processor itself moves: the chip changes its interrupt
// level only when it makes a sample or is written, and a counting loop writes nothing. A pass
// that took no interrupt therefore leaves the next one to take none either.
enum class CountingLoop { kNone, kSubtractAndBranch, kDecrementAndBranch };

u16 SoundWord(const std::vector<u8>& ram, u32 at) { return u16(ram[at] << 8 | ram[at + 1]); }

CountingLoop CountingLoopAt(const std::vector<u8>& ram, u32 pc) {
  if ((pc & 1) != 0 || pc > ram.size() - 4) return CountingLoop::kNone;
  const u16 first = SoundWord(ram, pc), second = SoundWord(ram, pc + 2);
  if ((first & 0xF1F8) == 0x5180 && second == 0x66FC) return CountingLoop::kSubtractAndBranch;
  if ((first & 0xFFF8) == 0x51C8 && second == 0xFFFE) return CountingLoop::kDecrementAndBranch;
  return CountingLoop::kNone;
}

}  // namespace

u64 Machine::RunSoundCpu(u64 run) {
  // Only where a sample starts: the processor spends its time in such loops, and testing after
  // every instruction would cost the rest of a program more than the loops save.
  for (int tries = 0; tries < 2 && run < 256; ++tries) {
    const u32 pc = m68k.pc;
    const CountingLoop loop = m68k.stopped ? CountingLoop::kNone : CountingLoopAt(soundRam, pc);
    if (loop == CountingLoop::kNone) {
      // Perhaps on the branch back of a loop: one instruction on, it may stand at its start.
      run += m68k.Step();
      continue;
    }
    const u16 word = SoundWord(soundRam, pc);
    const u32 n = word & 7;
    CountedLoop& seen = countedLoop;
    const bool known = seen.pc == pc && seen.word == word && seen.level == m68k.interruptLevel &&
                       seen.level7Seen == m68k.level7Seen && seen.mask == m68k.mask;
    if (!known) {
      const u64 from = run;
      const u32 stack = m68k.a[7];
      if (loop == CountingLoop::kSubtractAndBranch) {
        run += m68k.Step();
        if (m68k.pc != pc + 2 || run >= 256) break;
      }
      run += m68k.Step();
      // An interrupt taken on the way pushes to the stack, wherever its handler lies.
      if (m68k.pc != pc || m68k.a[7] != stack || run - from == 0) break;
      seen = {pc, word, m68k.interruptLevel, m68k.level7Seen, m68k.mask, run - from};
      if (run >= 256) break;
    }
    // A pass that took no interrupt went back to the start; the passes that would run whole
    // before the sample's end and still branch back are counted.
    // Both fit a sample's 256 clocks: the narrow divide is the quicker one.
    const u32 cost = u32(seen.clocks);
    u32 passes = (255 - u32(run)) / cost;
    if (loop == CountingLoop::kSubtractAndBranch) {
      const u32 field = (word >> 9) & 7;
      const u32 q = field ? field : 8;
      // Each pass must leave the register above zero, so that its branch is taken.
      if (m68k.d[n] == 0) break;
      // Nearly every such loop counts down by one.
      passes = std::min(passes, q == 1 ? m68k.d[n] - 1 : (m68k.d[n] - 1) / q);
      m68k.d[n] -= passes * q;
      // The flags the counted passes would leave are set again by the next SUBQ.L, which runs
      // plainly before the sample ends.
    } else {
      // DBRA counts the low word down to -1; it leaves the flags as they are.
      const u32 count = m68k.d[n] & 0xFFFF;
      passes = std::min(passes, count);
      m68k.d[n] = (m68k.d[n] & 0xFFFF0000u) | (count - passes);
    }
    run += u64(passes) * cost;
    break;
  }
  while (run < 256) run += m68k.Step();
  return run;
}

}  // namespace nemrecomp::machine
