/*
 * Keeps the list of host routines that stand in for guest code, and lets host code work on a
 * processor's registers and memory. Registration fills one shared list, whose digests can be
 * changed later by address. Memory access goes through the processor's own read and write paths,
 * except that bulk copies into work RAM write host memory directly. A host routine may run guest
 * code to completion in the middle of its work, then leave through the return address register.
 */
#include "console/runtime/guest.h"

#include <cstdio>
#include <algorithm>
#include <cstdlib>

#include "console/fnv1a.h"
#include "console/runtime/code_tracking.h"
#include "console/runtime/runtime.h"
#include "console/sh2/sh2.h"

namespace nemrecomp {

namespace {
// A local static exists from its first use, so registration works even during static
// initialisation. Adding lifts may move the elements and invalidate references to them.
std::vector<Lift>& LiftList() {
  static std::vector<Lift> lifts;
  return lifts;
}
// A return address no guest code uses: a routine called from host code ends when it reaches it.
constexpr u32 kHostReturn = 0x0FFFFFF0;
}  // namespace

u64 LiftHash(const u8* bytes, size_t count) {
  return Fnv1a(bytes, count);
}

void RegisterLifts(const Lift* lifts, size_t count) { LiftList().insert(LiftList().end(), lifts, lifts + count); }
const std::vector<Lift>& Lifts() { return LiftList(); }

bool SetLiftDigest(u32 address, u64 hash) {
  bool found = false;
  for (Lift& lift : LiftList()) {
    // Dropping the top three bits makes 0x26004000 match 0x06004000. The loop goes on after a
    // match, so duplicates get the digest too.
    if ((lift.address & 0x1FFFFFFF) != (address & 0x1FFFFFFF)) continue;
    lift.hash = hash;
    found = true;
  }
  return found;
}

u8 Access::Read8(machine::SH2& cpu, u32 a) { return cpu.Read8(a); }
u16 Access::Read16(machine::SH2& cpu, u32 a) { return cpu.Read16(a); }
u32 Access::Read32(machine::SH2& cpu, u32 a) { return cpu.Read32(a); }
void Access::Write8(machine::SH2& cpu, u32 a, u8 v) { cpu.Write8(a, v); }
void Access::Write16(machine::SH2& cpu, u32 a, u16 v) { cpu.Write16(a, v); }
void Access::Write32(machine::SH2& cpu, u32 a, u32 v) { cpu.Write32(a, v); }

u32& Guest::R(unsigned n) { return cpu_.R[n & 15]; }
u32 Guest::GBR() const { return cpu_.GBR; }
u32 Guest::PR() const { return cpu_.PR; }
u32 Guest::PC() const { return cpu_.PC; }

std::string Guest::String(u32 address, size_t max) {
  std::string s;
  for (size_t i = 0; i < max; ++i) {
    const u8 b = Read8(address + u32(i));
    if (!b) break;
    s.push_back(char(b));
  }
  return s;
}

// The direct path needs both ends in the same RAM and no wrap past its 1 MB; anything else goes
// through the processor's writes.
void Guest::CopyIn(u32 address, const u8* source, size_t length) {
  if (length > 0) {
    const u32 last = address + u32(length - 1);
    const bool high = (address & 0xC6000000) == 0x06000000 && (last & 0xC6000000) == 0x06000000;
    const bool low = (address & 0xC7F00000) == 0x00200000 && (last & 0xC7F00000) == 0x00200000;
    u8* host = high ? g_ramHigh : low ? g_ramLow : nullptr;
    if (host && (address & 0xFFFFF) + length <= 0x100000) {
      std::copy_n(source, length, host + (address & 0xFFFFF));
      u8* pages = high ? g_ramHighPages : g_ramLowPages;
      // Marks each 4 KB page touched: two bytes at offset 0xFFF mark pages 0 and 1.
      for (size_t p = (address & 0xFFFFF) >> 12; p <= ((address & 0xFFFFF) + length - 1) >> 12; ++p) pages[p] = 1;
      machine::BumpCodeEpoch();
      return;
    }
  }
  size_t pos = 0;
  // An odd start takes one byte first, so the word writes that follow are aligned.
  if ((address & 1) && length > 0) {
    Write8(address, source[0]);
    pos = 1;
  }
  for (; pos + 2 <= length; pos += 2) Write16(address + u32(pos), u16((source[pos] << 8) | source[pos + 1]));
  if (pos < length) Write8(address + u32(pos), source[pos]);
}

void Guest::Return(u64 cycles) {
  cpu_.PC = cpu_.PR;
  cpu_.cycles += cycles;
}

// PC and PR are put back at the end, so a lift can still use Return afterwards.
void Guest::Call(u32 address) {
  const u32 keptPC = cpu_.PC, keptPR = cpu_.PR;
  cpu_.PR = kHostReturn;
  cpu_.PC = address;
  Runtime* rt = TheRuntime();
  const bool checking = rt && rt->liftCheckRunning;
  if (!checking) ++cpu_.guestCallDepth;
  const u64 start = cpu_.cycles;
  u64 passes = 0;
  for (;;) {
    cpu_.interruptPending = 0;
    if (cpu_.PC == kHostReturn && !cpu_.inDelaySlot) break;
    bool ran = false;
    if (rt && !checking && !cpu_.inDelaySlot) {
      // The return address lies in a mirror of high work RAM, so the dispatcher would run on into
      // it; while hostCalls is raised it stops there instead.
      ProcessorState& ps = rt->For(cpu_);
      ++ps.hostCalls;
      ran = Dispatch(cpu_, cpu_.cycles + (1ull << 40), rt);
      --ps.hostCalls;
    }
    // One interpreted instruction guarantees progress when the dispatcher ran nothing or a delay
    // slot is open.
    if (!ran) cpu_.cycles += cpu_.RecompInterpretNext();
    // The pass limit also catches loops that add few or no cycles.
    if (cpu_.cycles - start > 100000000ull || ++passes > 50000000ull) {
      std::fprintf(stderr, "Guest::Call(%08X): the routine did not come back (does it wait for something?)\n", address);
      std::abort();
    }
  }
  if (!checking) --cpu_.guestCallDepth;
  cpu_.RecalcInterrupts();
  cpu_.PC = keptPC;
  cpu_.PR = keptPR;
}

}  // namespace nemrecomp
