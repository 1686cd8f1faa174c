// The processor's fast memory paths, shared by the interpreter and the processor's own code: high
// work RAM through the host pointer without counting; everything else through the counted slow path.
#pragma once

#include <cstring>

#include "console/machine/machine.h"
#include "console/sh2/sh2.h"

namespace nemrecomp::machine {

inline u16 LoadBE16(const u8* p) {
  u16 v;
  std::memcpy(&v, p, 2);
  return __builtin_bswap16(v);
}
inline u32 LoadBE32(const u8* p) {
  u32 v;
  std::memcpy(&v, p, 4);
  return __builtin_bswap32(v);
}
inline void StoreBE16(u8* p, u16 v) {
  v = __builtin_bswap16(v);
  std::memcpy(p, &v, 2);
}
inline void StoreBE32(u8* p, u32 v) {
  v = __builtin_bswap32(v);
  std::memcpy(p, &v, 4);
}

inline bool IsHighRam(u32 address) { return (address & 0xC6000000) == 0x06000000; }
inline bool IsLowRam(u32 address) { return (address & 0xC7F00000) == 0x00200000; }

// Write watch range and Write32 watch address, read from the environment before main.
struct WriteWatch {
  u32 low = 0;
  u32 high = 0;  // [low, high); empty when high <= low
  u32 watchAddress = 1;
  bool active = false;  // either of the two can match
};
extern WriteWatch g_writeWatch;
void CountWriter(const SH2& cpu, u32 address);
void ReportWatchedWrite(const SH2& cpu, u32 address, u32 value);

}  // namespace nemrecomp::machine
