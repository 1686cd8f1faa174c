// Process-wide values shared by the processors' memory paths, the bus and translated code: the
// activity counters, the host pointers of work RAM and the ROM area, and the code map whose epoch
// every write into a line of translated code advances.
#pragma once

#include <cstddef>
#include <cstdint>
#include <cstring>
#include <vector>

#include "console/types.h"

namespace nemrecomp {

// Set when the runtime attaches; translated code reads and writes through them without a call.
inline u8* g_ramHigh = nullptr;
inline u8* g_ramLow = nullptr;
inline u8* g_rom = nullptr;
// The written-page flags of the two work RAMs (DirtyPages) beside them; while no machine is
// attached they point at flags nobody reads, so a store never tests them.
inline u8 g_unfollowedPages[0x100000 >> 12] = {};
inline u8* g_ramHighPages = g_unfollowedPages;
inline u8* g_ramLowPages = g_unfollowedPages;

}  // namespace nemrecomp

namespace nemrecomp::machine {

// [0] grows with every slow processor access and other activity (the dispatcher compares it to
// tell a spinning processor from a working one); kept as an array so its users name "the first".
inline u64 g_activity[1] = {};
// Slow processor accesses outside low work RAM.
inline u64 g_hardware = 0;

// One byte per 64-byte line of the two work RAMs, high RAM's lines first; nonzero = the line holds
// translated code. Each RAM is found from its own base, wherever the host has put the two.
inline u8* g_codeMap = nullptr;
inline const u8* g_codeHigh = nullptr;
inline const u8* g_codeLow = nullptr;
// The bytes of each work RAM the map covers: zero while nothing is tracked.
inline u64 g_codeRamSize = 0;
inline constexpr u64 kNoCodeLine = ~0ull;
inline u64 g_codeEpoch = 0;
// Counts code epochs, entries into the dispatcher, guest calls made as host calls and records put
// into chains: all that changes the code epoch, the chains or a processor's call state (its resume
// entry and return stack), so that one test of it tells whether any of them moved.
inline u64 g_sideSteps = 0;

// The only way the code epoch moves on.
inline void BumpCodeEpoch() {
  ++g_codeEpoch;
  ++g_sideSteps;
}

// The code map's line holding host address p, or kNoCodeLine outside both work RAMs.
inline u64 CodeLineOf(const u8* p) {
  const uintptr_t a = reinterpret_cast<uintptr_t>(p);
  const u64 high = u64(a - reinterpret_cast<uintptr_t>(g_codeHigh));
  if (high < g_codeRamSize) return high >> 6;
  const u64 low = u64(a - reinterpret_cast<uintptr_t>(g_codeLow));
  if (low < g_codeRamSize) return (g_codeRamSize + low) >> 6;
  return kNoCodeLine;
}

// The code-map test after a store into work RAM at host address p.
inline void CheckCodeWrite(const u8* p) {
  const u64 line = CodeLineOf(p);
  if (line != kNoCodeLine && g_codeMap[line] != 0) BumpCodeEpoch();
}

// Whether putting `incoming` over the n bytes at host address p (from a 64-byte line's start in
// one work RAM) changes a line of translated code: what a put-back leaves alone, or writes back as
// it was, keeps every translation's check good.
inline bool ChangesCode(const u8* p, const u8* incoming, size_t n) {
  const u64 first = CodeLineOf(p);
  if (first == kNoCodeLine) return false;
  for (size_t off = 0; off < n; off += 64) {
    const size_t length = n - off < 64 ? n - off : 64;
    if (g_codeMap[first + (off >> 6)] && std::memcmp(p + off, incoming + off, length) != 0) return true;
  }
  return false;
}

// A processor write outside work RAM, recorded while the lift check installs a list.
struct HardwareWrite {
  u32 address;
  u32 value;
  u32 width;
};
inline std::vector<HardwareWrite>* g_hardwareWrites = nullptr;

}  // namespace nemrecomp::machine
