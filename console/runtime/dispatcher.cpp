// The dispatcher: for each program counter, what runs there — a start-up service, a lift, a
// translation whose stored code still matches memory, a resumed function, a cached loop, or a block
// cut from memory and interpreted.
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>

#include "console/boot/hle.h"
#include "console/fnv1a.h"
#include "console/machine/machine.h"
#include "console/runtime/chain.h"
#include "console/runtime/code_tracking.h"
#include "console/runtime/guest.h"
#include "console/runtime/runtime.h"
#include "console/sh2/sh2.h"

namespace nemrecomp {

namespace {

using machine::SH2;

constexpr u32 kHostReturn = 0x0FFFFFF0;

void Touch(SH2& cpu) {
  cpu.idle = 0;
  ++machine::g_activity[0];
}

char Letter(const SH2& cpu) { return cpu.isMaster ? 'M' : 'S'; }

void RegisterLine(const SH2& cpu) {
  std::fprintf(stderr, "PC=%08X PR=%08X SR=%03X GBR=%08X R:", cpu.PC, cpu.PR, cpu.SR, cpu.GBR);
  for (u32 r : cpu.R) std::fprintf(stderr, " %08X", r);
  std::fprintf(stderr, "\n");
}

bool SameRegisters(const IdleSnapshot& s, const SH2& cpu) { return s.registers.Matches(cpu); }

// A processor whose registers stay the same while nothing else happens is spinning. The activity
// seen and the count of misses are passed apart so that the short path can keep them with its
// other state.
inline void IdleTest(IdleSnapshot& s, u64& activity, u32& misses, SH2& cpu) {
  const u64 now = machine::g_activity[0];
  if (activity != now) [[unlikely]] {
    activity = now;
    s.registers = machine::RegisterSet::Of(cpu);
    misses = 0;
    cpu.idle = 0;
  } else if (SameRegisters(s, cpu)) {
    cpu.idle = 1;
  } else if (++misses >= 0x101) [[unlikely]] {
    s.registers = machine::RegisterSet::Of(cpu);
    misses = 0;
  }
}
inline void IdleTest(IdleSnapshot& s, SH2& cpu) { IdleTest(s, s.activity, s.misses, cpu); }

void WatchPoint(Runtime& rt, SH2& cpu) {
  for (u32 i = 0; i < 64; ++i) {
    const WatchRecord& w = rt.ring[(rt.ringNext + i) % 64];
    std::fprintf(stderr, "%c %08X -> %08X sr=%03X pr=%08X sp=%08X\n", w.isMaster ? 'M' : 'S', w.from, w.to, w.SR, w.PR, w.SP);
  }
  std::fprintf(stderr, "watch: %c reached %08X\n", Letter(cpu), cpu.PC);
  RegisterLine(cpu);
  if (const char* dump = std::getenv("NEMRECOMP_WATCH_DUMP")) {
    if (FILE* f = std::fopen(dump, "wb")) {
      std::fwrite(rt.machine->highRam.data(), 1, rt.machine->highRam.size(), f);
      std::fclose(f);
    }
  }
  std::fflush(stderr);
  std::exit(3);
}

void AfterRun(Runtime& rt, SH2& cpu, u32 from) {
  if (rt.watchPc != 0xFFFFFFFF) {
    rt.ring[rt.ringNext % 64] = {cpu.isMaster, from, cpu.PC, cpu.SR, cpu.PR, cpu.R[15]};
    ++rt.ringNext;
  }
  if (rt.callsHigh) {
    const u32 to = cpu.PC & 0x7FFFFFF;
    const u32 f = from & 0x7FFFFFE;
    if (to >= rt.callsLow && to < rt.callsHigh && !(f >= rt.callsLow && f < rt.callsHigh)) {
      CallCount& c = rt.callCounts[{to, f}];
      if (c.count++ == 0) c = {1, cpu.R[4], cpu.R[5], cpu.R[6], cpu.R[7], cpu.PR};
    }
  }
  if (rt.trace) {
    const u64 n = rt.dispatchCount++;
    if (rt.traceStartPc && (from & 0x7FFFFFE) == rt.traceStartPc) {
      rt.traceFrom = n;
      rt.traceTo += n;
      rt.traceStartPc = 0;
    }
    u64& h = rt.traceHash;
    auto mix = [&](u64 v) { h = FnvMix(h, v); };
    mix(cpu.PC);
    mix(cpu.cycles);
    mix(cpu.SR);
    for (u32 r : cpu.R) mix(r);
    if (n >= rt.traceFrom && n < rt.traceTo) {
      std::fprintf(rt.trace, "%llu %c blk=%08X pc=%08X cyc=%llu sr=%03X pr=%08X intr=%d%d ds=%d",
                   (unsigned long long)n, Letter(cpu), from, cpu.PC, (unsigned long long)cpu.cycles, cpu.SR, cpu.PR,
                   cpu.interruptPending, cpu.interruptsAllowed, cpu.inDelaySlot);
      for (u32 r : cpu.R) std::fprintf(rt.trace, " %08X", r);
      std::fprintf(rt.trace, "\n");
    }
    if (n % 1000000 == 0) std::fprintf(rt.trace, "# %llu %016llx\n", (unsigned long long)n, (unsigned long long)h);
  }
}

bool SkippedByName(const Lift& lift) {
  static const std::string skip = [] {
    const char* v = std::getenv("NEMRECOMP_LIFT_SKIP");
    return v ? "," + std::string(v) + "," : std::string();
  }();
  return !skip.empty() && skip.find("," + std::string(lift.name ? lift.name : "") + ",") != std::string::npos;
}

// Runs a lift record if its guest bytes still match; true when it did the routine's work.
bool TryLift(Runtime& rt, CodeRegion& region, u32 offset, EntryRecord& e, SH2& cpu) {
  if (u64(offset) + e.codeBytes > region.size) return false;
  const u8* mem = region.host + offset;
  if (!e.code) {
    if (LiftHash(mem, e.codeBytes) != e.lift->hash) return false;
    e.code = rt.copies.emplace_back(mem, mem + e.codeBytes).data();
  }
  if (std::memcmp(mem, e.code, e.codeBytes) != 0) return false;
  const Lift& lift = *e.lift;
  if (lift.rewrite) {
    if (rt.noRewrites || SkippedByName(lift)) return false;
    LiftCheckRecord& check = rt.liftChecks[&lift];
    if (rt.liftCheckEvery && g_liftCheck) {
      if (check.calls++ % rt.liftCheckEvery == 0) return g_liftCheck(rt, cpu, lift, check);
    }
  }
  Guest guest(cpu);
  return lift.function && lift.function(guest);
}

void Record(Runtime& rt, const CodeRegion& region, u32 offset, EntryRecord* e, u32 index) {
  if (rt.options.blockDatabase.empty() || e->instruction != 0 || index != 0) return;
  if (!g_discovery) return;
  auto discover = [&](u32 off) { g_discovery(rt, region, off); };
  discover(offset);
  if (e->functionRecord)
    for (u16 k = 1; k < e->functionRecord->entryCount; ++k) {
      const s64 at = s64(offset) + e->functionRecord->entries[k].offset;
      if (at >= 0 && at < region.size) discover(u32(at));
    }
}

enum class Short { kDone, kHostReturn, kFullPath };

// The region a program counter the dispatcher found code at lies in, with its offset there.
CodeRegion* RegionAt(Runtime& rt, u32 pc, u32& offset) {
  const u32 p = pc & 0x7FFFFFE;
  if (p >= 0x06000000) {
    offset = pc & 0xFFFFE;
    return &rt.regions[0];
  }
  if ((pc & 0x7F00000) == 0x200000) {
    offset = pc & 0xFFFFE;
    return &rt.regions[1];
  }
  offset = p;
  return &rt.regions[2];
}

// How one entry of the short path ended: as the short path ends (done, at the host's return, to
// the full path), or at another program counter, or back where it was entered.
enum class After { kDone, kHostReturn, kFullPath, kMoved, kBack };

// What the short path holds over its entries: the part a translation going on into its successor
// reads and moves on (chain.h), and the entry being made (set by Begin before anything reads it).
struct ShortRun {
  ChainState chain;
  Runtime* rt;
  ProcessorState* ps;
  const DispatchCacheLine* cache;
  u64 limit;
  bool* ran;
  EntryRecord* taken;
  Translation enter;
  u32 entryIndex;
  u64 stamp;
};

// The test at the short path's loop head: the cache line whose translation may be entered at pc
// in the short path, or null. The start-up services come before anything cached in the ROM area.
inline const DispatchCacheLine* Enterable(const ShortRun& s, u32 pc) {
  const DispatchCacheLine& line = s.cache[(pc >> 1) & (kDispatchCacheLines - 1)];
  const CallState& cs = s.ps->call;
  const LoopCache& lc = s.ps->loop;
  if (!(line.pc == pc && line.stamp == machine::g_codeEpoch + s.rt->chainChanges && line.shortEntry &&
        !(s.rt->serviceActive && (pc & 0x7FFFFFE) < 0x80000) && !cs.resumeEntry && cs.returnStack.empty() &&
        !(pc == lc.lastPc && lc.entry != line.taken)))
    return nullptr;
  return &line;
}

// The steps at the loop head before an entry at pc through `line` (the running record is set
// here: nothing between two entries reads it).
inline void Begin(ShortRun& s, SH2& cpu, u32 pc, const DispatchCacheLine& line) {
  LoopCache& lc = s.ps->loop;
  EntryRecord* const taken = line.taken;
  s.taken = taken;
  s.enter = line.shortEntry;
  s.entryIndex = line.entryIndex;
  s.stamp = line.stamp;
  s.chain.pc = pc;
  // What the test has just found stays so while the side steps stand still.
  s.chain.mark = machine::g_sideSteps;
  if (lc.entry && lc.pc != pc) lc.entry = nullptr;
  // An entry is made now; should it end the run, the caller does not ask whether one was.
  *s.ran = true;
  if (taken->runs++ == 0) [[unlikely]] {
    u32 offset = 0;
    Record(*s.rt, *RegionAt(*s.rt, pc, offset), offset, taken, s.entryIndex);
  }
  lc.lastPc = pc;
  cpu.resumeWord = 0;
  s.ps->call.current = taken;
  // Only the full path changes the loop cache: whether it holds this record stays as it is now.
  s.chain.again = lc.entry == taken ? s.enter : nullptr;
}

// The entries made at the same place the short way since the last count.
inline void CountAgain(ShortRun& s) {
  const u32 n = s.chain.roomCounted - s.chain.room;
  if (n == 0) return;
  s.taken->runs += n;
  s.chain.misses += n;
  s.chain.depthLeft -= n;
  s.chain.roomCounted = s.chain.room;
}

// Room for entries the short way until the stack bound or the idle test's next snapshot.
inline void OpenRoom(ChainState& c) { c.room = c.roomCounted = std::min<u32>(c.depthLeft, 0x100 - c.misses); }

// One entry of the short path: the idle test and the call, then the tests that end the short
// path, on the entry made last (a chain may have moved on from the one called). KeepResume leaves
// resumeWord clear for the next entry.
[[gnu::always_inline]] inline After EnterOnce(ShortRun& s, SH2& cpu) {
  IdleTest(s.ps->idle, s.chain.activity, s.chain.misses, cpu);
  s.chain.depthLeft = kLongestChain;
  OpenRoom(s.chain);
  s.enter(cpu, s.limit, s.entryIndex);
  CountAgain(s);
  const u32 pc = s.chain.pc;
  ProcessorState& ps = *s.ps;
  if (cpu.resumeWord) [[unlikely]] {
    // A function left stopped: whatever follows, the next entry is not made in the short path.
    KeepResume(ps.call, cpu, s.taken);
    if (cpu.inDelaySlot || cpu.cycles >= s.limit) return After::kDone;
    if (cpu.interruptPending || (cpu.PC & 0xC0000001)) {
      Touch(cpu);
      return After::kDone;
    }
    if (cpu.PC != pc && ps.hostCalls && cpu.PC == kHostReturn) return After::kHostReturn;
    return After::kFullPath;
  }
  if (cpu.inDelaySlot || cpu.cycles >= s.limit) [[unlikely]]
    return After::kDone;
  if (cpu.interruptPending) [[unlikely]] {
    Touch(cpu);
    return After::kDone;
  }
  // Back where it was entered, the program counter is one the dispatcher has taken already.
  const u32 next = cpu.PC;
  if (next == pc) return After::kBack;
  if (next & 0xC0000001) [[unlikely]] {
    Touch(cpu);
    return After::kDone;
  }
  if (ps.hostCalls && next == kHostReturn) return After::kHostReturn;
  return After::kMoved;
}

// The short path: what the full one in Dispatch does for cached translated functions while no
// function waits to be taken up again, skipping the steps that cannot apply, entry after entry
// until an entry needs the full path or the run ends.
//
// A run that comes back to the program counter it was entered at (a loop closed by its own branch)
// is entered again without looking at its cache line anew: the line, the service test and the loop
// cache are only changed by the full path, so they stand as they did for the entry just made. What
// the run itself can change is asked again: the code epoch and the chains (a write into code, a
// record added), a function left stopped or a caller kept on the return stack. A function left
// stopped is seen in the entry's own resume word; the code epoch, the chains and the other call
// state change only in a code write, a dispatch, a guest call or a record put into a chain, each
// counted in the side steps: while they stand still, the full test would give what it gave before
// and is not made. The host-call test needs no repeat either: a host call's count is put back before its
// routine returns.
[[gnu::always_inline]] inline Short ShortEntries(ShortRun& s, SH2& cpu) {
  CallState& cs = s.ps->call;
  u32 pc = cpu.PC;
  for (;;) {
    const DispatchCacheLine* const line = Enterable(s, pc);
    if (line == nullptr) return Short::kFullPath;
    Begin(s, cpu, pc, *line);
    After after;
    for (;;) {
      after = EnterOnce(s, cpu);
      if (after != After::kBack) break;
      if (s.chain.again == nullptr) return Short::kFullPath;
      if (machine::g_sideSteps != s.chain.mark) [[unlikely]] {
        if (!(s.stamp == machine::g_codeEpoch + s.rt->chainChanges && !cs.resumeEntry && cs.returnStack.empty()))
          return Short::kFullPath;
        s.chain.mark = machine::g_sideSteps;
      }
      // The record has run before and the loop cache's last program counter is this one already.
      ++s.taken->runs;
    }
    switch (after) {
      case After::kDone: return Short::kDone;
      case After::kHostReturn: return Short::kHostReturn;
      case After::kMoved: pc = cpu.PC; break;
      default: return Short::kFullPath;
    }
  }
}

ShortRun* g_shortRun = nullptr;

[[gnu::noinline]] Short RunShort(Runtime& rt, ProcessorState& ps, SH2& cpu, const DispatchCacheLine* cache, u64 limit, bool& ran) {
  if (ps.hostCalls && cpu.PC == kHostReturn) return Short::kHostReturn;
  // Every run puts back the running record it found, so it stays the same over the whole loop.
  EntryRecord* const outer = ps.call.current;
  ShortRun s;
  s.rt = &rt;
  s.ps = &ps;
  s.cache = cache;
  s.limit = limit;
  s.ran = &ran;
  s.chain.cpu = &cpu;
  s.chain.activity = ps.idle.activity;
  s.chain.misses = ps.idle.misses;
  s.chain.snapshot = &ps.idle.registers;
  // A short path inside a guest call made by a translation of an outer one keeps its own state.
  ShortRun* const enclosing = g_shortRun;
  g_shortRun = &s;
  g_chain = &s.chain;
  const Short r = ShortEntries(s, cpu);
  g_shortRun = enclosing;
  g_chain = enclosing ? &enclosing->chain : nullptr;
  ps.idle.activity = s.chain.activity;
  ps.idle.misses = s.chain.misses;
  ps.call.current = outer;
  return r;
}

}  // namespace

// The tests after an entry and at the loop head, for a successor at another address: as the short
// path would go on after the entry just made, or false where it would do anything else.
bool ChainToOther(SH2& cpu, u64 limit, Translation successor) {
  ShortRun* const s = g_shortRun;
  if (s == nullptr || s->chain.cpu != &cpu || limit != s->limit || machine::g_sideSteps != s->chain.mark) return false;
  if (cpu.resumeWord || cpu.inDelaySlot || cpu.cycles >= limit || cpu.interruptPending) return false;
  const u32 next = cpu.PC;
  if (next == s->chain.pc || (next & 0xC0000001) || (s->ps->hostCalls && next == kHostReturn)) return false;
  CountAgain(*s);
  if (s->chain.depthLeft == 0) return false;
  const DispatchCacheLine* const line = Enterable(*s, next);
  if (line == nullptr || line->shortEntry != successor || line->entryIndex != 0) return false;
  --s->chain.depthLeft;
  Begin(*s, cpu, next, *line);
  IdleTest(s->ps->idle, s->chain.activity, s->chain.misses, cpu);
  OpenRoom(s->chain);
  return true;
}

// The same translation again, the tests after the entry made and before the next passed: what
// the short path does for a run that came back where it began, with the whole idle test.
bool ChainAgain(SH2& cpu) {
  ShortRun* const s = g_shortRun;
  CountAgain(*s);
  if (s->chain.depthLeft == 0) return false;
  --s->chain.depthLeft;
  ++s->taken->runs;
  IdleTest(s->ps->idle, s->chain.activity, s->chain.misses, cpu);
  OpenRoom(s->chain);
  return true;
}

bool Dispatch(SH2& cpu, u64 limit, void* context) {
  Runtime& rt = *static_cast<Runtime*>(context);
  // A dispatch inside a translated run (through a lift's guest call) may change its call state.
  ++machine::g_sideSteps;
  ProcessorState& ps = rt.For(cpu);
  const int mode = rt.options.mode;
  const bool native = mode == 2 || mode == 3;
  bool ran = false;
  auto leave = [&] {
    Touch(cpu);
    return ran;
  };
  if ((cpu.PC & 0xC0000001) || cpu.interruptPending) return leave();
  const bool cacheable = rt.tracking && !rt.verifyAll;
  DispatchCacheLine* const cache = rt.dispatchCache[cpu.isMaster ? 0 : 1];
  // There are translations, nothing watches, traces or counts entries, and the cache is trusted: a
  // cached translated function may be entered in the few steps of the short path below.
  const bool shortPath = mode == 2 && (rt.blocksAccepted || rt.functionsAccepted) && cacheable && !rt.trace &&
                         rt.watchPc == 0xFFFFFFFF && rt.logPc == 0 && rt.callsHigh == 0;

  for (;;) {
    if (ps.hostCalls && cpu.PC == kHostReturn) return ran;
    const u32 pc = cpu.PC;
    // The short path takes no function up again and keeps no caller: with one waiting its first
    // test would send the entry here anyway, and a function stopped at the last slice's limit
    // waits at the start of nearly every slice.
    if (shortPath && !ps.call.resumeEntry && ps.call.returnStack.empty()) {
      const Short r = RunShort(rt, ps, cpu, cache, limit, ran);
      if (r == Short::kDone) return true;
      if (r == Short::kHostReturn) return ran;
      if (cpu.PC != pc) continue;
    }
    const u32 p = pc & 0x7FFFFFE;
    CodeRegion* region = nullptr;
    u32 offset = 0;
    if (p >= 0x06000000) {
      region = &rt.regions[0];
      offset = pc & 0xFFFFE;
    } else if ((pc & 0x7F00000) == 0x200000) {
      region = &rt.regions[1];
      offset = pc & 0xFFFFE;
    } else if (p >= 0x80000) {
      return leave();
    } else {
      if (rt.serviceActive && hle::Run(cpu, p)) {
        Touch(cpu);
        if (cpu.cycles >= limit) return true;
        goto interrupt_test;
      }
      region = &rt.regions[2];
      offset = p;
    }

    {
      EntryRecord* taken = nullptr;
      u32 entryIndex = 0;
      bool fromCache = false;
      bool resumed = false;
      bool liftRan = false;

      // Step 2: take a stopped function up again where it stopped.
      if (native) {
        CallState& cs = ps.call;
        if (cs.resumeEntry) {
          if (cs.resumePc != pc) {
            cs.resumeEntry = nullptr;
          } else {
            EntryRecord* e = cs.resumeEntry;
            const u32 index = cs.resumeIndex;
            cs.resumeEntry = nullptr;
            if (VerifyFunctionAt(rt, e, index, pc)) {
              ++rt.markerResumes;
              taken = e;
              entryIndex = index;
              resumed = true;
            }
          }
        }
        if (!resumed) {
          auto& stack = cs.returnStack;
          for (size_t i = stack.size(); i-- > 0;) {
            if (stack[i].returnPc != pc) continue;
            const ReturnRecord r = stack[i];
            stack.resize(i);
            if (r.caller && r.entryIndex >= 0 && VerifyFunctionAt(rt, r.caller, u32(r.entryIndex), pc)) {
              ++rt.stackResumes;
              taken = r.caller;
              entryIndex = u32(r.entryIndex);
              resumed = true;
            }
            break;
          }
        }
      }

      if (!resumed) {
        // Step 3: the candidates of this halfword, through the cache while verifying goes by the
        // code epoch (a lift compares its bytes on every entry, so a walk that met one is not kept).
        DispatchCacheLine& line = cache[(pc >> 1) & (kDispatchCacheLines - 1)];
        if (cacheable && line.pc == pc && line.stamp == machine::g_codeEpoch + rt.chainChanges) {
          taken = line.taken;
          entryIndex = line.entryIndex;
        } else {
          bool metLift = false;
          for (EntryRecord* e = region->candidates[offset / 2]; e && !taken; e = e->next) {
            if (e->lift) {
              metLift = true;
              if (!native) continue;
              if (TryLift(rt, *region, offset, *e, cpu)) {
                Touch(cpu);
                ++e->runs;
                taken = e;
                liftRan = true;
              }
              continue;
            }
            if (native ? e->instruction != 0 : e->functionRecord != nullptr) continue;
            taken = Candidate(rt, *region, offset, e, entryIndex);
          }
          if (cacheable && taken && !metLift) {
            const bool shortable = taken->function && !taken->singleStep && !taken->syncPoint;
            line = {pc, entryIndex, taken, machine::g_codeEpoch + rt.chainChanges, shortable ? taken->function : nullptr};
          }
        }

        // Step 4: the loop cache.
        LoopCache& lc = ps.loop;
        if (lc.entry) {
          if (lc.pc != pc) {
            lc.entry = nullptr;
          } else if (!taken) {
            taken = lc.entry;
            entryIndex = lc.entryIndex;
            ++rt.loopCacheRuns;
            fromCache = true;
          }
        }
        if (liftRan) {
          if (cpu.cycles >= limit) return true;
          goto interrupt_test;
        }

        // Step 5: a block cut from memory now.
        if (!taken) {
          u64 slots = 0;
          u32 n = BlockRule(region->host + offset, region->size - offset, slots, region->base + offset,
                            &rt.options.syncPoints);
          bool single = false;
          if (n == 0) {
            if (u64(offset) + 2 > region->size) return leave();
            n = 1;
            single = true;
          }
          const u8* src = region->host + offset;
          const u8* copy = rt.copies.emplace_back(src, src + 2 * n).data();
          ++rt.runtimeBlocks;
          for (u32 k = 0; k < n; ++k) {
            if (slots & (1ull << k)) continue;
            EntryRecord& e = rt.records.emplace_back();
            e.code = copy + 2 * k;
            e.codeBytes = u16((n - k) * 2);
            e.instruction = u8(k);
            e.singleStep = single;
            e.syncPoint = rt.IsSyncPoint(region->base + offset + 2 * k);
            if (k == 0) {
              MarkLines(rt, *region, offset, 2 * n);
              taken = &e;
            }
            InsertAfterLifts(rt, *region, offset + 2 * k, &e);
          }
          // Its stored code is what memory holds now.
          taken->epoch = machine::g_codeEpoch;
          taken->verified = true;
        }
      }

      // Step 6: bookkeeping.
      if (taken->runs++ == 0) Record(rt, *region, offset, taken, entryIndex);
      LoopCache& lc = ps.loop;
      if (pc == lc.lastPc && lc.entry != taken) {
        const u32 start = FunctionStart(taken, entryIndex, pc);
        u32 extent = taken->codeBytes;
        if (const FunctionRecord* f = taken->functionRecord)
          for (u16 k = 0; k < f->entryCount; ++k)
            extent = std::max<u32>(extent, u32(std::max<s64>(0, f->entries[k].offset + f->entries[k].codeBytes)));
        u32 startOffset = 0;
        CodeRegion* sr = start <= 0x3FFFFFFF ? rt.RegionOf(start, startOffset) : nullptr;
        if (sr == region && u64(startOffset) + extent <= region->size) {
          lc.entry = taken;
          lc.entryIndex = entryIndex;
          lc.pc = pc;
          lc.start = start;
          lc.copy.assign(region->host + startOffset, region->host + startOffset + extent);
        }
      }
      lc.lastPc = pc;

      // Step 7: idle detection.
      if (native) IdleTest(ps.idle, cpu);

      // Step 8: diagnostics before the run.
      if (rt.logPc && p == rt.logPc) RegisterLine(cpu);
      if (p == rt.watchPc) WatchPoint(rt, cpu);

      // Step 9: run.
      if (taken->singleStep) return leave();
      if (native) {
        if (taken->syncPoint) {
          if (ps.syncToggle == 1) {
            ps.syncToggle = 0;
          } else {
            ps.syncToggle = 1;
            cpu.cycles += 256;
            cpu.stop = 1;
            return true;
          }
        }
        if (fromCache) {
          cpu.fetchCode = lc.copy.data();
          cpu.fetchBase = lc.start;
          cpu.fetchSize = u32(lc.copy.size());
        }
        RunRecord(rt, cpu, taken, entryIndex, limit);
        cpu.fetchCode = nullptr;
      } else if (mode == 0 && taken->blockHandler) {
        taken->blockHandler(cpu, limit, taken->instruction);
      } else {
        const u32 end = pc + taken->codeBytes;
        u32 next = pc + 2;
        cpu.cycles += cpu.RecompInterpretNext();
        while (cpu.cycles < limit) {
          if (!cpu.inDelaySlot && (cpu.PC != next || next >= end || cpu.interruptPending)) break;
          cpu.cycles += cpu.RecompInterpretNext();
          next += 2;
        }
      }

      // Step 10.
      AfterRun(rt, cpu, pc);
      if (cpu.inDelaySlot || cpu.cycles >= limit) return true;
    }
  interrupt_test:
    if (cpu.interruptPending) {
      Touch(cpu);
      return true;
    }
    if (cpu.PC & 0xC0000001) {
      Touch(cpu);
      return true;
    }
    ran = true;
  }
}

}  // namespace nemrecomp
