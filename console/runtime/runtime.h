// console/runtime: finding and running translated code: dispatcher, block tables, code tracking,
// guest calls and the guest view, the block database and static discovery.
//
// The code runtime: the one context that maps guest addresses to translated code, lifts and
// run-time blocks, verifies stored code against memory, and dispatches both processors through it.
#pragma once

#include <cstdio>
#include <deque>
#include <map>
#include <memory>
#include <set>
#include <string>
#include <vector>

#include "console/runtime/block_tables.h"
#include "console/runtime/code_tracking.h"
#include "console/sh2/register_set.h"
#include "console/sh2/sh2.h"
#include "console/types.h"
#include "console/zeroed_array.h"

namespace nemrecomp::machine {
class Machine;
}  // namespace nemrecomp::machine

namespace nemrecomp {

struct Lift;

struct Options {
  int mode = 2;               // 0 recomp, 1 interp, 2 native, 3 free
  std::string blockDatabase;  // extended at exit; empty = none
  bool stats = false;
  std::vector<u32> syncPoints;
};

// One place where the dispatcher may enter code.
struct EntryRecord {
  const u8* code = nullptr;  // stored guest code from this entry on
  Translation blockHandler = nullptr;
  Translation function = nullptr;
  const FunctionRecord* functionRecord = nullptr;
  EntryRecord* mainEntry = nullptr;
  u16 entryIndex = 0;
  const Lift* lift = nullptr;
  EntryRecord* next = nullptr;
  u64 runs = 0;
  // No epoch yet: the first verification always compares, even while the epoch is still 0.
  u64 epoch = ~0ull;
  bool verified = false;
  u16 codeBytes = 0;
  u8 instruction = 0;
  bool singleStep = false;
  bool syncPoint = false;
  // Where the wait loop that starts at this entry closes (wait_loop.h): -1 none, -2 not looked at.
  s8 waitLoopEnd = -2;
};

struct CodeRegion {
  u32 base = 0;
  u32 size = 0;
  u8* host = nullptr;
  // One chain head per halfword; most stay empty, so their pages are never touched.
  ZeroedArray<EntryRecord*> candidates;
};

// What the chain walk last found at a program counter of one processor, kept while neither the code
// epoch nor the chains have moved on: the same walk would verify the same records the same
// way and take the same one.
struct DispatchCacheLine {
  u32 pc = 1;  // odd: no program counter
  u32 entryIndex = 0;
  EntryRecord* taken = nullptr;
  // The code epoch plus the count of chain changes at the walk: both only grow, so the sum stays
  // the same exactly while neither has moved on.
  u64 stamp = 0;
  // The record's translated function when the short path may enter it (neither a single step nor
  // a sync point), else null: the short path calls it without reading the record first.
  Translation shortEntry = nullptr;
};
inline constexpr u32 kDispatchCacheLines = 256;

struct IdleSnapshot {
  u64 activity = ~0ull;
  machine::RegisterSet registers;
  u32 misses = 0;
};

struct LoopCache {
  EntryRecord* entry = nullptr;
  u32 entryIndex = 0;
  u32 pc = 0;
  u32 lastPc = 0xFFFFFFFF;
  u32 start = 0;
  std::vector<u8> copy;
};

struct ReturnRecord {
  EntryRecord* caller = nullptr;
  s32 entryIndex = 0;
  u32 returnPc = 0;
  bool operator==(const ReturnRecord&) const = default;
};

struct CallState {
  std::vector<ReturnRecord> returnStack;
  EntryRecord* resumeEntry = nullptr;
  u32 resumeIndex = 0;
  u32 resumePc = 0;
  EntryRecord* current = nullptr;
  u32 depth = 0;
};

struct ProcessorState {
  IdleSnapshot idle;
  LoopCache loop;
  u8 syncToggle = 0;
  CallState call;
  // Host code is running a guest routine (Guest::Call): the dispatcher stops at its return address.
  u32 hostCalls = 0;
};

// What the lift check keeps per rewrite lift.
struct LiftCheckRecord {
  u64 calls = 0;
  u64 compared = 0;
  u64 differ = 0;
  u64 onlyUnread = 0;
  u64 notCompared = 0;
  u64 hardwareWrites = 0;
  u32 messagesLeft = 6;
  std::vector<bool> coverage;  // one bit per halfword the game's own code executed in a check
};

struct CallCount {
  u64 count = 0;
  u32 R4 = 0, R5 = 0, R6 = 0, R7 = 0, PR = 0;
};

struct WatchRecord {
  u8 isMaster = 0;
  u32 from = 0, to = 0, SR = 0, PR = 0, SP = 0;
};

struct Runtime {
  Options options;
  CodeRegion regions[3];  // high work RAM, low work RAM, ROM area
  std::deque<EntryRecord> records;
  std::deque<std::vector<u8>> copies;
  std::vector<u8> codeMap;
  bool tracking = false;
  bool verifyAll = false;
  u64 chainChanges = 0;  // counts records put into any region's chains

  u64 unnoticedChanges = 0, verifications = 0, runtimeBlocks = 0, loopCacheRuns = 0;
  u64 blocksAccepted = 0, functionsAccepted = 0, callsMade = 0, callsReturned = 0;
  u64 stackResumes = 0, markerResumes = 0, callsWithoutReturn = 0, callsRefused = 0;

  bool serviceActive = false;
  // Blocks found for the block database: "%08X " (address) followed by the raw code bytes.
  std::set<std::string> discovered;
  ProcessorState cpu[2];     // index: is-master flag XOR 1
  DispatchCacheLine dispatchCache[2][kDispatchCacheLines];  // same index, then by program counter
  bool callsAsCalls = false;
  machine::Machine* machine = nullptr;
  bool liftCheckRunning = false;
  bool noRewrites = false;
  u32 liftCheckEvery = 0;
  std::map<const Lift*, LiftCheckRecord> liftChecks;

  FILE* trace = nullptr;
  u64 traceFrom = ~0ull, traceTo = 0, dispatchCount = 0, traceHash = 0;
  u32 traceStartPc = 0;
  u32 callsLow = 0, callsHigh = 0;
  std::map<std::pair<u32, u32>, CallCount> callCounts;  // (target PC, source PC)
  u32 watchPc = 0xFFFFFFFF, logPc = 0;
  WatchRecord ring[64];
  u32 ringNext = 0;

  Runtime() = default;
  Runtime(const Runtime&) = delete;
  Runtime& operator=(const Runtime&) = delete;
  ~Runtime();

  ProcessorState& For(const machine::SH2& c) { return cpu[(c.isMaster ? 1 : 0) ^ 1]; }
  // The region holding guest address a (a <= 0x3FFFFFFF), with the offset in it; null when none.
  CodeRegion* RegionOf(u32 a, u32& offset);
  bool IsSyncPoint(u32 address) const;
};

// The process's one runtime context; null before Attach and after it is released.
Runtime* TheRuntime();
void ReleaseRuntime();

void Attach(machine::Machine& machine, const Options& options);

// Where a block of SH-2 code ends: the number of instructions from `code` (guest byte order) that
// form one block at guest address `address`; delay slots that end the block are set in slotMask.
u32 BlockRule(const u8* code, size_t bytes, u64& slotMask, u32 address, const std::vector<u32>* syncPoints);

// Whether the block of `n` instructions BlockRule cut from `code` ended at its length limit, so the
// code runs on into the next block: 48 instructions without a closing slot, or 47 when the 48th is a
// delayed branch that has no room for its slot (the branch then begins the next block).
bool CutAtLengthLimit(const u8* code, size_t bytes, u32 n, u64 slotMask);

// Whether the code that `e` would run at `offset` of `region` is still what memory holds. The
// common answer (nothing written into translated lines since the last check) is inline.
bool CompareEntry(Runtime& rt, const CodeRegion& region, u32 offset, EntryRecord& e);
// Whether e's last answer still holds: nothing was written into translated lines since it was
// given, and writes are being noticed. That answer needs neither the region nor the offset.
inline bool AnsweredThisEpoch(const Runtime& rt, const EntryRecord& e) {
  return e.epoch == machine::g_codeEpoch && rt.tracking && !rt.verifyAll;
}
inline bool VerifyEntry(Runtime& rt, const CodeRegion& region, u32 offset, EntryRecord& e) {
  if (AnsweredThisEpoch(rt, e)) return e.verified;
  return CompareEntry(rt, region, offset, e);
}
// Whether a candidate record (not a lift) may run at `offset`: a plain record when it verifies
// there; a function's later entry when its function verifies at its start. Gives the record to
// run and its entry index, or null.
EntryRecord* Candidate(Runtime& rt, const CodeRegion& region, u32 offset, EntryRecord* e, u32& entryIndex);
// The start of the function whose entry `index` the record `e` is entered at `pc` (pc itself for a
// record without a function).
inline u32 FunctionStart(const EntryRecord* e, u32 index, u32 pc) {
  if (e->functionRecord && index < e->functionRecord->entryCount)
    return pc - u32(e->functionRecord->entries[index].offset);
  return pc;
}
inline bool InWorkRam(u32 a) { return (a & 0x06000000) == 0x06000000 || (a & 0x07F00000) == 0x00200000; }
// Whether record `e`, entered at entry `index` at `pc`, still matches memory from its start
// (which must lie in work RAM): how resumes and returns take a function up again.
bool VerifyFunctionAt(Runtime& rt, EntryRecord* e, u32 index, u32 pc);
// Marks the code-map lines of a host range as holding translated code.
void MarkLines(Runtime& rt, const CodeRegion& region, u32 offset, u32 bytes);
// Inserts a record into its chain after the chain's leading lift records.
void InsertAfterLifts(Runtime& rt, CodeRegion& region, u32 offset, EntryRecord* e);

// The dispatcher, installed as both processors' callback.
bool Dispatch(machine::SH2& cpu, u64 limit, void* context);
// Runs record r at entry index i with limit L (the translated function, or interpretation along
// the entry table).
void RunRecord(Runtime& rt, machine::SH2& cpu, EntryRecord* r, u32 index, u64 limit);
// Where a run left its function stopped (resumeWord set), the entry to take it up at.
inline void KeepResume(CallState& cs, machine::SH2& cpu, EntryRecord* r) {
  if (cpu.resumeWord) {
    cs.resumeEntry = r;
    cs.resumeIndex = cpu.resumeWord - 1;
    cs.resumePc = cpu.PC;
    cpu.resumeWord = 0;
  }
}
// RunRecord for a record with a translated function in run mode 2; inline for the dispatcher's
// short path.
inline void RunFunction(CallState& cs, machine::SH2& cpu, EntryRecord* r, u32 index, u64 limit) {
  EntryRecord* kept = cs.current;
  cs.current = r;
  cpu.resumeWord = 0;
  r->function(cpu, limit, index);
  cs.current = kept;
  KeepResume(cs, cpu, r);
}
// A guest call made as a host call by translated code.
bool Call(machine::SH2& cpu, u64 limit, int entryAfterCall, u32 returnPc);

// Where the lift check plugs in: runs a rewrite lift under comparison; null = lifts run directly.
using LiftCheckHook = bool (*)(Runtime& rt, machine::SH2& cpu, const Lift& lift, LiftCheckRecord& record);
extern LiftCheckHook g_liftCheck;
// Where static discovery plugs in for the block database; null = only the entry itself is recorded.
using DiscoveryHook = void (*)(Runtime& rt, const CodeRegion& region, u32 offset);
extern DiscoveryHook g_discovery;

// The game's registration of its lifts and hooks (the translated program defines it).
void RegisterGame();

}  // namespace nemrecomp
