// Guest calls made as host calls, the return stack that lets the dispatcher take a caller up again
// when its callee stopped half-way, and running an entry record.
#include <algorithm>

#include "console/runtime/code_tracking.h"
#include "console/runtime/runtime.h"
#include "console/runtime/wait_loop.h"
#include "console/sh2/sh2.h"

namespace nemrecomp {

namespace {

using machine::Op;
using machine::SH2;

u16 Word(const u8* p) { return u16((p[0] << 8) | p[1]); }


// A record's entries in one shape: with a null `entries`, the record is a single stretch of code
// held in `single` at offset 0.
struct Table {
  const FunctionEntry* entries;
  u16 count;
  FunctionEntry single;
};

// The entry of `table` with the given offset, or -1.
int EntryAt(const Table& t, s64 offset, bool singleFindable) {
  if (!t.entries) return offset == 0 && singleFindable ? 0 : -1;
  for (u16 i = 0; i < t.count; ++i)
    if (t.entries[i].offset == offset) return i;
  return -1;
}

const FunctionEntry& EntryOf(const Table& t, int i) { return t.entries ? t.entries[i] : t.single; }

// Whether the pass that has just closed at instruction `closedAt` of record `r` and gone back to its
// start at `pc` was a pass of a wait loop over settled reads.
bool WaitPassClosed(EntryRecord* r, const SH2& cpu, u32 closedAt, u32 pc) {
  // -2 marks a record not examined yet; the answer is kept in the record, and the cap of 127 words
  // lets a word index fit s8.
  if (r->waitLoopEnd == -2) r->waitLoopEnd = s8(WaitLoopEnd(r->code, std::min<u32>(r->codeBytes / 2, 127)));
  return r->waitLoopEnd >= 0 && u32(r->waitLoopEnd) == closedAt && WaitLoopSettled(cpu, r->code, r->waitLoopEnd, pc);
}

void Interpret(SH2& cpu, EntryRecord* r, u32 index, u64 limit) {
  Table t{nullptr, 1, {0, r->codeBytes, r->code}};
  if (r->functionRecord) {
    t.entries = r->functionRecord->entries;
    t.count = r->functionRecord->entryCount;
  }
  // A sync point's own start is not found, so a loop back to it returns to the dispatcher, which
  // decides about the pause there.
  const bool singleFindable = !r->syncPoint;
  int cur = index < t.count ? int(index) : 0;
  // Unsigned wrap-around handles a negative offset: PC 0x06004010 at offset -0x10 gives base
  // 0x06004020.
  const u32 base = cpu.PC - u32(EntryOf(t, cur).offset);

  for (;;) {
    const FunctionEntry& e = EntryOf(t, cur);
    const u32 count = e.codeBytes / 2;
    const u32 startPc = base + u32(e.offset);
    bool toNext = count == 0;
    bool stop = false;
    u32 closedAt = ~0u;
    const WaitPass pass = PassFrom(cpu.cycles);
    for (u32 j = 0; j < count && !toNext && !stop; ++j) {
      const u16 op = Word(e.code + 2 * j);
      const Op kind = Op(machine::g_opKinds[op]);
      cpu.RecompInterpretNext();
      cpu.cycles += machine::g_opCycles[op];
      if (cpu.inDelaySlot) {
        if (j + 1 < count) {
          cpu.RecompInterpretNext();
          cpu.cycles += machine::g_opCycles[Word(e.code + 2 * (j + 1))];
        } else {
          // The slot lies past the stored bytes, so its cycles come from the interpreter's return
          // value instead of a stored word.
          cpu.cycles += cpu.RecompInterpretNext();
        }
        if (cpu.inDelaySlot) return;
        if (kind == Op::BFS || kind == Op::BTS || kind == Op::BRA) {
          toNext = true;
          break;
        }
        // The call and its slot must be the entry's last two words, so that the return address is
        // the entry's end: with 8 bytes at offset 0, the call is word 2 and the return offset 8.
        if ((kind == Op::BSR || kind == Op::BSRF || kind == Op::JSR) && j + 2 == count) {
          const s64 retOff = s64(e.offset) + e.codeBytes;
          const int ret = t.entries ? EntryAt(t, retOff, false) : -1;
          if (Call(cpu, limit, ret, base + u32(retOff)) && ret >= 0) {
            cur = ret;
            goto next_entry_code;
          }
          return;
        }
        return;
      }
      if (cpu.interruptPending) return;
      if (cpu.PC != startPc + 2 * (j + 1)) {
        if (kind == Op::BF || kind == Op::BT) {
          toNext = true;
          closedAt = j;
          break;
        }
        return;
      }
      if (j + 1 == count) toNext = true;
    }
    if (!toNext) return;
    {
      const s64 off = s64(cpu.PC) - s64(base);
      const int n = EntryAt(t, off, singleFindable);
      if (n < 0) return;
      if (cpu.interruptPending) {
        // Stored plus one, since zero means that nothing stopped half-way.
        cpu.resumeWord = u32(n) + 1;
        return;
      }
      const bool forward = off > EntryOf(t, cur).offset;
      // A wait loop's later passes would repeat this one up to the limit.
      if (!t.entries && off == 0 && cpu.cycles < limit && WaitPassClosed(r, cpu, closedAt, cpu.PC))
        WholePasses(cpu.cycles, limit, pass);
      cur = n;
      // Forward steps skip the limit test; a loop needs a step that is not forward, so it still
      // meets the limit.
      if (!forward && cpu.cycles >= limit) {
        cpu.resumeWord = u32(n) + 1;
        return;
      }
    }
  next_entry_code:;
  }
}

}  // namespace

void RunRecord(Runtime& rt, SH2& cpu, EntryRecord* r, u32 index, u64 limit) {
  CallState& cs = rt.For(cpu).call;
  // Runs nest through Call, so the outer run's record is put back afterwards.
  EntryRecord* kept = cs.current;
  cs.current = r;
  cpu.resumeWord = 0;
  if (rt.options.mode == 2 && r->function)
    r->function(cpu, limit, index);
  else
    Interpret(cpu, r, index, limit);
  cs.current = kept;
  KeepResume(cs, cpu, r);
}

// True means the callee came back and the caller may go on at `entryAfterCall`. False does not
// mean that nothing ran: the callee may have moved the registers and cycles, so the caller must
// return to the dispatcher.
bool Call(SH2& cpu, u64 limit, int entryAfterCall, u32 returnPc) {
  Runtime* rtp = TheRuntime();
  if (!rtp) return false;
  Runtime& rt = *rtp;
  ++machine::g_sideSteps;
  if (!rt.callsAsCalls || cpu.interruptPending || cpu.cycles >= limit) return false;
  CallState& cs = rt.For(cpu).call;
  if (cs.depth >= 128) return false;
  const u32 pc = cpu.PC;
  if ((pc & 0xC0000001) || !InWorkRam(pc)) return false;
  u32 offset = 0;
  CodeRegion* region = rt.RegionOf(pc, offset);
  // The dispatcher tries the start-up services before this region's code, so calls into it are
  // left to the dispatcher.
  if (!region || region == &rt.regions[2]) return false;

  EntryRecord* taken = nullptr;
  u32 index = 0;
  for (EntryRecord* e = region->candidates[(offset & ~1u) / 2]; e && !taken; e = e->next) {
    // A lift met before a match must get its try first, which the dispatcher gives it.
    if (e->lift) return false;
    if (e->instruction != 0) continue;
    taken = Candidate(rt, *region, offset, e, index);
  }
  if (!taken || !taken->function || taken->singleStep || taken->syncPoint) {
    ++rt.callsRefused;
    return false;
  }
  if (entryAfterCall < 0) ++rt.callsWithoutReturn;
  const bool push = entryAfterCall >= 0 && cs.current;
  size_t pushedLength = 0;
  ReturnRecord pushed{cs.current, entryAfterCall, returnPc};
  if (push) {
    if (cs.returnStack.size() >= 256) cs.returnStack.erase(cs.returnStack.begin());
    cs.returnStack.push_back(pushed);
    pushedLength = cs.returnStack.size();
  }
  ++taken->runs;
  ++rt.callsMade;
  ++cs.depth;
  RunRecord(rt, cpu, taken, index, limit);
  --cs.depth;
  if (!push) return false;
  // The pushed record is not popped here, so the dispatcher can take the caller up when the guest
  // reaches `returnPc`.
  if (cs.resumeEntry || cpu.inDelaySlot || cpu.interruptPending || cpu.cycles >= limit || cpu.PC != returnPc)
    return false;
  // Work inside the callee may have cut or shifted the stack; the caller goes on only if its
  // record is still in place.
  if (cs.returnStack.size() < pushedLength || !(cs.returnStack[pushedLength - 1] == pushed)) return false;
  // The callee may have written over the caller's code.
  if (!VerifyFunctionAt(rt, pushed.caller, u32(entryAfterCall), returnPc)) return false;
  cs.returnStack.resize(pushedLength - 1);
  ++rt.callsReturned;
  return true;
}

}  // namespace nemrecomp
