// console/sh2: the SH-2 processors: state, interpreter, decode table, on-chip peripherals, memory
// paths and diagnostics.
//
// One of the console's two main SH-2 processors: the register file and pipeline flags shared by the
// interpreter, translated code and the dispatcher; the processor's view of the address space; the
// on-chip peripherals the game uses; interrupt resolution; and Advance, which runs it to a limit.
#pragma once

#include <array>
#include <cstring>

#include "console/archive.h"
#include "console/runtime/code_tracking.h"
#include "console/types.h"

namespace nemrecomp::machine {

class Machine;

// Instruction kinds, numbered as the decode table orders them (the generator and the decode dump
// rely on these numbers).
enum class Op : u8 {
  NOP, SLEEP,
  MOV, MOVBL, MOVWL, MOVLL, MOVBL0, MOVWL0, MOVLL0,
  MOVBL4, MOVWL4, MOVLL4, MOVBLG, MOVWLG, MOVLLG,
  MOVBM, MOVWM, MOVLM, MOVBP, MOVWP, MOVLP,
  MOVBS, MOVWS, MOVLS, MOVBS0, MOVWS0, MOVLS0,
  MOVBS4, MOVWS4, MOVLS4, MOVBSG, MOVWSG, MOVLSG,
  MOVI, MOVWI, MOVLI, MOVA,
  MOVT, CLRT, SETT,
  EXTUB, EXTUW, EXTSB, EXTSW, SWAPB, SWAPW, XTRCT,
  LDCGBR, LDCSR, LDCVBR, LDSMACH, LDSMACL, LDSPR,
  STCGBR, STCSR, STCVBR, STSMACH, STSMACL, STSPR,
  LDCMGBR, LDCMSR, LDCMVBR, LDSMMACH, LDSMMACL, LDSMPR,
  STCMGBR, STCMSR, STCMVBR, STSMMACH, STSMMACL, STSMPR,
  ADD, ADDI, ADDC, ADDV, AND, ANDI, ANDM, NEG, NEGC, NOT,
  OR, ORI, ORM,
  ROTCL, ROTCR, ROTL, ROTR, SHAL, SHAR, SHLL, SHLL2, SHLL8, SHLL16, SHLR, SHLR2, SHLR8, SHLR16,
  SUB, SUBC, SUBV, XOR, XORI, XORM,
  DT, CLRMAC, MACW, MACL, MULL, MULSW, MULUW, DMULSL, DMULUL, DIV0S, DIV0U, DIV1,
  CMPIM, CMPEQ, CMPGE, CMPGT, CMPHI, CMPHS, CMPPL, CMPPZ, CMPSTR, TAS, TST, TSTI, TSTM,
  BF, BFS, BT, BTS, BRA, BRAF, BSR, BSRF, JMP, JSR,
  TRAPA, RTE, RTS,
  ILLEGAL
};
constexpr int kOpKinds = 143;

struct DecodeEntry {
  u8 kind;
  u16 mask;
  u16 match;
};
// 142 entries; an opcode's kind is the first entry it matches, else ILLEGAL.
extern const DecodeEntry g_decodeTable[142];
// Kind and cycle count of every opcode, built before main.
extern u8 g_opKinds[65536];
extern u8 g_opCycles[65536];

// Cycles charged for an instruction of the given kind; g_opCycles holds it for every opcode.
constexpr u8 OpCycles(u8 kind) {
  switch (kind) {
    case 108: case 111: case 112: return 2;
    case 141: return 2;
    case 59: case 60: case 61: case 65: case 66: case 67: return 3;
    case 77: case 83: case 103: case 128: case 106: case 107: return 3;
    case 125: case 140: return 4;
    default: return (kind >= 129 && kind <= 138) ? 2 : 1;
  }
}

// Instructions that may not stand in a delay slot (branches, jumps, TRAPA, RTE, RTS, illegal).
inline bool IllegalInSlot(Op kind) { return u8(kind) >= u8(Op::BF); }

class SH2 {
 public:
  using Callback = bool (*)(SH2& cpu, u64 limit, void* userData);

  struct DmaChannel {
    u32 SAR = 0;
    u32 DAR = 0;
    u32 TCR = 0;
    u32 CHCR = 0;
    u8 DRCR = 0;
  };

  SH2(Machine& machine, bool isMaster);
  SH2(const SH2&) = delete;
  SH2& operator=(const SH2&) = delete;

  void Reset(bool hard);

  u8 Read8(u32 address);
  u16 Read16(u32 address);
  u32 Read32(u32 address);
  void Write8(u32 address, u8 value);
  void Write16(u32 address, u16 value);
  void Write32(u32 address, u32 value);

  u32 ReadRegister(u32 offset, u32 size);
  void WriteRegister(u32 offset, u32 size, u32 value);

  void SyncTimer();
  void TriggerInputCapture();
  void Divide32();
  void Divide64();
  void RunDma(u32 channel);
  void RecalcInterrupts();
  void TakeInterrupt();
  void EnterException(u8 vector, u32 pushedPc);
  void SetExternalInterrupt(u8 level, u8 vector);
  void SetNMI();
  void SoundWait(u32 address);

  u64 Advance(u64 limit, u64 start);

  void Execute(u16 opcode);
  // Inline below: the dispatcher's loops step through it once per instruction.
  inline u64 RecompInterpretNext();

  void Serialize(Archive& archive);

  // ---- State, in this order ----------------------------------------------------------------
  const u8* fetchCode = nullptr;
  u32 fetchBase = 0;
  u32 fetchSize = 0;
  u32 R[16] = {};
  u32 PC = 0, PR = 0, GBR = 0, VBR = 0;
  u64 MAC = 0;  // MACL low, MACH high
  u32 SR = 0xF0;
  u8 interruptPending = 0;
  u8 interruptsAllowed = 1;
  u8 inDelaySlot = 0;
  u32 delayTarget = 0;
  u8 exitCode = 255;
  u64 cycles = 0;
  u32 resumeWord = 0;
  u8 stop = 0;
  u8 idle = 0;
  u8 sleeping = 0;
  u32 guestCallDepth = 0;
  u8 recalcRequest = 0;
  u8 pendingLevel = 0, pendingVector = 0, pendingSource = 0;
  u8 externalLevel = 0, externalVector = 0;
  u8 nmi = 0;
  u16 interruptControl = 0, IPRA = 0, IPRB = 0, VCRA = 0, VCRB = 0, VCRC = 0, VCRD = 0, VCRWDT = 0,
      VCRDIV = 0;
  u32 VCRDMA0 = 0, VCRDMA1 = 0;
  Machine& machine;
  u8 isMaster;
  Callback callback = nullptr;
  void* userData = nullptr;
  u8 TIER = 0x01, FTCSR = 0, TCR = 0, TOCR = 0xE0;
  u16 FRC = 0, OCRA = 0xFFFF, OCRB = 0xFFFF, ICR = 0;
  u8 timerTemp = 0;
  u64 timerRemainder = 0;
  u32 DVSR = 0, DVDNT = 0, DVCR = 0, DVDNTH = 0, DVDNTL = 0, DVDNTH2 = 0, DVDNTL2 = 0;
  DmaChannel dma[2];
  u32 DMAOR = 0;
  u8 CCR = 0;
  u64 timerBase = 0;
  u8 cacheData[4096] = {};

  u32 MACL() const { return u32(MAC); }
  u32 MACH() const { return u32(MAC >> 32); }
  void SetMACL(u32 v) { MAC = (MAC & 0xFFFFFFFF00000000ull) | v; }
  void SetMACH(u32 v) { MAC = (MAC & 0xFFFFFFFFull) | (u64(v) << 32); }

 private:
  u16 Fetch(u32 pc);
  u16 FetchFromBus(u32 pc);
  // The machine's high work RAM pointer, which a state load may move.
  u8* const* highRamOf;
};

// One step function for each instruction kind, returning the kind's cycles (the interpreter's
// switch folded to that kind's case).
using KindStep = u64 (*)(SH2&, u16);
extern const std::array<KindStep, kOpKinds> g_kindSteps;

inline u64 SH2::RecompInterpretNext() {
  if (interruptPending && interruptsAllowed && !inDelaySlot) {
    TakeInterrupt();
    return 9;
  }
  const u32 pc = PC;
  u16 op;
  if (fetchCode != nullptr && pc - fetchBase < fetchSize) {
    std::memcpy(&op, fetchCode + (pc - fetchBase), 2);
    op = __builtin_bswap16(op);
  } else if ((pc & 0xC6000000) == 0x06000000) {
    std::memcpy(&op, *highRamOf + (pc & 0xFFFFE), 2);
    op = __builtin_bswap16(op);
  } else {
    op = FetchFromBus(pc);
  }
  interruptsAllowed = 1;
  return g_kindSteps[g_opKinds[op]](*this, op);
}

}  // namespace nemrecomp::machine
