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

// The sound area's test inline, so other slow accesses make no call for it.
inline bool InSoundArea(u32 address) { return ((address >> 21) & 0x3F) == 0x2D; }

inline void CountSlow(u32 address) {
  ++g_activity[0];
  if (!IsLowRam(address)) ++g_hardware;
}

// The counted slow path of a read outside high work RAM (aligned for 16 and 32 bits): inline so that
// the interpreter's loads reach the bus with one call.
inline u8 ReadOffWorkRam8(SH2& c, u32 address) {
  CountSlow(address);
  if (address < 0x60000000) {
    if (InSoundArea(address)) c.SoundWait(address);
    return c.machine.BusRead8(address & 0x07FFFFFF);
  }
  if (address >= 0xC0000000 && address < 0xE0000000) return c.cacheData[address & 0xFFF];
  if (address >= 0xFFFFFE00) return u8(c.ReadRegister(address & 0x1FF, 1));
  return 0;
}

inline u16 ReadOffWorkRam16(SH2& c, u32 address) {
  CountSlow(address);
  if (address < 0x60000000) {
    if (InSoundArea(address)) c.SoundWait(address);
    return c.machine.BusRead16(address & 0x07FFFFFF);
  }
  if (address >= 0xC0000000 && address < 0xE0000000) return LoadBE16(c.cacheData + (address & 0xFFF));
  if (address >= 0xFFFFFE00) return u16(c.ReadRegister(address & 0x1FF, 2));
  return 0;
}

inline u32 ReadOffWorkRam32(SH2& c, u32 address) {
  CountSlow(address);
  if (address < 0x60000000) {
    if (InSoundArea(address)) c.SoundWait(address);
    return c.machine.BusRead32(address & 0x07FFFFFF);
  }
  if (address >= 0xC0000000 && address < 0xE0000000) return LoadBE32(c.cacheData + (address & 0xFFF));
  if (address >= 0xFFFFFE00) return c.ReadRegister(address & 0x1FF, 4);
  return 0;
}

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
