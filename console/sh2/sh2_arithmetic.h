// The SH-2's multiply-accumulate and division steps: one copy for the interpreter and for the
// translated code, so the two cannot drift apart.
#pragma once

#include "console/sh2/sh2.h"

namespace nemrecomp::machine {

// MAC.W: MACL saturates to 32 bits while S is set (and MACH's low bit records it).
inline void MacW(SH2& cpu, s64 product) {
  if (cpu.SR & 2) {
    const s64 sum = product + s32(cpu.MACL());
    if (sum > 0x7FFFFFFF) {
      cpu.SetMACL(0x7FFFFFFF);
      cpu.SetMACH(cpu.MACH() | 1);
    } else if (sum < -s64(0x80000000)) {
      cpu.SetMACL(0x80000000u);
      cpu.SetMACH(cpu.MACH() | 1);
    } else {
      cpu.SetMACL(u32(sum));
    }
  } else {
    cpu.MAC += u64(product);
  }
}

// MAC.L: the 64-bit sum saturates to 48 bits while S is set.
inline void MacL(SH2& cpu, s64 product) {
  if (cpu.SR & 2) {
    __int128 sum = __int128(s64(cpu.MAC)) + product;
    const __int128 lo = -(__int128(1) << 47), hi = (__int128(1) << 47) - 1;
    if (sum < lo) sum = lo;
    if (sum > hi) sum = hi;
    cpu.MAC = u64(s64(sum));
  } else {
    cpu.MAC += u64(product);
  }
}

// DIV1 Rm,Rn: one step of the non-restoring division, with Q, M and T in SR.
inline void Div1(SH2& cpu, u32 n, u32 m) {
  const u32 q = (cpu.SR >> 8) & 1, mm = (cpu.SR >> 9) & 1;
  const u32 msb = cpu.R[n] >> 31;
  const u32 old = (cpu.R[n] << 1) | (cpu.SR & 1);
  u32 cy;
  if (q == mm) {
    cpu.R[n] = old - cpu.R[m];
    cy = cpu.R[n] > old ? 1 : 0;
  } else {
    cpu.R[n] = old + cpu.R[m];
    cy = cpu.R[n] < old ? 1 : 0;
  }
  const u32 nq = mm ^ msb ^ cy;
  cpu.SR = (cpu.SR & ~0x101u) | (nq << 8) | (nq == mm ? 1u : 0u);
}

}  // namespace nemrecomp::machine
