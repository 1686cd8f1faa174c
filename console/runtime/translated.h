// What translated SH-2 code is built on: the processor, the block tables, guest calls and the
// inline memory helpers (work RAM and the ROM area reached with two mask tests and no call;
// everything else through the processor's own slow accesses).
#pragma once

#include <cstring>

#include "console/runtime/block_tables.h"
#include "console/runtime/chain.h"
#include "console/runtime/code_tracking.h"
#include "console/runtime/wait_loop.h"
#include "console/sh2/sh2.h"
#include "console/sh2/sh2_arithmetic.h"

namespace nemrecomp {

// A guest call made as a host call (PC is the callee, PR the return address). True: the callee came
// back to returnAddress and the caller goes on at entryAfterCall; false: the caller must return.
bool Call(machine::SH2& cpu, u64 limit, int entryAfterCall, u32 returnAddress);

namespace tx {

using machine::SH2;

inline u16 Swap16(u16 v) { return __builtin_bswap16(v); }
inline u32 Swap32(u32 v) { return __builtin_bswap32(v); }

inline bool High(u32 a) { return (a & 0xC6000000) == 0x06000000; }
inline bool Low(u32 a) { return (a & 0xC7F00000) == 0x00200000; }
inline bool Rom(u32 a) { return (a & 0xC7F00000) == 0; }

// `cyc` is the translation's local cycle count: stored before an out-of-line access, read back
// after it so that wait cycles the access adds stay.
inline u32 Read8(SH2& cpu, u64& cyc, u32 a) {
  if (High(a) && g_ramHigh) return g_ramHigh[a & 0xFFFFF];
  if (Low(a) && g_ramLow) return g_ramLow[a & 0xFFFFF];
  if (Rom(a) && g_rom) return g_rom[a & 0x7FFFF];
  cpu.cycles = cyc;
  const u32 v = cpu.Read8(a);
  cyc = cpu.cycles;
  return v;
}

inline u32 Read16(SH2& cpu, u64& cyc, u32 a) {
  u16 v;
  if (High(a) && g_ramHigh) {
    std::memcpy(&v, g_ramHigh + (a & 0xFFFFE), 2);
    return Swap16(v);
  }
  if (Low(a) && g_ramLow) {
    std::memcpy(&v, g_ramLow + (a & 0xFFFFE), 2);
    return Swap16(v);
  }
  if (Rom(a) && g_rom) {
    std::memcpy(&v, g_rom + (a & 0x7FFFE), 2);
    return Swap16(v);
  }
  cpu.cycles = cyc;
  const u32 r = cpu.Read16(a);
  cyc = cpu.cycles;
  return r;
}

inline u32 Read32(SH2& cpu, u64& cyc, u32 a) {
  u32 v;
  if (High(a) && g_ramHigh) {
    std::memcpy(&v, g_ramHigh + (a & 0xFFFFC), 4);
    return Swap32(v);
  }
  if (Low(a) && g_ramLow) {
    std::memcpy(&v, g_ramLow + (a & 0xFFFFC), 4);
    return Swap32(v);
  }
  if (Rom(a) && g_rom) {
    std::memcpy(&v, g_rom + (a & 0x7FFFC), 4);
    return Swap32(v);
  }
  cpu.cycles = cyc;
  const u32 r = cpu.Read32(a);
  cyc = cpu.cycles;
  return r;
}

// Whether the last read stayed inline (polling loops may only be shortened over RAM).
inline bool Inline(u32 a) {
  return (High(a) && g_ramHigh) || (Low(a) && g_ramLow) || (Rom(a) && g_rom);
}

// Whether the last read was settled: a polling loop whose pass read only settled places repeats
// that pass to the limit (wait_loop.h), also over device status.
inline bool Settled(u32 a, u32 size) { return SettledRead(a, size); }
using nemrecomp::PassFrom;
using nemrecomp::WaitPass;
using nemrecomp::WholePasses;

inline void Write8(SH2& cpu, u64& cyc, u32 a, u32 v) {
  ++machine::g_activity[0];
  u8* p = nullptr;
  if (High(a) && g_ramHigh) {
    p = g_ramHigh + (a & 0xFFFFF);
    g_ramHighPages[(a & 0xFFFFF) >> 12] = 1;
  } else if (Low(a) && g_ramLow) {
    p = g_ramLow + (a & 0xFFFFF);
    g_ramLowPages[(a & 0xFFFFF) >> 12] = 1;
  }
  if (p != nullptr) {
    *p = u8(v);
    machine::CheckCodeWrite(p);
    return;
  }
  cpu.cycles = cyc;
  cpu.Write8(a, u8(v));
  cyc = cpu.cycles;
}

inline void Write16(SH2& cpu, u64& cyc, u32 a, u32 v) {
  ++machine::g_activity[0];
  u8* p = nullptr;
  if (High(a) && g_ramHigh) {
    p = g_ramHigh + (a & 0xFFFFE);
    g_ramHighPages[(a & 0xFFFFF) >> 12] = 1;
  } else if (Low(a) && g_ramLow) {
    p = g_ramLow + (a & 0xFFFFE);
    g_ramLowPages[(a & 0xFFFFF) >> 12] = 1;
  }
  if (p != nullptr) {
    const u16 s = Swap16(u16(v));
    std::memcpy(p, &s, 2);
    machine::CheckCodeWrite(p);
    return;
  }
  cpu.cycles = cyc;
  cpu.Write16(a, u16(v));
  cyc = cpu.cycles;
}

inline void Write32(SH2& cpu, u64& cyc, u32 a, u32 v) {
  ++machine::g_activity[0];
  u8* p = nullptr;
  if (High(a) && g_ramHigh) {
    p = g_ramHigh + (a & 0xFFFFC);
    g_ramHighPages[(a & 0xFFFFF) >> 12] = 1;
  } else if (Low(a) && g_ramLow) {
    p = g_ramLow + (a & 0xFFFFC);
    g_ramLowPages[(a & 0xFFFFF) >> 12] = 1;
  }
  if (p != nullptr) {
    const u32 s = Swap32(v);
    std::memcpy(p, &s, 4);
    machine::CheckCodeWrite(p);
    return;
  }
  cpu.cycles = cyc;
  cpu.Write32(a, v);
  cyc = cpu.cycles;
}

using machine::Div1;
using machine::MacL;
using machine::MacW;

inline u8 Pending(const SH2& cpu) { return ((cpu.SR >> 4) & 15) < cpu.pendingLevel ? 1 : 0; }

}  // namespace tx
}  // namespace nemrecomp
