/*
 * Ends a run: it writes the reports that were asked for to stderr, updates the block database,
 * closes the trace and releases the runtime. Finish drives it all, and the report functions only
 * read the runtime's counters and entry records, so they have to run before the release. Linking
 * this code also installs the discovery and lift-check hooks during static initialisation.
 */
#include "console/game_side/finish.h"

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <utility>
#include <vector>

#include "console/game_side/lift_check.h"
#include "console/runtime/block_database.h"
#include "console/runtime/code_tracking.h"
#include "console/runtime/runtime.h"
#include "console/runtime/static_discovery.h"

namespace nemrecomp {

namespace {

// The runtime calls the reports' partners through hooks; whatever links the end of run gets them.
const bool g_hooksInstalled = [] {
  g_discovery = &StaticDiscovery;
  g_liftCheck = &CheckLift;
  return true;
}();

using ull = unsigned long long;

// Whether an entry counts as recompiled depends on the mode: mode 0 needs a block handler and mode
// 2 a function. In any other mode nothing counts.
bool Native(const Runtime& rt, const EntryRecord& e) {
  return (rt.options.mode == 0 && e.blockHandler) || (rt.options.mode == 2 && e.function);
}

// Each key pairs the called address with the calling block. The registers shown are those kept
// from the first call, not the latest.
void ReportCalls(const Runtime& rt) {
  for (const auto& [key, c] : rt.callCounts)
    std::fprintf(stderr, "call %08X from block %08X (pr %08X): %llu times, first r4-r7 %08X %08X %08X %08X\n", key.first,
                 key.second, c.PR, ull(c.count), c.R4, c.R5, c.R6, c.R7);
}

void ListBelow(const Runtime& rt, u32 limit) {
  for (const CodeRegion& region : rt.regions)
    for (size_t h = 0; h < region.candidates.size(); ++h)
      for (const EntryRecord* e = region.candidates[h]; e; e = e->next) {
        // Each candidate slot stands for two bytes of code, so slot 8 of a region based at
        // 0x06000000 is address 0x06000010. Several entries can share a slot through the next
        // chain.
        const u32 address = region.base + u32(h * 2);
        if (e->runs == 0 || e->instruction != 0 || address >= limit) continue;
        std::fprintf(stderr, "ran %08X x %llu (%u bytes)%s\n", address, ull(e->runs), unsigned(e->codeBytes),
                     e->functionRecord ? " function" : "");
      }
}

void ReportStatistics(const Runtime& rt) {
  u64 single = 0, lifted = 0, recompiled = 0, interpreted = 0;
  // The tests go from special to general and each entry lands in one sum: a single-stepped entry
  // counts as such even if it also has a lift.
  for (const EntryRecord& e : rt.records) {
    if (e.singleStep)
      single += e.runs;
    else if (e.lift)
      lifted += e.runs;
    else if (Native(rt, e))
      recompiled += e.runs;
    else
      interpreted += e.runs;
  }

  // Runs come first in the pair and the address second. Single-stepped entries are not filtered
  // out, so they can appear in this list too.
  std::vector<std::pair<u64, u32>> slow;
  for (const CodeRegion& region : rt.regions)
    for (size_t h = 0; h < region.candidates.size(); ++h)
      for (const EntryRecord* e = region.candidates[h]; e; e = e->next)
        if (!e->lift && e->runs != 0 && !Native(rt, *e)) slow.emplace_back(e->runs, region.base + u32(h * 2));
  const size_t shown = std::min<size_t>(8, slow.size());
  // Only the first entries need sorting, at most eight. Equal run counts are ordered by address,
  // lowest first, so the output does not depend on region order.
  std::partial_sort(slow.begin(), slow.begin() + shown, slow.end(), [](const auto& a, const auto& b) {
    return a.first != b.first ? a.first > b.first : a.second > b.second;
  });
  for (size_t i = 0; i < shown; ++i)
    std::fprintf(stderr, "nemrecomp: interpreted: %08X x %llu\n", slow[i].second, ull(slow[i].first));

  // Lifted runs are outside the total. With 900 recompiled, 80 interpreted and 20 single-stepped
  // the shares are 90.00% and 8.00%; the rest is single-stepping. A run with no blocks shows 0
  // instead of dividing by zero.
  const u64 total = recompiled + interpreted + single;
  const double recompiledShare = total ? 100.0 * double(recompiled) / double(total) : 0.0;
  const double interpretedShare = total ? 100.0 * double(interpreted) / double(total) : 0.0;
  const char* audit = !rt.verifyAll              ? ""
                      : rt.unnoticedChanges != 0 ? " (AUDIT: changes went unnoticed)"
                                                 : " (audit: none went unnoticed)";
  // The number of code writes is the epoch less one, with epoch 0 kept at 0 so the subtraction
  // cannot wrap to a huge number.
  std::fprintf(stderr,
               "nemrecomp: calls made as calls %llu (%llu came straight back to their caller, %llu callers taken up "
               "later; %llu from code with no block of its own function to come back to), %llu not: no translation "
               "to call; functions taken up where they stopped %llu\n"
               "nemrecomp: code compared with memory %llu times; code memory written %llu times%s\n"
               "nemrecomp: blocks in build %llu (and %llu functions of several blocks), found this run %llu\n"
               "nemrecomp: block runs: recompiled %llu (%.2f%%), interpreted %llu (%.2f%%), single-stepped %llu, "
               "lifted routines run %llu times\n",
               ull(rt.callsMade), ull(rt.callsReturned), ull(rt.stackResumes), ull(rt.callsWithoutReturn),
               ull(rt.callsRefused), ull(rt.markerResumes), ull(rt.verifications), ull(machine::g_codeEpoch ? machine::g_codeEpoch - 1 : 0), audit,
               ull(rt.blocksAccepted), ull(rt.functionsAccepted), ull(rt.runtimeBlocks), ull(recompiled),
               recompiledShare, ull(interpreted), interpretedShare, ull(single), ull(lifted));
  if (rt.loopCacheRuns)
    std::fprintf(stderr, "nemrecomp: a waiting CPU ran its loop from its cache, the memory under it overwritten, %llu times\n",
                 ull(rt.loopCacheRuns));
}

}  // namespace

void Finish() {
  Runtime* runtime = TheRuntime();
  if (!runtime) return;
  Runtime& rt = *runtime;

  if (rt.callsHigh) ReportCalls(rt);
  if (rt.liftCheckEvery) ReportLiftChecks(rt);
  // The limit is read as hexadecimal, with or without 0x. Text that is no number gives 0, and then
  // nothing is listed, since no address lies below it.
  if (const char* below = std::getenv("NEMRECOMP_LIST_BELOW"))
    ListBelow(rt, u32(std::strtoul(below, nullptr, 16)));
  if (!rt.options.blockDatabase.empty()) UpdateBlockDatabase(rt);
  if (rt.options.stats) ReportStatistics(rt);

  // The pointer is cleared after closing so that nothing in the release can use or close the file
  // again.
  if (rt.trace) {
    std::fclose(rt.trace);
    rt.trace = nullptr;
  }
  ReleaseRuntime();
}

}  // namespace nemrecomp
