// Telling a wait loop from other loops, and the places its pass reads.
#include "console/runtime/wait_loop.h"

#include "console/sh2/sh2.h"

namespace nemrecomp {

namespace {

using machine::Op;

// Recognises short polling loops in SH-2 code and decides whether their reads are settled, so a
// caller can count repeated passes instead of running them. WaitLoopEnd scans the code once, using
// PollingUse for register effects and LoadOf for address registers, and returns the index of the
// closing branch. WaitLoopSettled then takes that index, works out each load's address from the
// live registers through LoadAddress and asks SettledRead about it. The second step relies on the
// first having proved that no address register changes during a pass.
Op KindAt(const u8* code, u32 i) { return Op(machine::g_opKinds[u16((code[2 * i] << 8) | code[2 * i + 1])]); }
u16 WordAt(const u8* code, u32 i) { return u16((code[2 * i] << 8) | code[2 * i + 1]); }

// The size of a load and the registers its address comes from (bit 16: GBR, bit 17: the PC).
bool LoadOf(u16 op, u32& size, u32& addressRegisters) {
  const u32 n = (op >> 8) & 15, m = (op >> 4) & 15;
  const u32 M = 1u << m, R0 = 1u, GBR = 1u << 16, PC = 1u << 17;
  (void)n;
  switch (Op(machine::g_opKinds[op])) {
    case Op::MOVBL: case Op::MOVBL4: size = 1; addressRegisters = M; return true;
    case Op::MOVWL: case Op::MOVWL4: size = 2; addressRegisters = M; return true;
    case Op::MOVLL: case Op::MOVLL4: size = 4; addressRegisters = M; return true;
    case Op::MOVBL0: size = 1; addressRegisters = M | R0; return true;
    case Op::MOVWL0: size = 2; addressRegisters = M | R0; return true;
    case Op::MOVLL0: size = 4; addressRegisters = M | R0; return true;
    case Op::MOVBLG: size = 1; addressRegisters = GBR; return true;
    case Op::MOVWLG: size = 2; addressRegisters = GBR; return true;
    case Op::MOVLLG: size = 4; addressRegisters = GBR; return true;
    case Op::TSTM: size = 1; addressRegisters = R0 | GBR; return true;
    case Op::MOVWI: size = 2; addressRegisters = PC; return true;
    case Op::MOVLI: size = 4; addressRegisters = PC; return true;
    default: return false;
  }
}

// `at` is the guest address of the instruction itself and matters only for the two PC-relative
// kinds. The 0 for other kinds is not reached from WaitLoopSettled, which calls LoadOf first.
u32 LoadAddress(u16 op, const machine::SH2& cpu, u32 at) {
  const u32 n = (op >> 8) & 15, m = (op >> 4) & 15, d = op & 15, i8 = op & 0xFF;
  (void)n;
  switch (Op(machine::g_opKinds[op])) {
    case Op::MOVBL: case Op::MOVWL: case Op::MOVLL: return cpu.R[m];
    case Op::MOVBL4: return cpu.R[m] + d;
    case Op::MOVWL4: return cpu.R[m] + d * 2;
    case Op::MOVLL4: return cpu.R[m] + d * 4;
    case Op::MOVBL0: case Op::MOVWL0: case Op::MOVLL0: return cpu.R[0] + cpu.R[m];
    case Op::MOVBLG: return cpu.GBR + i8;
    case Op::MOVWLG: return cpu.GBR + i8 * 2;
    case Op::MOVLLG: return cpu.GBR + i8 * 4;
    case Op::TSTM: return cpu.R[0] + cpu.GBR;
    case Op::MOVWI: return at + 4 + i8 * 2;
    // The long form rounds the base down to four bytes: at 0x06000002 with i8 = 1 it gives
    // 0x06000004 + 4 = 0x06000008.
    case Op::MOVLI: return ((at + 4) & ~3u) + i8 * 4;
    default: return 0;
  }
}

}  // namespace

bool PollingUse(u16 op, u32& reads, u32& writes) {
  const u32 n = (op >> 8) & 15, m = (op >> 4) & 15;
  const u32 N = 1u << n, M = 1u << m, R0 = 1u, T = 1u << 16;
  reads = writes = 0;
  switch (Op(machine::g_opKinds[op])) {
    case Op::MOV: case Op::MOVBL: case Op::MOVWL: case Op::MOVLL: case Op::MOVLL4:
    case Op::EXTUB: case Op::EXTUW: case Op::EXTSB: case Op::EXTSW:
      reads = M; writes = N; return true;
    case Op::MOVBL0: case Op::MOVWL0: case Op::MOVLL0: reads = M | R0; writes = N; return true;
    case Op::MOVBL4: case Op::MOVWL4: reads = M; writes = R0; return true;
    // GBR is left out of `reads` because no kind accepted here writes it, so it cannot change
    // within the loop.
    case Op::MOVBLG: case Op::MOVWLG: case Op::MOVLLG: writes = R0; return true;
    case Op::MOVI: case Op::MOVWI: case Op::MOVLI: writes = N; return true;
    case Op::AND: case Op::OR: case Op::XOR: reads = N | M; writes = N; return true;
    case Op::ANDI: case Op::ORI: case Op::XORI: reads = R0; writes = R0; return true;
    case Op::CMPIM: case Op::TSTI: case Op::TSTM: reads = R0; writes = T; return true;
    case Op::CMPEQ: case Op::CMPGE: case Op::CMPGT: case Op::CMPHI: case Op::CMPHS:
    case Op::CMPSTR: case Op::TST:
      reads = N | M; writes = T; return true;
    case Op::CMPPL: case Op::CMPPZ: reads = N; writes = T; return true;
    // Stores, counters such as DT and the delayed branches BTS and BFS end up here, and
    // WaitLoopEnd gives up at the first of them.
    default: return false;
  }
}

int WaitLoopEnd(const u8* code, u32 words) {
  u32 readFirst = 0, written = 0, addressed = 0;
  for (u32 i = 0; i < words; ++i) {
    const u16 op = WordAt(code, i);
    const Op k = KindAt(code, i);
    if (k == Op::BT || k == Op::BF) {
      const s32 disp = s32(s8(u8(op & 0xFF)));
      // The target is the branch's offset plus 4 plus twice the displacement: a branch at i = 2
      // needs disp = -4, since 4 + 4 - 8 = 0.
      const bool back = s64(2 * i) + 4 + 2 * disp == 0;
      // A register read before it is written and also written would carry a value between passes.
      // T must be set within the pass, or the branch would test a stale result. The mask is needed
      // because bit 16 means GBR in `addressed` but T in `written`.
      const bool ok = back && i > 0 && (readFirst & written) == 0 && (written & (1u << 16)) &&
                      (addressed & written & 0xFFFF) == 0;
      return ok ? int(i) : -1;
    }
    u32 r = 0, w = 0;
    if (!PollingUse(op, r, w)) return -1;
    u32 size = 0, from = 0;
    if (LoadOf(op, size, from)) addressed |= from;
    // Only reads that come before any write in the same pass count, so `written` must be updated
    // after this line.
    readFirst |= r & ~written;
    written |= w;
  }
  return -1;
}

bool WaitLoopSettled(const machine::SH2& cpu, const u8* code, int loopEnd, u32 pc) {
  // The branch at loopEnd loads nothing and is left out. With -1 no word is examined and the
  // result is true, so test WaitLoopEnd's answer first.
  for (int i = 0; i < loopEnd; ++i) {
    const u16 op = WordAt(code, u32(i));
    u32 size = 0, from = 0;
    if (LoadOf(op, size, from) && !SettledRead(LoadAddress(op, cpu, pc + 2 * u32(i)), size)) return false;
  }
  return true;
}

}  // namespace nemrecomp
