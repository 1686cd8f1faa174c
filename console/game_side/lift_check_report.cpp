/*
 * Turns the counters and coverage gathered by the checks into text on stderr at the end of the
 * run. With a coverage file named, MergeCoverage first joins the earlier runs' bits with this
 * run's and rewrites the file; Report then prints from the merged records, so the order of the two
 * matters.
 */
#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <map>
#include <string>

#include "console/game_side/lift_check.h"
#include "console/runtime/guest.h"
#include "shared/settings/file_replace.h"

namespace nemrecomp {

namespace {

struct Coverage {
  u32 address = 0;
  // One character per halfword of the routine, '1' when a checked call reached it.
  std::string bits;
};

std::map<std::string, Coverage> ReadCoverage(const std::string& path) {
  std::map<std::string, Coverage> known;
  std::ifstream in(path, std::ios::binary);
  std::string line;
  char name[128];
  std::string bitsBuffer(8192, '\0');
  char* bits = bitsBuffer.data();
  while (std::getline(in, line)) {
    unsigned address = 0;
    // Each line is name, tab, hexadecimal address, tab, bits. The widths leave room for the
    // terminator in both buffers (128 and 8192). Reading stops at the first line that does not
    // parse.
    if (std::sscanf(line.c_str(), " %127[^\t]\t%x\t%8191s", name, &address, bits) != 3) break;
    known[name] = {address, bits};
  }
  return known;
}

void MergeCoverage(Runtime& rt, const std::string& path) {
  std::map<std::string, Coverage> known = ReadCoverage(path);
  for (auto& [lift, record] : rt.liftChecks) {
    const std::string name = lift->name ? lift->name : "";
    record.coverage.resize(lift->size / 2, false);
    Coverage& c = known[name];
    // Old bits are matched by name and by position; those past the routine's present length are
    // dropped when the string is rebuilt below.
    for (size_t i = 0; i < record.coverage.size() && i < c.bits.size(); ++i)
      if (c.bits[i] == '1') record.coverage[i] = true;
    c.bits.clear();
    for (bool b : record.coverage) c.bits += b ? '1' : '0';
    c.address = lift->address;
  }
  std::string text;
  // Writes every known entry, so routines that were not checked in this run keep their earlier
  // coverage.
  for (const auto& [name, c] : known) {
    char address[16];
    std::snprintf(address, sizeof address, "\t%08X\t", c.address);
    text += name + address + c.bits + "\n";
  }
  recomp::ReplaceFile(path, reinterpret_cast<const u8*>(text.data()), text.size());
}

void Report(const Lift& lift, const LiftCheckRecord& r, const char* suffix) {
  std::fprintf(stderr,
               "rewrite %s: %llu calls, %llu compared with the game's code: %llu differ; %llu could not be compared; "
               "in %llu only registers no caller reads differ; %llu writes to hardware compared\n",
               lift.name ? lift.name : "", (unsigned long long)r.calls, (unsigned long long)r.compared,
               (unsigned long long)r.differ, (unsigned long long)r.notCompared, (unsigned long long)r.onlyUnread,
               (unsigned long long)r.hardwareWrites);
  size_t clear = 0;
  std::string runs;
  const size_t n = r.coverage.size();
  for (size_t i = 0; i < n;) {
    if (r.coverage[i]) {
      ++i;
      continue;
    }
    // Gathers one stretch of unreached halfwords, i to k inclusive. For a routine at 06010000 with
    // indexes 2 to 4 unreached it prints 06010004-06010008 and adds 3 to clear.
    size_t k = i;
    while (k + 1 < n && !r.coverage[k + 1]) ++k;
    char run[32];
    std::snprintf(run, sizeof run, " %08X-%08X", u32(lift.address + 2 * i), u32(lift.address + 2 * k));
    runs += run;
    clear += k - i + 1;
    i = k + 1;
  }
  if (clear)
    std::fprintf(stderr, "    not reached in the game's routine%s (%zu of %zu words):%s\n", suffix, clear, n,
                 runs.c_str());
}

}  // namespace

void ReportLiftChecks(Runtime& rt) {
  const char* suffix = "";
  if (const char* path = std::getenv("NEMRECOMP_LIFT_COVERAGE"); path && *path) {
    MergeCoverage(rt, path);
    suffix = " in any run so far";
  }
  for (const Lift& lift : Lifts()) {
    // The records are keyed by the Lift's own address, so the loop must take references, not
    // copies.
    auto it = rt.liftChecks.find(&lift);
    if (it != rt.liftChecks.end()) Report(lift, it->second, suffix);
  }
}

}  // namespace nemrecomp
