// The SH-2's on-chip registers and peripherals: free-running timer, divider, two-channel DMA,
// interrupt controller and exception entry.
#include <algorithm>

#include "console/machine/machine.h"
#include "console/sh2/sh2.h"

namespace nemrecomp::machine {

namespace {

u8 ReadByteRegister(SH2& c, u32 offset) {
  switch (offset) {
    case 0x10: return c.TIER;
    // The timer is brought up to date only on demand, so flags due since the last sync must be
    // raised before they are read.
    case 0x11: c.SyncTimer(); return c.FTCSR;
    case 0x12:
      c.SyncTimer();
      // Reading the high byte latches the low one, and offset 0x13 returns the latch, so two byte
      // reads yield one consistent count. The latch is shared with ICR and with timer writes, so
      // another access in between replaces it.
      c.timerTemp = u8(c.FRC);
      return u8(c.FRC >> 8);
    case 0x13: return c.timerTemp;
    // OCRA and OCRB share these offsets; bit 4 of TOCR selects which one is seen.
    case 0x14: return u8(((c.TOCR & 0x10) ? c.OCRB : c.OCRA) >> 8);
    case 0x15: return u8((c.TOCR & 0x10) ? c.OCRB : c.OCRA);
    case 0x16: return c.TCR;
    case 0x17: return c.TOCR;
    case 0x18:
      c.timerTemp = u8(c.ICR);
      return u8(c.ICR >> 8);
    case 0x19: return c.timerTemp;
    case 0x60: return u8(c.IPRB >> 8);
    case 0x61: return u8(c.IPRB);
    case 0x62: return u8(c.VCRA >> 8);
    case 0x63: return u8(c.VCRA);
    case 0x64: return u8(c.VCRB >> 8);
    case 0x65: return u8(c.VCRB);
    case 0x66: return u8(c.VCRC >> 8);
    case 0x67: return u8(c.VCRC);
    case 0x68: return u8(c.VCRD >> 8);
    case 0x69: return u8(c.VCRD);
    case 0x71: return c.dma[0].DRCR;
    case 0x72: return c.dma[1].DRCR;
    case 0x92: return c.CCR;
    case 0xE0: return u8(c.interruptControl >> 8);
    case 0xE1: return u8(c.interruptControl);
    case 0xE2: return u8(c.IPRA >> 8);
    case 0xE3: return u8(c.IPRA);
    case 0xE4: return u8(c.VCRWDT >> 8);
    case 0xE5: return u8(c.VCRWDT);
    default: return 0;
  }
}

inline void SetHigh(u16& r, u8 v) { r = u16((r & 0x00FF) | (u16(v) << 8)); }
inline void SetLow(u16& r, u8 v) { r = u16((r & 0xFF00) | v); }

void WriteByteRegister(SH2& c, u32 offset, u8 v) {
  switch (offset) {
    case 0x10:
      // The enable bits sit in the same positions as the flags in FTCSR, which lets
      // RecalcInterrupts AND the two registers.
      c.TIER = u8((v & 0x8E) | 1);
      c.RecalcInterrupts();
      break;
    case 0x11:
      // Flags already due must be raised before the write clears them, or they would appear
      // afterwards as if new.
      c.SyncTimer();
      // Flags are cleared by writing 0 over them; bit 0 is an ordinary control bit.
      c.FTCSR = u8((v & 1) | (c.FTCSR & v & 0x8E));
      c.RecalcInterrupts();
      break;
    // The high byte only waits in the latch; the count changes as a whole when offset 0x13 is
    // written.
    case 0x12: c.timerTemp = v; break;
    case 0x13:
      // Charges the elapsed cycles to the old count; left for later, they would be added to the
      // new one.
      c.SyncTimer();
      c.FRC = u16((c.timerTemp << 8) | v);
      break;
    case 0x14: c.timerTemp = v; break;
    case 0x15:
      ((c.TOCR & 0x10) ? c.OCRB : c.OCRA) = u16((c.timerTemp << 8) | v);
      break;
    case 0x16:
      // The cycles so far must be divided at the old rate before the new one takes effect.
      c.SyncTimer();
      c.TCR = v & 0x83;
      break;
    case 0x17: c.TOCR = u8((v & 0x13) | 0xE0); break;
    case 0x60:
      SetHigh(c.IPRB, v);
      c.RecalcInterrupts();
      break;
    case 0x62: SetHigh(c.VCRA, v); break;
    case 0x63: SetLow(c.VCRA, v); break;
    case 0x64: SetHigh(c.VCRB, v); break;
    case 0x65: SetLow(c.VCRB, v); break;
    case 0x66: SetHigh(c.VCRC, v); break;
    case 0x67: SetLow(c.VCRC, v); break;
    case 0x68: SetHigh(c.VCRD, v); break;
    case 0x71: c.dma[0].DRCR = v & 3; break;
    case 0x72: c.dma[1].DRCR = v & 3; break;
    case 0x92: c.CCR = v & 0xCF; break;
    case 0xE0: SetHigh(c.interruptControl, v); break;
    case 0xE1: SetLow(c.interruptControl, v); break;
    case 0xE2:
      SetHigh(c.IPRA, v);
      c.RecalcInterrupts();
      break;
    case 0xE3:
      SetLow(c.IPRA, v);
      c.RecalcInterrupts();
      break;
    case 0xE4: SetHigh(c.VCRWDT, v); break;
    case 0xE5: SetLow(c.VCRWDT, v); break;
    default: break;
  }
}

u32 ReadLongRegister(SH2& c, u32 reg) {
  // The divider's registers repeat 0x20 higher: 0x124 is handled as 0x104.
  if (reg >= 0x120 && reg < 0x140) reg -= 0x20;
  switch (reg) {
    case 0x100: return c.DVSR;
    case 0x104: return c.DVDNT;
    case 0x108: return c.DVCR;
    case 0x10C: return c.VCRDIV;
    case 0x110: return c.DVDNTH;
    case 0x114: return c.DVDNTL;
    case 0x118: return c.DVDNTH2;
    case 0x11C: return c.DVDNTL2;
    case 0x180: return c.dma[0].SAR;
    case 0x184: return c.dma[0].DAR;
    case 0x188: return c.dma[0].TCR;
    case 0x18C: return c.dma[0].CHCR;
    case 0x190: return c.dma[1].SAR;
    case 0x194: return c.dma[1].DAR;
    case 0x198: return c.dma[1].TCR;
    case 0x19C: return c.dma[1].CHCR;
    case 0x1A0: return c.VCRDMA0;
    case 0x1A8: return c.VCRDMA1;
    case 0x1B0: return c.DMAOR;
    // Bit 15 tells a program which processor it is running on: clear on the master, set on the
    // slave.
    case 0x1E0: return c.isMaster ? 0x03F0 : 0x83F0;
    default: return 0;
  }
}

void WriteLongRegister(SH2& c, u32 reg, u32 v) {
  if (reg >= 0x120 && reg < 0x140) reg -= 0x20;
  switch (reg) {
    case 0x100: c.DVSR = v; break;
    case 0x104:
      c.DVDNT = v;
      // Writing the dividend starts the division, which is finished before the write returns, so
      // DVSR must be loaded first.
      c.Divide32();
      break;
    case 0x108:
      c.DVCR = v & 3;
      c.RecalcInterrupts();
      break;
    case 0x10C: c.VCRDIV = u16(v); break;
    case 0x110: c.DVDNTH = v; break;
    case 0x114:
      c.DVDNTL = v;
      // The low half is the trigger, so DVSR and DVDNTH must already hold their values.
      c.Divide64();
      break;
    case 0x118: c.DVDNTH2 = v; break;
    case 0x11C: c.DVDNTL2 = v; break;
    case 0x180: c.dma[0].SAR = v; break;
    case 0x184: c.dma[0].DAR = v; break;
    case 0x188: c.dma[0].TCR = v & 0xFFFFFF; break;
    case 0x190: c.dma[1].SAR = v; break;
    case 0x194: c.dma[1].DAR = v; break;
    case 0x198: c.dma[1].TCR = v & 0xFFFFFF; break;
    case 0x18C:
    case 0x19C: {
      const u32 ch = reg == 0x18C ? 0 : 1;
      // The transfer-end flag is cleared by writing 0 over it, never set by a write.
      c.dma[ch].CHCR = (v & 0xFFFD) | (v & c.dma[ch].CHCR & 2);
      // A write that enables the channel runs the whole transfer here, so addresses and count have
      // to be set beforehand.
      c.RunDma(ch);
      c.RecalcInterrupts();
      break;
    }
    case 0x1A0: c.VCRDMA0 = v & 0xFF; break;
    case 0x1A8: c.VCRDMA1 = v & 0xFF; break;
    case 0x1B0:
      // Bits 0 and 3 are stored as written; bits 1 and 2 are flags that a write can clear but not
      // set.
      c.DMAOR = (v & 9) | (v & c.DMAOR & 6);
      c.RunDma(0);
      c.RunDma(1);
      c.RecalcInterrupts();
      break;
    default: break;
  }
}

}  // namespace

u32 SH2::ReadRegister(u32 offset, u32 size) {
  offset &= 0x1FF;
  if (offset < 0x100) {
    u32 value = 0;
    // Goes from the high byte to the low one, the order the timer's latch needs: a 16-bit read at
    // 0x12 latches the low byte and then collects it.
    for (u32 i = 0; i < size; ++i) value = (value << 8) | ReadByteRegister(*this, offset + i);
    return value;
  }
  const u32 value = ReadLongRegister(*this, offset & 0x1FC);
  // Bytes are numbered from the top: offset 0 takes bits 31 to 24, and offset 3 takes bits 7 to 0.
  if (size == 1) return (value >> ((3 - (offset & 3)) * 8)) & 0xFF;
  if (size == 2) return (offset & 2) ? (value & 0xFFFF) : (value >> 16);
  return value;
}

void SH2::WriteRegister(u32 offset, u32 size, u32 value) {
  offset &= 0x1FF;
  if (offset < 0x100) {
    for (u32 i = 0; i < size; ++i) {
      WriteByteRegister(*this, offset + i, u8(value >> ((size - 1 - i) * 8)));
    }
    return;
  }
  WriteLongRegister(*this, offset & 0x1FC, value);
}

// Turns the cycles since timerBase into timer ticks, then raises the flags they caused. Whatever
// reads or changes the timer has to call it first.
void SH2::SyncTimer() {
  u64 delta = 0;
  if (timerBase < cycles) {
    delta = cycles - timerBase;
    timerBase = cycles;
  }
  static constexpr u32 kShift[4] = {3, 5, 7, 3};
  const u32 shift = kShift[TCR & 3];
  const u64 total = delta + timerRemainder;
  // Cycles short of a tick are carried over: 20 cycles at a shift of 3 give 2 ticks and leave 4
  // for the next call.
  timerRemainder = total & ((u64(1) << shift) - 1);
  const u64 ticks = total >> shift;
  if (ticks == 0) return;
  const u64 old = FRC;
  const u64 now = old + ticks;
  u8 flags = 0;
  // Landing exactly on OCRA counts as a match, but starting from it does not, so the same match is
  // not reported twice.
  const bool crossA = old < OCRA && OCRA <= now;
  if (crossA) flags |= 0x08;
  if (old < OCRB && OCRB <= now) flags |= 0x04;
  if (now >= 0x10000) flags |= 0x02;
  FRC = u16(now);
  // With bit 0 of FTCSR set, a match on OCRA restarts the count and keeps the excess: OCRA 100 and
  // a new count of 105 leave 5.
  if ((FTCSR & 1) && crossA) FRC = u16(now - OCRA);
  if (flags & ~FTCSR) {
    FTCSR |= flags;
    if (TIER & flags) RecalcInterrupts();
  }
}

void SH2::TriggerInputCapture() {
  SyncTimer();
  ICR = FRC;
  FTCSR |= 0x80;
  RecalcInterrupts();
}

void SH2::Divide32() {
  const s32 dividend = s32(DVDNT);
  const s32 divisor = s32(DVSR);
  if (divisor == 0) {
    // Leaves the dividend's top three bits, sign-extended, as the remainder: 0x40000000 gives 2.
    DVDNTH = u32(dividend >> 29);
    u32 result;
    if (DVCR & 2) {
      // With the overflow interrupt enabled the partial quotient stays visible: a dividend of 5
      // gives 0x28 | 1 = 0x29. Otherwise the result is clamped by the dividend's sign.
      result = (u32(dividend) << 3) | (dividend >= 0 ? 1u : 0u);
    } else {
      result = dividend >= 0 ? 0x7FFFFFFFu : 0x80000000u;
    }
    DVDNT = DVDNTL = result;
    DVCR |= 1;
    RecalcInterrupts();
  } else if (dividend == INT32_MIN && divisor == -1) {
    // This quotient does not fit a signed 32-bit integer and is undefined in C++, so it is set by
    // hand; the overflow flag stays untouched.
    DVDNT = DVDNTL = 0x80000000u;
    DVDNTH = 0;
  } else {
    DVDNT = DVDNTL = u32(dividend / divisor);
    DVDNTH = u32(dividend % divisor);
  }
  DVDNTH2 = DVDNTH;
  DVDNTL2 = DVDNTL;
}

void SH2::Divide64() {
  const s64 N = s64((u64(DVDNTH) << 32) | DVDNTL);
  const s64 D = s32(DVSR);
  if (u64(N) == 0xFFFFFFFF80000000ull && (D == 1 || D == -1)) {
    DVDNTH = DVDNTH2 = 0;
    DVDNTL = DVDNTL2 = DVDNT = 0x80000000u;
    return;
  }
  // Screens out the two divisions that C++ leaves undefined before N / D is evaluated.
  bool overflow = D == 0 || (D == -1 && N == INT64_MIN);
  if (!overflow) {
    const s64 q = N / D;
    const s64 r = N % D;
    // Quotients of magnitude below 2^31 fit; exactly 2^31 of either sign is accepted only when the
    // remainder is zero. Both are stored as 0x80000000.
    const bool fits = (q > -(s64(1) << 31) && q < (s64(1) << 31)) ||
                      (q == -(s64(1) << 31) && D > 0 && r == 0) ||
                      (q == (s64(1) << 31) && D < 0 && r == 0);
    if (fits) {
      DVDNT = DVDNTL = DVDNTL2 = u32(q);
      DVDNTH = DVDNTH2 = u32(r);
      return;
    }
    overflow = true;
  }
  // The hardware stops after the first steps of its non-restoring division; its partial result is
  // what a program sees, so it is reproduced step by step.
  const u64 Dh = u64(D) << 32;
  const u32 sD = D < 0 ? 1 : 0;
  // Set when dividend and divisor differ in sign; the first step then adds the divisor instead of
  // subtracting it, and a clamped result is the negative limit.
  const u32 s = ((DVDNTH >> 31) & 1) ^ sD;
  u64 n = s ? u64(N) + Dh : u64(N) - Dh;
  for (int k = 0; k < 2; ++k) {
    const u32 sign = u32(n >> 63);
    if (sign == sD) {
      n = 2 * n + 1 - Dh;
    } else {
      n = 2 * n + Dh;
    }
  }
  const u32 q3 = u32(n >> 63) == sD ? 1 : 0;
  const u64 twice = 2 * n;
  if (DVCR & 2) {
    DVDNT = DVDNTL = u32(twice) | q3;
  } else {
    DVDNT = DVDNTL = s ? 0x80000000u : 0x7FFFFFFFu;
  }
  DVDNTH = u32(twice >> 32);
  DVCR |= 1;
  RecalcInterrupts();
  DVDNTH2 = DVDNTH;
  DVDNTL2 = DVDNTL;
}

void SH2::RunDma(u32 channel) {
  DmaChannel& c = dma[channel & 1];
  // Runs only with the channel enabled and its end flag clear, and with DMAOR's enable set and
  // both its flags clear. A finished channel therefore stays idle until a program clears the end
  // flag.
  if ((c.CHCR & 3) != 1 || (DMAOR & 7) != 1) return;
  static constexpr u32 kUnit[4] = {1, 2, 4, 4};
  const u32 unit = kUnit[(c.CHCR >> 10) & 3];
  // A count of zero stands for the full 2^24 units.
  const u32 count = c.TCR == 0 ? 0x1000000u : c.TCR;
  const u32 srcMode = (c.CHCR >> 12) & 3;
  const u32 dstMode = (c.CHCR >> 14) & 3;
  for (u32 i = 0; i < count; ++i) {
    switch (unit) {
      case 1: Write8(c.DAR, Read8(c.SAR)); break;
      case 2: Write16(c.DAR, Read16(c.SAR)); break;
      default: Write32(c.DAR, Read32(c.SAR)); break;
    }
    // Modes other than 1 and 2 leave the address fixed, as when feeding a single port.
    if (srcMode == 1) c.SAR += unit;
    if (srcMode == 2) c.SAR -= unit;
    if (dstMode == 1) c.DAR += unit;
    if (dstMode == 2) c.DAR -= unit;
  }
  c.TCR = 0;
  c.CHCR |= 2;
  if (c.CHCR & 4) RecalcInterrupts();
}

void SH2::RecalcInterrupts() {
  u8 level = 0, vector = 0, source = 0;
  if (nmi) {
    level = 16;
    vector = 11;
    source = 1;
  } else if (externalLevel != 0) {
    level = externalLevel;
    vector = externalVector;
    source = 2;
  }
  // The comparison is strict, so on equal priority the source considered earlier wins: an external
  // request beats an on-chip one, and DMA channel 0 beats channel 1. No four-bit priority can
  // displace the NMI's 16.
  auto consider = [&](bool requesting, u32 priority, u32 vec, u8 kind) {
    if (requesting && priority > level) {
      level = u8(priority);
      vector = u8(vec);
      source = kind;
    }
  };
  consider((DVCR & 3) == 3, (IPRA >> 12) & 15, VCRDIV & 0x7F, 3);
  consider((dma[0].CHCR & 6) == 6, (IPRA >> 8) & 15, VCRDMA0 & 0x7F, 4);
  consider((dma[1].CHCR & 6) == 6, (IPRA >> 8) & 15, VCRDMA1 & 0x7F, 5);
  const u8 timer = FTCSR & TIER;
  const u32 timerPriority = (IPRB >> 8) & 15;
  consider(timer & 0x80, timerPriority, (VCRC >> 8) & 0x7F, 6);
  // Both compare matches share one vector, so a handler has to read FTCSR to tell them apart.
  consider(timer & 0x0C, timerPriority, VCRC & 0x7F, 7);
  consider(timer & 0x02, timerPriority, (VCRD >> 8) & 0x7F, 8);
  pendingLevel = level;
  pendingVector = vector;
  pendingSource = source;
  const u8 pending = ((SR >> 4) & 15) < level ? 1 : 0;
  // Counts only the change from not pending to pending, not repeated recalculations of the same
  // request.
  if (pending && !interruptPending) ++g_activity[0];
  interruptPending = pending;
}

void SH2::TakeInterrupt() {
  // SR goes first so that PC ends up at the new R15, where RTE looks for it.
  R[15] -= 4;
  Write32(R[15], SR);
  R[15] -= 4;
  Write32(R[15], PC);
  const u8 source = pendingSource;
  const u8 level = pendingLevel;
  PC = Read32(VBR + 4u * pendingVector);
  // The mask field has four bits, so the NMI's 16 is capped at 15; uncapped, it would spill into Q
  // at bit 8.
  SR = (SR & ~0xF0u) | (u32(std::min<u8>(level, 15)) << 4);
  if (source == 2) machine.AcknowledgeExternalInterrupt(*this);
  if (source == 1) nmi = 0;
  // On-chip sources keep their flags until a program clears them; the raised mask, applied here,
  // stops the same request from being taken again at once.
  RecalcInterrupts();
}

// Unlike TakeInterrupt, this leaves the interrupt mask as it was. The caller chooses the pushed
// PC, and so where RTE will resume.
void SH2::EnterException(u8 vector, u32 pushedPc) {
  R[15] -= 4;
  Write32(R[15], SR);
  R[15] -= 4;
  Write32(R[15], pushedPc);
  PC = Read32(VBR + 4u * vector);
}

void SH2::SetExternalInterrupt(u8 level, u8 vector) {
  externalLevel = level;
  // Level 0 withdraws the request, and the vector is cleared along with it.
  externalVector = level == 0 ? 0 : vector;
  RecalcInterrupts();
}

void SH2::SetNMI() {
  // Stays set until TakeInterrupt accepts it, so repeated calls before then merge into one
  // interrupt.
  nmi = 1;
  RecalcInterrupts();
}

}  // namespace nemrecomp::machine
