/*
 * Connects the runtime to callbacks for disc, files and pads, and resets, saves or restores the
 * dispatcher's bookkeeping. The callbacks and the one kept dispatcher copy live in function
 * statics shared by all callers. Requests without an installed callback get a plain failure, an
 * empty list or zero. The dispatcher operations do nothing while there is no runtime, and a
 * restore relies on an earlier save.
 */
#include "console/runtime/host_callbacks.h"

#include <cstdio>

#include "console/runtime/code_tracking.h"
#include "console/runtime/runtime.h"
#include "console/sh2/sh2.h"

namespace nemrecomp {

namespace {

struct Callbacks {
  DiscFileReader discFile, extraDiscFile;
  DiscFileLister lister;
  DiscSectorReader sector;
  PadReader pad;
};
Callbacks& Cb() {
  static Callbacks callbacks;
  return callbacks;
}

// There is a single slot: a new save overwrites the last one, while a restore leaves it intact and
// can be repeated.
struct KeptDispatcher {
  ProcessorState cpu[2];
  u64 activity = 0;
};
KeptDispatcher& Kept() {
  static KeptDispatcher kept;
  return kept;
}

}  // namespace

// Passing an empty function removes the reader again.
void SetDiscFileReader(DiscFileReader reader) { Cb().discFile = std::move(reader); }
void SetExtraDiscFileReader(DiscFileReader reader) { Cb().extraDiscFile = std::move(reader); }
void SetDiscFileLister(DiscFileLister lister) { Cb().lister = std::move(lister); }
void SetDiscSectorReader(DiscSectorReader reader) { Cb().sector = std::move(reader); }
void SetPadReader(PadReader reader) { Cb().pad = std::move(reader); }

// With no reader installed, the result is false and the caller's buffer stays as it was.
bool ReadDiscFile(const std::string& name, std::vector<u8>& bytes) {
  return Cb().discFile ? Cb().discFile(name, bytes) : false;
}
bool ReadExtraDiscFile(const std::string& name, std::vector<u8>& bytes) {
  return Cb().extraDiscFile ? Cb().extraDiscFile(name, bytes) : false;
}
std::vector<std::string> DiscFileNames(bool extra) { return Cb().lister ? Cb().lister(extra) : std::vector<std::string>{}; }
bool ReadDiscSector(unsigned sector, u8* out) { return Cb().sector ? Cb().sector(sector, out) : false; }
u16 ReadPad(int port) { return Cb().pad ? Cb().pad(port) : 0; }

void StateLoaded(bool codeMayDiffer) {
  Runtime* rt = TheRuntime();
  if (!rt) return;
  for (ProcessorState& ps : rt->cpu) {
    ps.call = CallState{};
    ps.idle = IdleSnapshot{};
    ps.loop = LoopCache{};
    ps.syncToggle = 0;
  }
  // The call states just changed: chains that tested them must test again.
  if (codeMayDiffer) machine::BumpCodeEpoch();
  else ++machine::g_sideSteps;
}

void KeepDispatcher() {
  Runtime* rt = TheRuntime();
  if (!rt) return;
  for (int i = 0; i < 2; ++i) Kept().cpu[i] = rt->cpu[i];
  Kept().activity = machine::g_activity[0];
}

void PutDispatcherBack() {
  Runtime* rt = TheRuntime();
  if (!rt) return;
  for (int i = 0; i < 2; ++i) rt->cpu[i] = Kept().cpu[i];
  machine::g_activity[0] = Kept().activity;
}

void ResetRunCounts() {
  Runtime* rt = TheRuntime();
  if (!rt) return;
  // Only the counters are cleared; the records themselves stay in place.
  for (EntryRecord& e : rt->records) e.runs = 0;
}

void CodeChanged() { machine::BumpCodeEpoch(); }

bool DumpDecodeTable(const std::string& path) {
  FILE* f = std::fopen(path.c_str(), "wb");
  if (!f) return false;
  std::vector<u8> out;
  // Two tables of 65536 two-byte values and one of single bytes: 131072 + 131072 + 65536 = 327680.
  out.reserve(327680);
  for (u32 op = 0; op < 65536; ++op) {
    const u16 k = machine::g_opKinds[op];
    // Low byte first, whatever the host's byte order.
    out.push_back(u8(k));
    out.push_back(u8(k >> 8));
  }
  for (u32 op = 0; op < 65536; ++op) {
    const u8 kind = machine::g_opKinds[op];
    // The second table describes the same opcodes in a delay slot: kind 10 is written as 153, and
    // kinds illegal there all share 284.
    const u16 k = machine::IllegalInSlot(machine::Op(kind)) ? 284 : u16(kind + 143);
    out.push_back(u8(k));
    out.push_back(u8(k >> 8));
  }
  for (u32 op = 0; op < 65536; ++op) out.push_back(machine::g_opCycles[op]);
  const bool ok = std::fwrite(out.data(), 1, out.size(), f) == out.size();
  // Closing comes first in the test, so the file is closed even after a short write. A failed
  // close also gives false, since buffered data may be lost there.
  return std::fclose(f) == 0 && ok;
}

}  // namespace nemrecomp
