/*
 * Runs one call of a routine twice from the same starting state and compares the two outcomes.
 * CheckLift saves the machine, runs the rewrite, copies its result into the shared Buffers, puts
 * the machine back and lets the interpreter run the game's own code. Differences then sets the
 * live machine, which holds the game's result, against the copies. During each run
 * g_hardwareWrites points at that run's list, so writes to hardware are compared in order as well.
 * The buffers are static and the hook is global, so checks must not nest or overlap.
 */
#include "console/game_side/lift_check.h"

#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>
#include <vector>

#include "console/archive.h"
#include "console/machine/machine.h"
#include "console/runtime/code_tracking.h"
#include "console/runtime/guest.h"
#include "console/sh2/register_set.h"
#include "console/sh2/sh2.h"

namespace nemrecomp {

namespace {

using machine::HardwareWrite;
using machine::Machine;
using machine::SH2;

// Bounds each run, so a routine that never returns ends as "not compared" instead of hanging the
// process.
constexpr u64 kStepLimit = 20000000;
// Bit 16 of Lift::unreadMask stands for the T flag; bits 0 to 15 stand for r0 to r15.
constexpr u32 kUnreadT = 1u << 16;

using Registers = machine::RegisterSet;

Registers Take(const SH2& cpu) { return Registers::Of(cpu); }
void Put(SH2& cpu, const Registers& r) { r.PutInto(cpu); }

// Kept for the process: one check at a time uses them, and the copies are large.
struct Buffers {
  std::vector<u8> snapshot;
  Registers before, rewrite;
  std::vector<u8> highBefore, lowBefore, highRewrite, lowRewrite;
  std::vector<HardwareWrite> rewriteWrites, gameWrites;
};

Buffers& TheBuffers() {
  static Buffers buffers;
  return buffers;
}

// NEMRECOMP_LIFT_POKE, read at the first check: "name:addr=value,addr=value;name:...".
const std::string& Pokes() {
  static const std::string pokes = [] {
    const char* v = std::getenv("NEMRECOMP_LIFT_POKE");
    return std::string(v ? v : "");
  }();
  return pokes;
}

// Writes the bytes listed for this lift's name into guest memory. Addresses and values are both
// hexadecimal, and a value is cut to its low byte: "name:6001000=1,6001001=ff" stores 01 and FF. A
// pair that does not parse is skipped, and every item with a matching name is applied.
void ApplyPokes(SH2& cpu, const Lift& lift) {
  const std::string& pokes = Pokes();
  if (pokes.empty() || !lift.name) return;
  const std::string prefix = std::string(lift.name) + ":";
  size_t start = 0;
  while (start <= pokes.size()) {
    size_t end = pokes.find(';', start);
    if (end == std::string::npos) end = pokes.size();
    const std::string item = pokes.substr(start, end - start);
    if (item.compare(0, prefix.size(), prefix) == 0) {
      size_t p = prefix.size();
      while (p <= item.size()) {
        size_t comma = item.find(',', p);
        if (comma == std::string::npos) comma = item.size();
        const std::string pair = item.substr(p, comma - p);
        unsigned address = 0, value = 0;
        if (std::sscanf(pair.c_str(), "%x=%x", &address, &value) == 2) Access::Write8(cpu, address, u8(value));
        p = comma + 1;
      }
    }
    start = end + 1;
  }
}

// Reaching the return address is not enough, since a nested call may pass it with a far deeper
// stack: r15 must also lie within 0x1000 bytes of its entry value. One unsigned compare tests both
// sides: 0x10 below gives 0xFF0 and passes, 0x1004 below wraps to 0xFFFFFFFC and fails.
bool Back(const SH2& cpu, u32 returnAddress, u32 stack) {
  return cpu.PC == returnAddress && u32(cpu.R[15] - stack + 0x1000) <= 0x2000 && !cpu.inDelaySlot;
}

// Steps the interpreter until the call has come back to its caller; false when it never did.
template <typename BeforeStep>
bool RunBack(SH2& cpu, u32 returnAddress, u32 stack, BeforeStep before) {
  for (u64 steps = 0; steps < kStepLimit; ++steps) {
    if (Back(cpu, returnAddress, stack)) return true;
    before();
    // Cleared before every step so that no interrupt handler runs inside one of the two runs and
    // shows up as a difference.
    cpu.interruptPending = 0;
    cpu.cycles += cpu.RecompInterpretNext();
  }
  return Back(cpu, returnAddress, stack);
}

void CopyRam(const Machine& m, std::vector<u8>& high, std::vector<u8>& low) {
  high.assign(m.highRam.begin(), m.highRam.end());
  low.assign(m.lowRam.begin(), m.lowRam.end());
}

void RestoreRam(Machine& m, const std::vector<u8>& high, const std::vector<u8>& low) {
  std::memcpy(m.highRam.data(), high.data(), std::min(high.size(), m.highRam.size()));
  std::memcpy(m.lowRam.data(), low.data(), std::min(low.size(), m.lowRam.size()));
  // memcpy goes past the machine's own write path, so everything is marked as written here.
  m.written.MarkAll();
}

bool SameWrite(const HardwareWrite& a, const HardwareWrite& b) {
  return a.address == b.address && a.value == b.value && a.width == b.width;
}

void PrintWrites(const std::vector<HardwareWrite>& game, const std::vector<HardwareWrite>& rewrite) {
  const size_t n = std::max(game.size(), rewrite.size());
  for (size_t k = 0; k < n; ++k) {
    std::fprintf(stderr, "  %3zu", k);
    if (k < game.size()) std::fprintf(stderr, "   [%08X] = %-8X", game[k].address, game[k].value);
    if (k < rewrite.size()) std::fprintf(stderr, "   [%08X] = %-8X", rewrite[k].address, rewrite[k].value);
    std::fprintf(stderr, "\n");
  }
}

// The differences between the game's outcome (in the machine) and the rewrite's, as report text.
std::string Differences(const Machine& m, const SH2& cpu, const Lift& lift, LiftCheckRecord& record, const Buffers& b,
                        bool& unreadDiffers) {
  std::string text;
  char item[160];
  const std::vector<HardwareWrite>& game = b.gameWrites;
  const std::vector<HardwareWrite>& rewrite = b.rewriteWrites;
  bool writesDiffer = game.size() != rewrite.size();
  // k ends at the first write that differs. When one list is merely the start of the other, k is
  // the shorter length and the size test above has already found the difference.
  size_t k = 0;
  while (k < game.size() && k < rewrite.size() && SameWrite(game[k], rewrite[k])) ++k;
  if (k < game.size() && k < rewrite.size()) writesDiffer = true;
  if (writesDiffer) {
    std::snprintf(item, sizeof item, " hardware writes %zu/%zu, the first to differ: no. %zu", game.size(),
                  rewrite.size(), k);
    text += item;
    if (k < game.size()) {
      std::snprintf(item, sizeof item, " [%08X] = %X", game[k].address, game[k].value);
      text += item;
    }
    if (k < rewrite.size()) {
      std::snprintf(item, sizeof item, " / [%08X] = %X", rewrite[k].address, rewrite[k].value);
      text += item;
    }
    if (std::getenv("NEMRECOMP_LIFT_CHECK_WRITES") && (!game.empty() || !rewrite.empty()))
      PrintWrites(game, rewrite);
  }
  record.hardwareWrites += game.size();

  const Registers g = Take(cpu);
  const Registers& r = b.rewrite;
  for (unsigned n = 0; n < 16; ++n) {
    if (g.R[n] == r.R[n]) continue;
    // A register that the lift declares unread is only flagged, not reported, so it cannot by
    // itself make the call count as differing.
    if (lift.unreadMask & (1u << n)) {
      unreadDiffers = true;
    } else {
      std::snprintf(item, sizeof item, " r%u %08X/%08X", n, g.R[n], r.R[n]);
      text += item;
    }
  }
  if (g.PC != r.PC || g.PR != r.PR || g.GBR != r.GBR) {
    std::snprintf(item, sizeof item, " pc %08X/%08X pr %08X/%08X gbr %08X/%08X", g.PC, r.PC, g.PR, r.PR, g.GBR, r.GBR);
    text += item;
  }
  if ((g.SR ^ r.SR) & 1) {
    if (lift.unreadMask & kUnreadT)
      unreadDiffers = true;
    else
      text += (g.SR & 1) ? " T 1/0" : " T 0/1";
  }
  // The remaining SR bits: S (bit 1), the interrupt mask (bits 4 to 7), Q and M (bits 8 and 9). T
  // was handled above.
  if ((g.SR ^ r.SR) & 0x3F2) text += " SR";

  const u32 stack = b.before.R[15];
  u32 counted = 0;
  auto compare = [&](const std::vector<u8>& mine, const std::vector<u8>& theirs, u32 base, bool high) {
    const size_t n = std::min(mine.size(), theirs.size());
    for (size_t i = 0; i < n; ++i) {
      if (mine[i] == theirs[i]) continue;
      const u32 address = base + u32(i);
      if (high) {
        const u32 a = address & 0x7FFFFFF, s = stack & 0x7FFFFFF;
        // Skips up to 0x4000 bytes below the entry stack pointer: space the routine used for its
        // own frames, dead once it has returned. With r15 at 060FF000, differences from 060FB000
        // to 060FEFFF are ignored, while those at 060FF000 and above count. Masking lets a
        // mirrored stack address match.
        if (((a >> 20) & 0x7F) == ((s >> 20) & 0x7F) && a < s && s - a <= 0x4000) continue;
      }
      // All differing bytes are counted, but only the first four are spelled out.
      if (++counted <= 4) {
        std::snprintf(item, sizeof item, " [%08X] %02X/%02X", address, mine[i], theirs[i]);
        text += item;
      }
    }
  };
  compare(m.highRam, b.highRewrite, 0x06000000, true);
  compare(m.lowRam, b.lowRewrite, 0x00200000, false);
  if (counted > 4) {
    std::snprintf(item, sizeof item, " (and %u more bytes)", counted - 4);
    text += item;
  }
  return text;
}

}  // namespace

bool CheckLift(Runtime& rt, SH2& cpu, const Lift& lift, LiftCheckRecord& record) {
  Machine& m = cpu.machine;
  Buffers& b = TheBuffers();
  // Done before the snapshot, so both runs start from the poked memory.
  ApplyPokes(cpu, lift);

  Archive snapshot = Archive::Writer();
  // The buffer's storage is lent to the archive and taken back afterwards, which avoids a fresh
  // allocation for each check.
  snapshot.data = std::move(b.snapshot);
  snapshot.data.clear();
  m.Serialize(snapshot);
  b.snapshot = std::move(snapshot.data);
  b.before = Take(cpu);
  CopyRam(m, b.highBefore, b.lowBefore);
  const u64 cycles = cpu.cycles;
  const u32 entry = b.before.PC, returnAddress = b.before.PR, stack = b.before.R[15];

  b.rewriteWrites.clear();
  machine::g_hardwareWrites = &b.rewriteWrites;
  rt.liftCheckRunning = true;
  Guest guest(cpu);
  if (!lift.function || !lift.function(guest)) {
    rt.liftCheckRunning = false;
    machine::g_hardwareWrites = nullptr;
    return false;
  }
  // The rewrite may leave guest code still to run before the caller is reached; the interpreter
  // finishes it. When the call is already back, no step is taken.
  const bool rewriteBack = RunBack(cpu, returnAddress, stack, [] {});
  rt.liftCheckRunning = false;
  machine::g_hardwareWrites = nullptr;
  b.rewrite = Take(cpu);
  CopyRam(m, b.highRewrite, b.lowRewrite);

  // The restore must come after the rewrite's registers and RAM were copied, as it overwrites them
  // in the machine. Registers, RAM and the cycle count are then set from their own copies, so the
  // game's run begins exactly where the rewrite's did.
  Archive restore = Archive::Reader(std::move(b.snapshot));
  m.Serialize(restore);
  b.snapshot = std::move(restore.data);
  Put(cpu, b.before);
  RestoreRam(m, b.highBefore, b.lowBefore);
  cpu.cycles = cycles;

  b.gameWrites.clear();
  machine::g_hardwareWrites = &b.gameWrites;
  record.coverage.resize(lift.size / 2, false);
  const bool gameBack = RunBack(cpu, returnAddress, stack, [&] {
    // Marks the halfword about to execute: with entry 06010000, a PC of 06010006 sets index 3. A
    // PC below the entry wraps to a huge offset and fails the size test, so subroutines outside
    // the routine are not marked.
    const u32 at = (cpu.PC - entry) / 2;
    if (cpu.PC - entry < lift.size && at < record.coverage.size()) record.coverage[at] = true;
  });
  machine::g_hardwareWrites = nullptr;
  // RunBack kept clearing interruptPending, so it has to be worked out again before normal running
  // goes on.
  cpu.RecalcInterrupts();
  // A checked call is charged a flat 100 cycles, however many the game's code took.
  cpu.cycles = cycles + 100;
  machine::BumpCodeEpoch();

  // If either run hit the step limit its state is from mid-routine, and comparing it would mean
  // nothing. The call still counts as handled, hence true.
  if (!rewriteBack || !gameBack) {
    ++record.notCompared;
    if (record.messagesLeft) {
      --record.messagesLeft;
      std::fprintf(stderr, "rewrite %s: a call cannot be compared (the game's code did not come back)\n",
                   lift.name ? lift.name : "");
    }
    return true;
  }

  ++record.compared;
  bool unreadDiffers = false;
  const std::string text = Differences(m, cpu, lift, record, b, unreadDiffers);
  if (!text.empty()) {
    ++record.differ;
    if (record.messagesLeft) {
      --record.messagesLeft;
      std::fprintf(stderr,
                   "rewrite %s differs (the game's code/the rewrite):%s; called with r4-r7 %08X %08X %08X %08X from "
                   "%08X\n",
                   lift.name ? lift.name : "", text.c_str(), b.before.R[4], b.before.R[5], b.before.R[6],
                   b.before.R[7], returnAddress);
    }
  } else if (unreadDiffers) {
    // Counted only when nothing else differed; a call with a real difference goes into differ
    // alone.
    ++record.onlyUnread;
  }
  return true;
}

}  // namespace nemrecomp
