/*
 * Builds and owns the single Runtime, which maps guest addresses to translated code. Attach sets
 * up three memory regions with one candidate chain per halfword, then the code map, and only then
 * fills the chains, because marking lines needs both. Blocks go in first, then functions, then
 * lifts, each put at the chain head, so at one address a lift stands before a function and a
 * function before a block. Stored code is compared with guest memory before its record is answered
 * as valid, and that answer is kept with the code epoch it was given in. ReleaseRuntime must clear
 * the global pointers that Attach set.
 */
#include "console/runtime/runtime.h"

#include <algorithm>
#include <cstdlib>
#include <cstring>
#include <sstream>

#include "console/boot/hle.h"
#include "console/machine/machine.h"
#include "console/runtime/code_tracking.h"
#include "console/runtime/guest.h"
#include "console/sh2/sh2.h"

namespace nemrecomp {

namespace {

// The owner is a function-local static, built on first use and holding null until Attach fills it.
std::unique_ptr<Runtime>& Owner() {
  static std::unique_ptr<Runtime> runtime;
  return runtime;
}

// Only presence counts: a variable set to 0 or to nothing still switches its option on.
bool EnvSet(const char* name) { return std::getenv(name) != nullptr; }

// When the variable is unset, `out` keeps its default. Text without leading hex digits gives 0 and
// still returns true.
bool EnvHex(const char* name, u32& out) {
  const char* v = std::getenv(name);
  if (!v) return false;
  out = u32(std::strtoul(v, nullptr, 16));
  return true;
}

bool EnvDec(const char* name, u64& out) {
  const char* v = std::getenv(name);
  if (!v) return false;
  out = std::strtoull(v, nullptr, 10);
  return true;
}

// Guest code is big-endian; joining bytes gives the same opcode on any host and needs no
// alignment.
u16 Word(const u8* p) { return u16((p[0] << 8) | p[1]); }

// BT and BF fall to the default: they have no delay slot, so BlockRule counts them like ordinary
// instructions and goes on.
bool IsDelayedBranch(machine::Op k) {
  using machine::Op;
  switch (k) {
    case Op::BTS: case Op::BFS: case Op::BRA: case Op::BRAF: case Op::BSR: case Op::BSRF:
    case Op::JMP: case Op::JSR: case Op::RTE: case Op::RTS:
      return true;
    default:
      return false;
  }
}

// These instructions are left out of the block they end, so code that starts with one gives a
// block of length 0.
bool EndsBlockBefore(machine::Op k) {
  return k == machine::Op::SLEEP || k == machine::Op::TRAPA || k == machine::Op::ILLEGAL;
}

// Must run before Attach decides callsAsCalls, which depends on the trace, watch, log and
// call-range settings read here.
void ReadDiagnostics(Runtime& rt) {
  if (EnvSet("NEMRECOMP_NO_REWRITES")) rt.noRewrites = true;
  u64 n = 0;
  // 0, 1 and unreadable text all become 1, so setting the variable never leaves the interval at 0.
  if (EnvDec("NEMRECOMP_LIFT_CHECK", n)) rt.liftCheckEvery = n < 2 ? 1 : u32(n);
  EnvHex("NEMRECOMP_LOG_PC", rt.logPc);
  EnvHex("NEMRECOMP_WATCH_PC", rt.watchPc);
  if (const char* path = std::getenv("NEMRECOMP_TRACE")) {
    rt.trace = std::fopen(path, "w");
    if (rt.trace) {
      EnvDec("NEMRECOMP_TRACE_FROM", rt.traceFrom);
      // A start PC overrides NEMRECOMP_TRACE_FROM by putting traceFrom back to its maximum.
      if (EnvHex("NEMRECOMP_TRACE_START_PC", rt.traceStartPc)) rt.traceFrom = ~0ull;
      EnvDec("NEMRECOMP_TRACE_TO", rt.traceTo);
    }
  }
  if (const char* calls = std::getenv("NEMRECOMP_CALLS")) {
    unsigned lo = 0, hi = 0;
    // Both ends are needed, as in 6004000-6005000; otherwise the range stays 0 to 0 and
    // callsAsCalls isn't held back by it.
    if (std::sscanf(calls, "%x-%x", &lo, &hi) == 2) {
      rt.callsLow = lo;
      rt.callsHigh = hi;
    }
  }
}

void AddBlocks(Runtime& rt) {
  for (u64 t = 0; t < g_blockTableCount; ++t) {
    const BlockTable& table = g_blockTables[t];
    for (u64 b = 0; b < table.blockCount; ++b) {
      const BlockRecord& rec = table.blocks[b];
      u32 offset = 0;
      // The address is tested first because RegionOf masks off the upper bits and would map a
      // higher address onto a region.
      CodeRegion* region = rec.address <= 0x3FFFFFFF ? rt.RegionOf(rec.address, offset) : nullptr;
      u64 slots = 0;
      const u8* code = reinterpret_cast<const u8*>(rec.code);
      // The stored code must give the same length under this run's sync points. A block with a
      // sync point inside is cut shorter by the rule and so is refused as a whole.
      if (!region || BlockRule(code, size_t(rec.codeWords) * 2, slots, region->base + offset, &rt.options.syncPoints) !=
                         rec.codeWords) {
        std::fprintf(stderr, "nemrecomp: generated block %08X doesn't match this runtime's block rules\n", rec.address);
        continue;
      }
      for (u32 k = 0; k < rec.codeWords; ++k) {
        // A delay slot gets no entry of its own, since it belongs to the branch before it.
        if (slots & (1ull << k)) continue;
        if (offset + 2 * k >= region->size) break;
        // Chains keep raw pointers to these records; a deque leaves them valid when more are
        // appended.
        EntryRecord& e = rt.records.emplace_back();
        e.code = code + 2 * k;
        e.blockHandler = rec.handler;
        e.function = k == 0 ? rec.function : nullptr;
        // Each entry verifies only the code from itself to the block's end: in a 5-word block,
        // entry 2 covers (5 - 2) * 2 = 6 bytes.
        e.codeBytes = u16((rec.codeWords - k) * 2);
        e.instruction = u8(k);
        e.syncPoint = rt.IsSyncPoint(region->base + offset + 2 * k);
        // The first entry marks the whole block, which covers the later entries too.
        if (k == 0) MarkLines(rt, *region, offset, u32(rec.codeWords) * 2);
        InsertAfterLifts(rt, *region, offset + 2 * k, &e);
      }
      ++rt.blocksAccepted;
    }
  }
}

void AddFunctions(Runtime& rt) {
  for (u64 t = 0; t < g_blockTableCount; ++t) {
    const BlockTable& table = g_blockTables[t];
    for (u64 f = 0; f < table.functionCount; ++f) {
      const FunctionRecord& rec = table.functions[f];
      if (rec.address > 0x3FFFFFFF || rec.entryCount == 0) continue;
      u32 offset = 0;
      CodeRegion* region = rt.RegionOf(rec.address, offset);
      if (!region) continue;
      const FunctionEntry& e0 = rec.entries[0];
      u64 slots = 0;
      // Only the first entry's code is held to the block rule here; the other pieces are compared
      // with memory when the function is verified.
      if (BlockRule(e0.code, e0.codeBytes, slots, region->base + offset, &rt.options.syncPoints) != e0.codeBytes / 2u)
        continue;
      EntryRecord& main = rt.records.emplace_back();
      main.code = e0.code;
      main.codeBytes = e0.codeBytes;
      main.function = rec.function;
      main.functionRecord = &rec;
      // Every piece that fits the region is marked, even if it gets no record below, because a
      // write to any of them must make the function be compared again. Offsets are signed: a piece
      // may lie before the function's start.
      for (u16 i = 0; i < rec.entryCount; ++i) {
        const s64 start = s64(offset) + rec.entries[i].offset;
        if (start >= 0 && start + rec.entries[i].codeBytes <= region->size)
          MarkLines(rt, *region, u32(start), rec.entries[i].codeBytes);
      }
      main.next = region->candidates[offset / 2];
      region->candidates[offset / 2] = &main;
      ++rt.functionsAccepted;
      // With a block database in use, functions are enterable only at their start.
      if (rec.entryCount < 2 || !rt.options.blockDatabase.empty()) continue;
      for (u16 l = 1; l < rec.entryCount; ++l) {
        const s64 d = s64(offset) + rec.entries[l].offset;
        if (d < 0 || d + rec.entries[l].codeBytes > region->size) continue;
        EntryRecord& e = rt.records.emplace_back();
        e.code = rec.entries[l].code;
        e.codeBytes = rec.entries[l].codeBytes;
        e.function = rec.function;
        e.functionRecord = &rec;
        // A later entry points to the main record, which holds the verification answer for the
        // whole function.
        e.mainEntry = &main;
        e.entryIndex = l;
        e.next = region->candidates[d / 2];
        region->candidates[d / 2] = &e;
      }
    }
  }
}

void AddLifts(Runtime& rt) {
  for (const Lift& lift : Lifts()) {
    if (lift.address > 0x3FFFFFFF) continue;
    u32 offset = 0;
    CodeRegion* region = rt.RegionOf(lift.address, offset);
    if (!region) continue;
    EntryRecord& e = rt.records.emplace_back();
    // A lift record carries no stored guest code, only its size.
    e.lift = &lift;
    e.codeBytes = u16(lift.size);
    e.next = region->candidates[offset / 2];
    region->candidates[offset / 2] = &e;
  }
}

}  // namespace

LiftCheckHook g_liftCheck = nullptr;
DiscoveryHook g_discovery = nullptr;

Runtime::~Runtime() {
  if (trace) std::fclose(trace);
}


// Bits 27 and up are ignored and work RAM repeats every megabyte: 0x26101000 masks to 0x06101000,
// which gives high work RAM at offset 0x1000.
CodeRegion* Runtime::RegionOf(u32 a, u32& offset) {
  if ((a & 0x7FFFFFF) >= 0x06000000) {
    offset = a & 0xFFFFF;
    return &regions[0];
  }
  if ((a & 0x07F00000) == 0x00200000) {
    offset = a & 0xFFFFF;
    return &regions[1];
  }
  if ((a & 0x7FFFFFF) < 0x80000) {
    offset = a & 0x7FFFFFF;
    return &regions[2];
  }
  return nullptr;
}

bool Runtime::IsSyncPoint(u32 address) const {
  return std::find(options.syncPoints.begin(), options.syncPoints.end(), address) != options.syncPoints.end();
}

Runtime* TheRuntime() { return Owner().get(); }
void ReleaseRuntime() {
  Owner().reset();
  // The code map went with the runtime: stores must stop consulting it.
  machine::g_codeMap = nullptr;
  machine::g_codeHigh = machine::g_codeLow = nullptr;
  machine::g_codeRamSize = 0;
  // So do the host pointers into the machine's memories, which may be freed next.
  g_ramHigh = nullptr;
  g_ramLow = nullptr;
  g_rom = nullptr;
  g_ramHighPages = g_ramLowPages = g_unfollowedPages;
}

// Counts instructions until a closing delay slot, a sync point, an instruction that can't be in a
// block, the end of the bytes or 48. For an ordinary instruction, BRA and its slot, the result is
// 3 and slotMask is 4 (bit 2).
u32 BlockRule(const u8* code, size_t bytes, u64& slotMask, u32 address, const std::vector<u32>* syncPoints) {
  using machine::Op;
  slotMask = 0;
  u32 i = 0;
  while (i < 48 && size_t(i) * 2 + 2 <= bytes) {
    // The first instruction is exempt, so a block can begin at a sync point instead of being
    // empty.
    if (syncPoints && i > 0 &&
        std::find(syncPoints->begin(), syncPoints->end(), address + 2 * i) != syncPoints->end())
      break;
    const Op k = Op(machine::g_opKinds[Word(code + 2 * i)]);
    if (EndsBlockBefore(k)) break;
    if (!IsDelayedBranch(k)) {
      ++i;
      continue;
    }
    // A branch and its slot are never separated: if the slot doesn't fit, the branch is left for
    // the next block.
    if (i == 47 || size_t(i) * 2 + 4 > bytes) break;
    const Op slot = Op(machine::g_opKinds[Word(code + 2 * i + 2)]);
    if (machine::IllegalInSlot(slot) || EndsBlockBefore(slot)) break;
    // A conditional branch may not be taken, so the block runs on past its slot and the slot isn't
    // marked as closing.
    if (k == Op::BTS || k == Op::BFS) {
      i += 2;
      continue;
    }
    slotMask |= 1ull << (i + 1);
    i += 2;
    break;
  }
  return i;
}

// The range test on n also keeps the shift within 64 bits.
bool CutAtLengthLimit(const u8* code, size_t bytes, u32 n, u64 slotMask) {
  if (n == 0 || n > 48 || (slotMask & (1ull << (n - 1)))) return false;
  if (n == 48) return true;
  return n == 47 && bytes >= 2 * 48 && IsDelayedBranch(machine::Op(machine::g_opKinds[Word(code + 2 * 47)]));
}

// Compares the stored bytes with memory and, for a function, its other pieces too; one mismatch or
// a piece outside the region fails the whole record. The answer is stored with the current epoch
// for AnsweredThisEpoch.
bool CompareEntry(Runtime& rt, const CodeRegion& region, u32 offset, EntryRecord& e) {
  bool same = false;
  if (u64(offset) + e.codeBytes <= region.size) {
    const u8* mem = region.host + offset;
    size_t n = e.codeBytes, i = 0;
    same = true;
    for (; same && i + 8 <= n; i += 8) same = std::memcmp(mem + i, e.code + i, 8) == 0;
    for (; same && i + 2 <= n; i += 2) same = mem[i] == e.code[i] && mem[i + 1] == e.code[i + 1];
    if (same && e.functionRecord) {
      const FunctionRecord& f = *e.functionRecord;
      for (u16 k = 1; same && k < f.entryCount; ++k) {
        const s64 at = s64(offset) + f.entries[k].offset;
        same = at >= 0 && at + f.entries[k].codeBytes <= region.size &&
               std::memcmp(region.host + at, f.entries[k].code, f.entries[k].codeBytes) == 0;
      }
    }
  }
  ++rt.verifications;
  // A changed answer within one epoch means that memory changed without the epoch moving. All such
  // cases are counted, but only the first eight are printed.
  if (rt.verifyAll && e.epoch == machine::g_codeEpoch && same != e.verified) {
    if (rt.unnoticedChanges++ <= 7)
      std::fprintf(stderr, "nemrecomp: code at %08X changed without a write being noticed\n", region.base + offset);
  }
  e.epoch = machine::g_codeEpoch;
  e.verified = same;
  return same;
}

// For a later entry, the function's start is worked back from the entry's offset: entry offset
// 0x40 met at 0x1240 gives 0x1200. The main record is verified there and returned with the entry's
// index.
EntryRecord* Candidate(Runtime& rt, const CodeRegion& region, u32 offset, EntryRecord* e, u32& entryIndex) {
  if (!e->mainEntry) {
    entryIndex = 0;
    return VerifyEntry(rt, region, offset, *e) ? e : nullptr;
  }
  const s64 start = s64(offset) - e->functionRecord->entries[e->entryIndex].offset;
  if (start < 0 || !VerifyEntry(rt, region, u32(start), *e->mainEntry)) return nullptr;
  entryIndex = e->entryIndex;
  return e->mainEntry;
}

bool VerifyFunctionAt(Runtime& rt, EntryRecord* e, u32 index, u32 pc) {
  const u32 start = FunctionStart(e, index, pc);
  // If the subtraction in FunctionStart wraps below zero, the result is huge and is refused here.
  if (start > 0x3FFFFFFF || !InWorkRam(start)) return false;
  // Work RAM always has its region, so a standing answer is given without looking it up: resumes
  // come back to the same few functions every slice of a frame.
  if (AnsweredThisEpoch(rt, *e)) return e->verified;
  u32 off = 0;
  CodeRegion* region = rt.RegionOf(start, off);
  return region && VerifyEntry(rt, *region, off, *e);
}

// Does nothing without tracking, as the code map is then empty.
void MarkLines(Runtime& rt, const CodeRegion& region, u32 offset, u32 bytes) {
  if (!rt.tracking || bytes == 0 || u64(offset) + bytes > region.size) return;
  const u8* p = region.host + offset;
  // The region's bounds were tested: both ends lie in the same work RAM, or neither in one.
  const u64 first = machine::CodeLineOf(p);
  if (first == machine::kNoCodeLine) return;
  const u64 last = machine::CodeLineOf(p + bytes - 1);
  for (u64 line = first; line <= last; ++line) rt.codeMap[line] = 1;
}

void InsertAfterLifts(Runtime& rt, CodeRegion& region, u32 offset, EntryRecord* e) {
  // This count is part of the dispatch cache's stamp, so cached walks that predate the new record
  // stop matching.
  ++rt.chainChanges;
  ++machine::g_sideSteps;
  EntryRecord** link = &region.candidates[offset / 2];
  while (*link && (*link)->lift) link = &(*link)->next;
  e->next = *link;
  *link = e;
}

void Attach(machine::Machine& m, const Options& options) {
  if (Lifts().empty()) RegisterGame();
  Owner() = std::make_unique<Runtime>();
  Runtime& rt = *Owner();
  rt.options = options;
  rt.machine = &m;
  rt.regions[0] = {0x06000000, 0x100000, m.highRam.data(), {}};
  rt.regions[1] = {0x00200000, 0x100000, m.lowRam.data(), {}};
  rt.regions[2] = {0x00000000, 0x80000, m.rom.data(), {}};
  // Chains are indexed by offset / 2, one for each possible instruction address.
  for (CodeRegion& r : rt.regions) r.candidates = ZeroedArray<EntryRecord*>(r.size / 2);
  rt.serviceActive = hle::Active();
  g_ramHigh = m.highRam.data();
  g_ramLow = m.lowRam.data();
  g_ramHighPages = m.written.high.data();
  g_ramLowPages = m.written.low.data();
  g_rom = m.rom.data();

  if (!EnvSet("NEMRECOMP_NO_CODE_TRACKING")) {
    const u64 ramSize = rt.regions[0].size;
    // One byte per 64-byte line across both work RAMs: 2 * 0x100000 / 64 = 32768 entries.
    rt.codeMap.assign(2 * ramSize / 64, 0);
    rt.tracking = true;
    rt.verifyAll = EnvSet("NEMRECOMP_VERIFY_CODE");
    machine::g_codeHigh = m.highRam.data();
    machine::g_codeLow = m.lowRam.data();
    machine::g_codeMap = rt.codeMap.data();
    machine::g_codeRamSize = ramSize;
  }
  const bool noBlocks = EnvSet("NEMRECOMP_NO_BLOCKS");
  if (!noBlocks) AddBlocks(rt);
  ReadDiagnostics(rt);
  // Calls are made as host calls only in modes 2 and 3, and only when no block database, trace,
  // watch, log or call count is wanted.
  rt.callsAsCalls = (options.mode == 2 || options.mode == 3) && options.blockDatabase.empty() && !rt.trace &&
                    rt.watchPc == 0xFFFFFFFF && rt.logPc == 0 && rt.callsHigh == 0 && !EnvSet("NEMRECOMP_NO_CALLS");
  if (!noBlocks && !EnvSet("NEMRECOMP_NO_FUNCTIONS") && g_blockTableCount) AddFunctions(rt);
  if (!EnvSet("NEMRECOMP_NO_LIFTS")) AddLifts(rt);
  // The callbacks are installed last, once the chains are filled.
  for (machine::SH2* cpu : {&m.master, &m.slave}) {
    cpu->callback = &Dispatch;
    cpu->userData = &rt;
  }
}

}  // namespace nemrecomp
