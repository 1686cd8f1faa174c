// The SH-2 interpreter: one instruction at a time, the reference every translation is held to.
#include <array>
#include <cstdio>
#include <utility>

#include "console/machine/machine.h"
#include "console/sh2/sh2.h"
#include "console/sh2/sh2_arithmetic.h"
#include "console/sh2/sh2_diagnostics.h"
#include "console/sh2/sh2_memory.h"

namespace nemrecomp::machine {

namespace {

// One count for the whole process, so both processors draw on the same eight messages; the
// exception itself is still raised after they are spent.
int g_illegalMessages = 0;

// Work RAM reads and writes stay inline; the rest goes through the processor's counted slow path.
inline u32 Rd8(SH2& c, u32 a) {
  // The mask folds mirrors onto one megabyte: 0x06100004 and 0x26000004 both pass IsHighRam and
  // both reach offset 4.
  if (IsHighRam(a)) return c.machine.highRamData[a & 0xFFFFF];
  return c.Read8(a);
}
inline u32 Rd16(SH2& c, u32 a) {
  // Clearing bit 0 rounds an odd address down instead of raising an error: 0x06000003 reads the
  // bytes at offsets 2 and 3.
  if (IsHighRam(a)) return LoadBE16(c.machine.highRamData + (a & 0xFFFFE));
  return c.Read16(a);
}
inline u32 Rd32(SH2& c, u32 a) {
  if (IsHighRam(a)) return LoadBE32(c.machine.highRamData + (a & 0xFFFFC));
  return c.Read32(a);
}
// The same with the slow path inline, for the register loads of the table of kinds: one call
// fewer to the bus (inline in the one switch, it would make Advance's loop larger and slower).
inline u32 RdInline8(SH2& c, u32 a) {
  if (IsHighRam(a)) return c.machine.highRamData[a & 0xFFFFF];
  return ReadOffWorkRam8(c, a);
}
inline u32 RdInline16(SH2& c, u32 a) {
  if (IsHighRam(a)) return LoadBE16(c.machine.highRamData + (a & 0xFFFFE));
  // ReadOffWorkRam16 masks only the region bits and leaves alignment to its caller, so bit 0 has
  // to go here.
  return ReadOffWorkRam16(c, a & ~1u);
}
inline u32 RdInline32(SH2& c, u32 a) {
  if (IsHighRam(a)) return LoadBE32(c.machine.highRamData + (a & 0xFFFFC));
  return ReadOffWorkRam32(c, a & ~3u);
}
inline void Wr8(SH2& c, u32 a, u32 v) {
  // The inline path has no watch test of its own, so it is open only while no watch is set;
  // otherwise even work RAM writes go through Write8.
  if (IsHighRam(a) && !g_writeWatch.active) {
    ++g_activity[0];
    u8* p = c.machine.highRamData + (a & 0xFFFFF);
    // One flag stands for a 4 KB page: a write at offset 0x12345 marks entry 0x12.
    c.machine.written.high[(a & 0xFFFFF) >> 12] = 1;
    *p = u8(v);
    // Called after the store, so the memory it is pointed at already holds the new byte.
    CheckCodeWrite(p);
    return;
  }
  c.Write8(a, u8(v));
}
inline void Wr16(SH2& c, u32 a, u32 v) {
  if (IsHighRam(a) && !g_writeWatch.active) {
    ++g_activity[0];
    u8* p = c.machine.highRamData + (a & 0xFFFFE);
    c.machine.written.high[(a & 0xFFFFF) >> 12] = 1;
    StoreBE16(p, u16(v));
    CheckCodeWrite(p);
    return;
  }
  c.Write16(a, u16(v));
}
inline void Wr32(SH2& c, u32 a, u32 v) {
  if (IsHighRam(a) && !g_writeWatch.active) {
    ++g_activity[0];
    u8* p = c.machine.highRamData + (a & 0xFFFFC);
    c.machine.written.high[(a & 0xFFFFF) >> 12] = 1;
    StoreBE32(p, v);
    CheckCodeWrite(p);
    return;
  }
  c.Write32(a, v);
}

inline u32 SignExtend8(u32 v) { return u32(s32(s8(u8(v)))); }
inline u32 SignExtend16(u32 v) { return u32(s32(s16(u16(v)))); }
// The first branch needs no mask because the OR sets the opcode bits anyway: 0xAFFE becomes
// 0xFFFFFFFE, which is -2. The second must clear them.
inline u32 SignExtend12(u32 v) { return (v & 0x800) ? (v | 0xFFFFF000u) : (v & 0xFFF); }

inline void SetT(SH2& c, bool t) { c.SR = (c.SR & ~1u) | (t ? 1u : 0u); }
inline u32 T(const SH2& c) { return c.SR & 1; }

// Must follow a write to SR, or interruptPending would still reflect the old mask. The sources
// need no new scan, because the mask plays no part in which one RecalcInterrupts selects. The
// comparison is strict, so mask 15 still lets the NMI's level 16 through.
inline void AfterSrWrite(SH2& c) {
  c.interruptPending = ((c.SR >> 4) & 15) < c.pendingLevel ? 1 : 0;
}

// Tries the fetch window, then high work RAM, then the bus. The unsigned subtraction checks both
// ends of the window at once: with fetchBase 0x1000, a pc of 0xFFE gives 0xFFFFFFFE, which is not
// below fetchSize for a window of ordinary length.
inline u16 FetchAt(SH2& c, u32 pc) {
  if (c.fetchCode != nullptr && pc - c.fetchBase < c.fetchSize) {
    return LoadBE16(c.fetchCode + (pc - c.fetchBase));
  }
  if (IsHighRam(pc)) return LoadBE16(c.machine.highRamData + (pc & 0xFFFFE));
  // Goes straight to the machine's bus, so an instruction fetch adds nothing to the slow-path
  // counts and skips SoundWait.
  return c.machine.BusRead16(pc & 0x07FFFFFE);
}

// Loads into a register: their slow path reaches only the bus and the on-chip registers, which
// never touch the pipeline fields, so these close the step by reading PC, the slot flag and
// delayTarget afresh, with nothing kept across the call.
constexpr bool IsRegisterLoad(Op kind) {
  // Depends on the order of the Op enumerators: both ranges must hold register loads only. Another
  // kind placed inside one would be sent to StepRegisterLoad and, having no case there, be run as
  // a 32-bit load with post-increment.
  return (kind >= Op::MOVBL && kind <= Op::MOVLLG) || (kind >= Op::MOVBP && kind <= Op::MOVLP);
}

// The table of kinds steps them here; Execute and Advance keep them in the one switch below.
[[gnu::always_inline]] inline void StepRegisterLoad(SH2& c, u16 op, Op kind) {
  const u32 n = (op >> 8) & 15;
  const u32 m = (op >> 4) & 15;
  u32* const R = c.R;
  switch (kind) {
    case Op::MOVBL: R[n] = SignExtend8(RdInline8(c, R[m])); break;
    case Op::MOVWL: R[n] = SignExtend16(RdInline16(c, R[m])); break;
    case Op::MOVLL: R[n] = RdInline32(c, R[m]); break;
    case Op::MOVBL0: R[n] = SignExtend8(RdInline8(c, R[0] + R[m])); break;
    case Op::MOVWL0: R[n] = SignExtend16(RdInline16(c, R[0] + R[m])); break;
    case Op::MOVLL0: R[n] = RdInline32(c, R[0] + R[m]); break;
    case Op::MOVBL4: R[0] = SignExtend8(RdInline8(c, R[m] + (op & 15))); break;
    case Op::MOVWL4: R[0] = SignExtend16(RdInline16(c, R[m] + (op & 15) * 2)); break;
    case Op::MOVLL4: R[n] = RdInline32(c, R[m] + (op & 15) * 4); break;
    case Op::MOVBLG: R[0] = SignExtend8(RdInline8(c, c.GBR + (op & 0xFF))); break;
    case Op::MOVWLG: R[0] = SignExtend16(RdInline16(c, c.GBR + (op & 0xFF) * 2)); break;
    case Op::MOVLLG: R[0] = RdInline32(c, c.GBR + (op & 0xFF) * 4); break;
    case Op::MOVBP: {
      const u32 v = SignExtend8(RdInline8(c, R[m]));
      // When both fields name the same register, the loaded value replaces the address and no
      // increment survives. The value is read before either register changes.
      if (m != n) R[m] += 1;
      R[n] = v;
      break;
    }
    case Op::MOVWP: {
      const u32 v = SignExtend16(RdInline16(c, R[m]));
      if (m != n) R[m] += 2;
      R[n] = v;
      break;
    }
    // MOVLP has no case of its own and is handled here.
    default: {
      const u32 v = RdInline32(c, R[m]);
      if (m != n) R[m] += 4;
      R[n] = v;
      break;
    }
  }
  // PC has to be settled before the flag is cleared, since the flag decides between the branch
  // target and the next instruction.
  c.PC = c.inDelaySlot ? c.delayTarget : c.PC + 2;
  c.inDelaySlot = 0;
}

// Carries out one instruction at PC. A branch does not jump; it leaves delayTarget and inDelaySlot
// for the following step. BRA at 0x1000 with displacement 4 sets delayTarget to 0x100C and PC to
// 0x1002; the next step finds the flag set, runs the instruction at 0x1002 and ends with PC at
// 0x100C.
[[gnu::always_inline]] inline void Step(SH2& c, u16 op, Op kind) {
  const u32 pc = c.PC;
  const bool slot = c.inDelaySlot != 0;
  const u32 target = c.delayTarget;
  // Cleared before the switch, after its old value was saved in slot, so that a branch case can
  // set it again for the next instruction.
  c.inDelaySlot = 0;
  const u32 n = (op >> 8) & 15;
  const u32 m = (op >> 4) & 15;
  u32* const R = c.R;
  u32 next = pc + 2;

  switch (kind) {
    case Op::NOP: break;
    case Op::SLEEP:
      c.sleeping = 1;
      // PC stays on the SLEEP itself; Advance adds the 2 when an interrupt wakes the processor, so
      // the pushed PC is that of the following instruction.
      next = pc;
      break;

    case Op::MOV: R[n] = R[m]; break;
    case Op::MOVBL: R[n] = SignExtend8(Rd8(c, R[m])); break;
    case Op::MOVWL: R[n] = SignExtend16(Rd16(c, R[m])); break;
    case Op::MOVLL: R[n] = Rd32(c, R[m]); break;
    case Op::MOVBL0: R[n] = SignExtend8(Rd8(c, R[0] + R[m])); break;
    case Op::MOVWL0: R[n] = SignExtend16(Rd16(c, R[0] + R[m])); break;
    case Op::MOVLL0: R[n] = Rd32(c, R[0] + R[m]); break;
    case Op::MOVBL4: R[0] = SignExtend8(Rd8(c, R[m] + (op & 15))); break;
    case Op::MOVWL4: R[0] = SignExtend16(Rd16(c, R[m] + (op & 15) * 2)); break;
    case Op::MOVLL4: R[n] = Rd32(c, R[m] + (op & 15) * 4); break;
    case Op::MOVBLG: R[0] = SignExtend8(Rd8(c, c.GBR + (op & 0xFF))); break;
    case Op::MOVWLG: R[0] = SignExtend16(Rd16(c, c.GBR + (op & 0xFF) * 2)); break;
    case Op::MOVLLG: R[0] = Rd32(c, c.GBR + (op & 0xFF) * 4); break;

    // The register is decremented only after the write, so when n equals m the stored value is the
    // original one. With R3 at 0x06001000, the 32-bit form stores 0x06001000 at 0x06000FFC.
    case Op::MOVBM: Wr8(c, R[n] - 1, R[m]); R[n] -= 1; break;
    case Op::MOVWM: Wr16(c, R[n] - 2, R[m]); R[n] -= 2; break;
    case Op::MOVLM: Wr32(c, R[n] - 4, R[m]); R[n] -= 4; break;
    case Op::MOVBP: {
      const u32 v = SignExtend8(Rd8(c, R[m]));
      if (m != n) R[m] += 1;
      R[n] = v;
      break;
    }
    case Op::MOVWP: {
      const u32 v = SignExtend16(Rd16(c, R[m]));
      if (m != n) R[m] += 2;
      R[n] = v;
      break;
    }
    case Op::MOVLP: {
      const u32 v = Rd32(c, R[m]);
      if (m != n) R[m] += 4;
      R[n] = v;
      break;
    }

    case Op::MOVBS: Wr8(c, R[n], R[m]); break;
    case Op::MOVWS: Wr16(c, R[n], R[m]); break;
    case Op::MOVLS: Wr32(c, R[n], R[m]); break;
    case Op::MOVBS0: Wr8(c, R[0] + R[n], R[m]); break;
    case Op::MOVWS0: Wr16(c, R[0] + R[n], R[m]); break;
    case Op::MOVLS0: Wr32(c, R[0] + R[n], R[m]); break;
    case Op::MOVBS4: Wr8(c, R[m] + (op & 15), R[0]); break;
    case Op::MOVWS4: Wr16(c, R[m] + (op & 15) * 2, R[0]); break;
    case Op::MOVLS4: Wr32(c, R[n] + (op & 15) * 4, R[m]); break;
    case Op::MOVBSG: Wr8(c, c.GBR + (op & 0xFF), R[0]); break;
    case Op::MOVWSG: Wr16(c, c.GBR + (op & 0xFF) * 2, R[0]); break;
    case Op::MOVLSG: Wr32(c, c.GBR + (op & 0xFF) * 4, R[0]); break;

    case Op::MOVI: R[n] = SignExtend8(op); break;
    case Op::MOVWI: {
      // In a delay slot the PC that addressing is based on has already moved to the branch target.
      // An instruction at 0x1002 uses base 0x1006 normally, but 0x2002 when it is the slot of a
      // branch to 0x2000.
      const u32 base = slot ? target + 2 : pc + 4;
      R[n] = SignExtend16(Rd16(c, base + (op & 0xFF) * 2));
      break;
    }
    case Op::MOVLI: {
      const u32 base = slot ? target + 2 : pc + 4;
      // The base is rounded down to a longword: at 0x1002 it is 0x1006, which becomes 0x1004, so
      // displacement 1 reads 0x1008.
      R[n] = Rd32(c, (base & ~3u) + (op & 0xFF) * 4);
      break;
    }
    case Op::MOVA: {
      const u32 base = slot ? target + 2 : pc + 4;
      R[0] = (base & ~3u) + (op & 0xFF) * 4;
      break;
    }
    case Op::MOVT: R[n] = T(c); break;
    case Op::CLRT: SetT(c, false); break;
    case Op::SETT: SetT(c, true); break;

    case Op::EXTUB: R[n] = R[m] & 0xFF; break;
    case Op::EXTUW: R[n] = R[m] & 0xFFFF; break;
    case Op::EXTSB: R[n] = SignExtend8(R[m]); break;
    case Op::EXTSW: R[n] = SignExtend16(R[m]); break;
    case Op::SWAPB:
      // Only the two low bytes change places: 0x11223344 becomes 0x11224433.
      R[n] = (R[m] & 0xFFFF0000u) | ((R[m] & 0xFF) << 8) | ((R[m] >> 8) & 0xFF);
      break;
    case Op::SWAPW: R[n] = (R[m] << 16) | (R[m] >> 16); break;
    // Takes the middle 32 bits of the pair Rm:Rn: 0x11112222 and 0x33334444 give 0x22223333.
    case Op::XTRCT: R[n] = (R[m] << 16) | (R[n] >> 16); break;

    // Control register moves: no interrupt is accepted right after them.
    case Op::LDCGBR: c.GBR = R[n]; c.interruptsAllowed = 0; break;
    case Op::LDCSR:
      // The mask keeps the bits SR implements: M and Q (9 and 8), the interrupt mask (7 to 4), S
      // and T (1 and 0).
      c.SR = R[n] & 0x3F3;
      AfterSrWrite(c);
      c.interruptsAllowed = 0;
      break;
    case Op::LDCVBR: c.VBR = R[n]; c.interruptsAllowed = 0; break;
    case Op::LDSMACH: c.SetMACH(R[n]); c.interruptsAllowed = 0; break;
    case Op::LDSMACL: c.SetMACL(R[n]); c.interruptsAllowed = 0; break;
    case Op::LDSPR: c.PR = R[n]; c.interruptsAllowed = 0; break;
    case Op::STCGBR: R[n] = c.GBR; c.interruptsAllowed = 0; break;
    case Op::STCSR: R[n] = c.SR; c.interruptsAllowed = 0; break;
    case Op::STCVBR: R[n] = c.VBR; c.interruptsAllowed = 0; break;
    case Op::STSMACH: R[n] = c.MACH(); c.interruptsAllowed = 0; break;
    case Op::STSMACL: R[n] = c.MACL(); c.interruptsAllowed = 0; break;
    case Op::STSPR: R[n] = c.PR; c.interruptsAllowed = 0; break;
    case Op::LDCMGBR: c.GBR = Rd32(c, R[n]); R[n] += 4; c.interruptsAllowed = 0; break;
    case Op::LDCMSR:
      c.SR = Rd32(c, R[n]) & 0x3F3;
      R[n] += 4;
      AfterSrWrite(c);
      c.interruptsAllowed = 0;
      break;
    case Op::LDCMVBR: c.VBR = Rd32(c, R[n]); R[n] += 4; c.interruptsAllowed = 0; break;
    case Op::LDSMMACH: c.SetMACH(Rd32(c, R[n])); R[n] += 4; c.interruptsAllowed = 0; break;
    case Op::LDSMMACL: c.SetMACL(Rd32(c, R[n])); R[n] += 4; c.interruptsAllowed = 0; break;
    case Op::LDSMPR: c.PR = Rd32(c, R[n]); R[n] += 4; c.interruptsAllowed = 0; break;
    case Op::STCMGBR: Wr32(c, R[n] - 4, c.GBR); R[n] -= 4; c.interruptsAllowed = 0; break;
    case Op::STCMSR: Wr32(c, R[n] - 4, c.SR); R[n] -= 4; c.interruptsAllowed = 0; break;
    case Op::STCMVBR: Wr32(c, R[n] - 4, c.VBR); R[n] -= 4; c.interruptsAllowed = 0; break;
    case Op::STSMMACH: Wr32(c, R[n] - 4, c.MACH()); R[n] -= 4; c.interruptsAllowed = 0; break;
    case Op::STSMMACL: Wr32(c, R[n] - 4, c.MACL()); R[n] -= 4; c.interruptsAllowed = 0; break;
    case Op::STSMPR: Wr32(c, R[n] - 4, c.PR); R[n] -= 4; c.interruptsAllowed = 0; break;

    case Op::ADD: R[n] += R[m]; break;
    case Op::ADDI: R[n] += SignExtend8(op); break;
    case Op::ADDC: {
      // The sum is made in 64 bits so that the carry lands in bit 32: 0xFFFFFFFF + 0 with T set
      // gives 0x100000000, leaving 0 in the register and T set.
      const u64 sum = u64(R[n]) + R[m] + T(c);
      R[n] = u32(sum);
      SetT(c, (sum >> 32) != 0);
      break;
    }
    case Op::ADDV: {
      const u32 a = R[n], b = R[m], r = a + b;
      R[n] = r;
      // Signed overflow means the result's sign differs from that of both operands: 0x7FFFFFFF + 1
      // gives 0x80000000 and sets T.
      SetT(c, ((a ^ r) & (b ^ r)) >> 31);
      break;
    }
    case Op::AND: R[n] &= R[m]; break;
    case Op::ANDI: R[0] &= op & 0xFF; break;
    case Op::ANDM: {
      const u32 a = R[0] + c.GBR;
      Wr8(c, a, Rd8(c, a) & (op & 0xFF));
      break;
    }
    case Op::NEG: R[n] = 0u - R[m]; break;
    case Op::NEGC: {
      const u32 t = T(c);
      const u32 v = R[m];
      R[n] = 0u - v - t;
      // Subtracting from zero borrows unless both the operand and the incoming T are zero.
      // Chaining this from the low word upwards negates longer numbers.
      SetT(c, v != 0 || t != 0);
      break;
    }
    case Op::NOT: R[n] = ~R[m]; break;
    case Op::OR: R[n] |= R[m]; break;
    case Op::ORI: R[0] |= op & 0xFF; break;
    case Op::ORM: {
      const u32 a = R[0] + c.GBR;
      Wr8(c, a, Rd8(c, a) | (op & 0xFF));
      break;
    }

    case Op::ROTCL: {
      // The outgoing bit is saved first, because the old T is still needed to fill bit 0 before
      // SetT replaces it.
      const u32 t = R[n] >> 31;
      R[n] = (R[n] << 1) | T(c);
      SetT(c, t);
      break;
    }
    case Op::ROTCR: {
      const u32 t = R[n] & 1;
      R[n] = (R[n] >> 1) | (T(c) << 31);
      SetT(c, t);
      break;
    }
    // T must be taken before the rotation, while bit 31 is still in place; the rotation then needs
    // nothing from T.
    case Op::ROTL: SetT(c, R[n] >> 31); R[n] = (R[n] << 1) | (R[n] >> 31); break;
    case Op::ROTR: SetT(c, R[n] & 1); R[n] = (R[n] >> 1) | (R[n] << 31); break;
    case Op::SHAL:
    case Op::SHLL: SetT(c, R[n] >> 31); R[n] <<= 1; break;
    case Op::SHAR: SetT(c, R[n] & 1); R[n] = u32(s32(R[n]) >> 1); break;
    case Op::SHLL2: R[n] <<= 2; break;
    case Op::SHLL8: R[n] <<= 8; break;
    case Op::SHLL16: R[n] <<= 16; break;
    case Op::SHLR: SetT(c, R[n] & 1); R[n] >>= 1; break;
    case Op::SHLR2: R[n] >>= 2; break;
    case Op::SHLR8: R[n] >>= 8; break;
    case Op::SHLR16: R[n] >>= 16; break;

    case Op::SUB: R[n] -= R[m]; break;
    case Op::SUBC: {
      // A borrow wraps the 64-bit difference, so its upper half is nonzero: 0 - 1 leaves
      // 0xFFFFFFFF in the register and sets T.
      const u64 diff = u64(R[n]) - R[m] - T(c);
      R[n] = u32(diff);
      SetT(c, (diff >> 32) != 0);
      break;
    }
    case Op::SUBV: {
      const u32 a = R[n], b = R[m], r = a - b;
      R[n] = r;
      // Overflow needs operands of different sign and a result whose sign differs from the first:
      // 0x80000000 - 1 gives 0x7FFFFFFF and sets T.
      SetT(c, ((a ^ b) & (a ^ r)) >> 31);
      break;
    }
    case Op::XOR: R[n] ^= R[m]; break;
    case Op::XORI: R[0] ^= op & 0xFF; break;
    case Op::XORM: {
      const u32 a = R[0] + c.GBR;
      Wr8(c, a, Rd8(c, a) ^ (op & 0xFF));
      break;
    }

    case Op::DT: R[n] -= 1; SetT(c, R[n] == 0); break;
    case Op::CLRMAC: c.MAC = 0; break;
    case Op::MACW: {
      // The Rn operand is read and stepped before Rm is used, so with n equal to m the two factors
      // are consecutive words and the register advances by 4.
      const s32 a = s16(Rd16(c, R[n]));
      R[n] += 2;
      const s32 b = s16(Rd16(c, R[m]));
      R[m] += 2;
      MacW(c, s64(a) * b);
      break;
    }
    case Op::MACL: {
      const s32 a = s32(Rd32(c, R[n]));
      R[n] += 4;
      const s32 b = s32(Rd32(c, R[m]));
      R[m] += 4;
      // One factor is widened before multiplying; a 32-bit product would lose its upper half
      // before MacL could add it.
      MacL(c, s64(a) * b);
      break;
    }
    case Op::MULL: c.SetMACL(R[n] * R[m]); break;
    case Op::MULSW: c.SetMACL(u32(s32(s16(R[n])) * s32(s16(R[m])))); break;
    case Op::MULUW: c.SetMACL((R[n] & 0xFFFF) * (R[m] & 0xFFFF)); break;
    case Op::DMULSL: c.MAC = u64(s64(s32(R[n])) * s64(s32(R[m]))); break;
    case Op::DMULUL: c.MAC = u64(R[n]) * u64(R[m]); break;
    case Op::DIV0S: {
      // Sets up signed division for DIV1: Q takes the dividend's sign, M the divisor's, and T
      // their difference. Dividing -7 by 2 starts with Q = 1, M = 0 and T = 1.
      const u32 q = R[n] >> 31, mm = R[m] >> 31;
      c.SR = (c.SR & ~0x301u) | (q << 8) | (mm << 9) | (q ^ mm);
      break;
    }
    case Op::DIV0U: c.SR &= ~0x301u; break;
    case Op::DIV1: Div1(c, n, m); break;

    case Op::CMPIM: SetT(c, R[0] == SignExtend8(op)); break;
    case Op::CMPEQ: SetT(c, R[n] == R[m]); break;
    case Op::CMPGE: SetT(c, s32(R[n]) >= s32(R[m])); break;
    case Op::CMPGT: SetT(c, s32(R[n]) > s32(R[m])); break;
    case Op::CMPHI: SetT(c, R[n] > R[m]); break;
    case Op::CMPHS: SetT(c, R[n] >= R[m]); break;
    case Op::CMPPL: SetT(c, s32(R[n]) > 0); break;
    case Op::CMPPZ: SetT(c, s32(R[n]) >= 0); break;
    case Op::CMPSTR: {
      const u32 x = R[n] ^ R[m];
      // Equal bytes cancel to zero in the XOR, and one is enough: 0x11223344 against 0xAA22BBCC
      // sets T through the second byte.
      SetT(c, (x & 0xFF000000u) == 0 || (x & 0xFF0000) == 0 || (x & 0xFF00) == 0 || (x & 0xFF) == 0);
      break;
    }
    case Op::TAS: {
      const u32 a = R[n];
      // Uses Read8 and Write8 directly, so even a work RAM operand bypasses the inline paths. T
      // reports the value before bit 7 is set, and the byte is written back even when that bit was
      // set already.
      const u32 v = c.Read8(a);
      SetT(c, v == 0);
      c.Write8(a, u8(v | 0x80));
      break;
    }
    case Op::TST: SetT(c, (R[n] & R[m]) == 0); break;
    case Op::TSTI: SetT(c, (R[0] & op & 0xFF) == 0); break;
    case Op::TSTM: SetT(c, (Rd8(c, R[0] + c.GBR) & op & 0xFF) == 0); break;

    case Op::BF:
      // Displacements count halfwords from pc + 4: at 0x1000 the byte 0xFE is -2, giving 0x1004 -
      // 4 = 0x1000, a branch to itself.
      if (!slot && !T(c)) next = pc + 4 + SignExtend8(op) * 2;
      break;
    case Op::BT:
      if (!slot && T(c)) next = pc + 4 + SignExtend8(op) * 2;
      break;
    case Op::BFS:
      // When the branch is not taken, inDelaySlot stays clear, so the next instruction runs as an
      // ordinary one: interrupts may be accepted before it, and its PC-relative loads use its own
      // address.
      if (!T(c)) {
        c.inDelaySlot = 1;
        c.delayTarget = pc + 4 + SignExtend8(op) * 2;
      }
      break;
    case Op::BTS:
      if (T(c)) {
        c.inDelaySlot = 1;
        c.delayTarget = pc + 4 + SignExtend8(op) * 2;
      }
      break;
    case Op::BRA:
      c.inDelaySlot = 1;
      c.delayTarget = pc + 4 + SignExtend12(op) * 2;
      break;
    case Op::BRAF:
      c.inDelaySlot = 1;
      c.delayTarget = pc + 4 + R[n];
      break;
    case Op::BSR: {
      const u32 to = pc + 4 + SignExtend12(op) * 2;
      // The return address skips the delay slot, which has already run by the time the callee
      // returns.
      c.PR = pc + 4;
      c.inDelaySlot = 1;
      c.delayTarget = to;
      if (g_callGraphOn) RecordCall(c, pc, to);
      break;
    }
    case Op::BSRF: {
      const u32 to = pc + 4 + R[n];
      c.PR = pc + 4;
      c.inDelaySlot = 1;
      c.delayTarget = to;
      if (g_callGraphOn) RecordCall(c, pc, to);
      break;
    }
    case Op::JMP:
      c.inDelaySlot = 1;
      c.delayTarget = R[n];
      break;
    case Op::JSR: {
      // The target is read now, so the slot instruction may change the register without
      // redirecting the jump.
      const u32 to = R[n];
      c.PR = pc + 4;
      c.inDelaySlot = 1;
      c.delayTarget = to;
      if (g_callGraphOn) RecordCall(c, pc, to);
      break;
    }
    case Op::TRAPA:
      // Pushes the address after the TRAPA, so RTE resumes there. The return skips the closing
      // assignment to PC, which would overwrite the handler address EnterException has just
      // loaded.
      c.EnterException(u8(op & 0xFF), pc + 2);
      return;
    case Op::RTE: {
      // Pops in the reverse of the push order in EnterException and TakeInterrupt: PC at R15, SR
      // at R15 + 4. The restored SR already applies to the slot instruction, but an interrupt it
      // unmasks waits until the slot is done.
      const u32 to = Rd32(c, R[15]);
      c.SR = Rd32(c, R[15] + 4) & 0x3F3;
      R[15] += 8;
      AfterSrWrite(c);
      c.inDelaySlot = 1;
      c.delayTarget = to;
      break;
    }
    case Op::RTS:
      c.inDelaySlot = 1;
      // PR is read before the slot runs, so a slot that loads PR does not affect this return.
      c.delayTarget = c.PR;
      break;
    case Op::ILLEGAL:
    default:
      if (g_illegalMessages < 8) {
        ++g_illegalMessages;
        std::fprintf(stderr, "%s CPU: illegal instruction %04X at %08X\n",
                     c.isMaster ? "master" : "slave", op, pc);
      }
      c.EnterException(slot ? 6 : 4, pc);
      return;
  }
  c.PC = slot ? target : next;
}

// Each kind's step is the switch above folded to that kind's case: small enough to keep to scratch
// registers, where the whole switch makes every step save and restore the callee-saved ones.
template <u8 Kind>
u64 StepOfKind(SH2& c, u16 op) {
  if constexpr (IsRegisterLoad(Op(Kind))) {
    StepRegisterLoad(c, op, Op(Kind));
  } else {
    Step(c, op, Op(Kind));
  }
  // The cost is handed back to the caller; nothing here adds it to cycles or sets
  // interruptsAllowed.
  return OpCycles(Kind);
}

template <std::size_t... Kinds>
constexpr std::array<KindStep, kOpKinds> MakeKindSteps(std::index_sequence<Kinds...>) {
  // The pack expands in ascending order, so entry i is the step for the Op whose value is i.
  return {&StepOfKind<u8(Kinds)>...};
}

}  // namespace

// Built at compile time, so the table is ready before any dynamic initialisation runs.
constinit const std::array<KindStep, kOpKinds> g_kindSteps = MakeKindSteps(std::make_index_sequence<kOpKinds>{});

// Runs the opcode as if it had been fetched from PC. It neither counts cycles nor sets
// interruptsAllowed; that is left to the caller.
void SH2::Execute(u16 opcode) { Step(*this, opcode, Op(g_opKinds[opcode])); }

u16 SH2::Fetch(u32 pc) { return FetchAt(*this, pc); }

u16 SH2::FetchFromBus(u32 pc) { return machine.BusRead16(pc & 0x07FFFFFE); }

// Aligned so that the speed of its loop does not hang on where other code happens to be linked.
[[gnu::aligned(64)]] u64 SH2::Advance(u64 limit, u64 start) {
  // Moving timerBase together with cycles keeps a jump in the clock between two calls from being
  // counted as timer ticks.
  cycles = timerBase = start;
  while (cycles < limit) {
    if (recalcRequest) {
      recalcRequest = 0;
      RecalcInterrupts();
      break;
    }
    if (sleeping) {
      if (!interruptPending) {
        // With nothing to wake it, the processor skips the rest of the slice. The SyncTimer below
        // still credits that time to the timer, which may raise the interrupt that ends the sleep
        // in a later call.
        cycles = limit;
        break;
      }
      sleeping = 0;
      PC += 2;
    }
    // Not offered in a delay slot, where the pending branch target is part of the state as well as
    // PC. A true result restarts the loop's tests; a false one lets the interpreter take over for
    // one instruction.
    if (callback != nullptr && !inDelaySlot) {
      if (callback(*this, limit, userData)) {
        if (stop) {
          stop = 0;
          break;
        }
        if (cycles >= limit) break;
        continue;
      }
    }
    // Exception entry pushes a single PC, so an interrupt taken in a delay slot would lose the
    // pending branch target.
    if (interruptPending && interruptsAllowed && !inDelaySlot) {
      TakeInterrupt();
      cycles += 9;
      continue;
    }
    // Without a dispatcher, instruction after instruction until one of the tests above would
    // act; the switch inline: in this loop it beats a call through the table of kinds.
    const u64 end = limit;
    // With a callback set, this runs exactly one instruction and goes back to offer it the next.
    do {
      const u16 op = FetchAt(*this, PC);
      // Set before the step, so that a control register move can clear it again; set afterwards,
      // it would erase that block.
      interruptsAllowed = 1;
      Step(*this, op, Op(g_opKinds[op]));
      cycles += g_opCycles[op];
    } while (callback == nullptr && cycles < end && !recalcRequest && !sleeping &&
             !(interruptPending && interruptsAllowed && !inDelaySlot));
  }
  SyncTimer();
  return cycles;
}

}  // namespace nemrecomp::machine
