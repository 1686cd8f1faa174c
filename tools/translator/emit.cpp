#include "tools/translator/emit.h"

#include <cstdio>
#include <map>
#include <sstream>

#include "console/runtime/wait_loop.h"
#include "console/sh2/sh2.h"

namespace translator {

using nemrecomp::machine::Op;
using nemrecomp::machine::g_opCycles;
using nemrecomp::machine::g_opKinds;
using nemrecomp::PollingUse;

namespace {

std::string Hex(u32 v, int digits = 8) {
  char buf[16];
  std::snprintf(buf, sizeof buf, "%0*X", digits, v);
  return buf;
}
std::string Lit(u32 v) { return "0x" + Hex(v) + "u"; }
std::string s32Text(u32 v) { return std::to_string(int32_t(v)); }
std::string Num(u32 v) { return std::to_string(v); }

Op KindOf(u16 op) { return Op(g_opKinds[op]); }
int K(Op k) { return int(k); }

bool AccessesMemory(Op k) {
  const int v = K(k);
  return (v >= 3 && v <= 32) || v == 34 || v == 35 || (v >= 59 && v <= 70) || v == 77 || v == 83 ||
         v == 103 || v == 106 || v == 107 || v == 125 || v == 128;
}
bool ControlMove(Op k) { return K(k) >= 47 && K(k) <= 70; }
bool SrWrite(Op k) { return k == Op::LDCSR || k == Op::LDCMSR; }

// The register that the instruction loads (for exitCode): Rn from memory or from MACH/MACL,
// 16 for PR from memory, else 255.
u32 LoadedRegister(u16 op) {
  const u32 n = (op >> 8) & 15;
  const int k = K(KindOf(op));
  if ((k >= 3 && k <= 8) || k == 11 || (k >= 18 && k <= 20) || k == 34 || k == 35 || k == 56 ||
      k == 57) {
    return n;
  }
  if (k == 9 || k == 10 || (k >= 12 && k <= 14)) return 0;
  if (k == 64) return 16;
  return 255;
}

u32 Disp8(u16 op) { return u32(int32_t(int8_t(op & 0xFF))); }
u32 Disp12(u16 op) { return (op & 0x800) ? (op | 0xFFFFF000u) : (op & 0xFFFu); }

const char* const kNotTranslated = "/* not translated */";
const char* kT = "(cpu.SR & 1u)";
std::string SetT(const std::string& e) { return "cpu.SR = (cpu.SR & ~1u) | ((" + e + ") ? 1u : 0u);"; }

struct Load {
  int size;       // 1, 2, 4
  bool sign;      // sign-extend into the register
  std::string addr;
  std::string dest;
  std::string post;  // statement after the load (post-increment)
};

// Address, size and destination of a pure register load, for the polling loop's inline check.
bool DescribeLoad(u16 op, const std::string& pcb, Load& l) {
  const u32 n = (op >> 8) & 15, m = (op >> 4) & 15;
  const std::string Rn = "R[" + Num(n) + "]", Rm = "R[" + Num(m) + "]";
  switch (KindOf(op)) {
    case Op::MOVBL: l = {1, true, Rm, Rn, ""}; return true;
    case Op::MOVWL: l = {2, true, Rm, Rn, ""}; return true;
    case Op::MOVLL: l = {4, false, Rm, Rn, ""}; return true;
    case Op::MOVBL0: l = {1, true, "R[0] + " + Rm, Rn, ""}; return true;
    case Op::MOVWL0: l = {2, true, "R[0] + " + Rm, Rn, ""}; return true;
    case Op::MOVLL0: l = {4, false, "R[0] + " + Rm, Rn, ""}; return true;
    case Op::MOVBL4: l = {1, true, Rm + " + " + Num(op & 15), "R[0]", ""}; return true;
    case Op::MOVWL4: l = {2, true, Rm + " + " + Num((op & 15) * 2), "R[0]", ""}; return true;
    case Op::MOVLL4: l = {4, false, Rm + " + " + Num((op & 15) * 4), Rn, ""}; return true;
    case Op::MOVBLG: l = {1, true, "cpu.GBR + " + Num(op & 0xFF), "R[0]", ""}; return true;
    case Op::MOVWLG: l = {2, true, "cpu.GBR + " + Num((op & 0xFF) * 2), "R[0]", ""}; return true;
    case Op::MOVLLG: l = {4, false, "cpu.GBR + " + Num((op & 0xFF) * 4), "R[0]", ""}; return true;
    case Op::MOVWI: l = {2, true, pcb + " + " + Num((op & 0xFF) * 2), Rn, ""}; return true;
    case Op::MOVLI: l = {4, false, "(" + pcb + " & ~3u) + " + Num((op & 0xFF) * 4), Rn, ""}; return true;
    default: return false;
  }
}

std::string ReadCall(int size, const std::string& a) {
  return "tx::Read" + Num(size * 8) + "(cpu, cyc, " + a + ")";
}
std::string Extend(int size, bool sign, const std::string& v) {
  if (!sign || size == 4) return v;
  return size == 1 ? "u32(s32(s8(u8(" + v + "))))" : "u32(s32(s16(u16(" + v + "))))";
}
std::string Write(int size, const std::string& a, const std::string& v) {
  return "tx::Write" + Num(size * 8) + "(cpu, cyc, " + a + ", " + v + ");";
}

// The instruction's effect on the processor (not its cycles, tests or control flow). `pcb` is the
// PC-relative base: the instruction's address + 4, or in a delay slot the branch target + 2.
// `trackInline` adds the polling loop's record of whether every read stayed inline.
std::string Effect(u16 op, const std::string& pcb, bool trackInline) {
  const u32 n = (op >> 8) & 15, m = (op >> 4) & 15;
  const std::string Rn = "R[" + Num(n) + "]", Rm = "R[" + Num(m) + "]";
  const std::string i8 = Num(op & 0xFF), s8 = Lit(Disp8(op));
  Load l;
  if (DescribeLoad(op, pcb, l)) {
    std::string s = "{ const u32 a = " + l.addr + "; ";
    if (trackInline) s += "allInline = allInline && tx::Inline(a); allSettled = allSettled && tx::Settled(a, " + Num(l.size) + "); ";
    return s + l.dest + " = " + Extend(l.size, l.sign, ReadCall(l.size, "a")) + "; }";
  }
  auto postInc = [&](int size, bool sign) {
    std::string s = "{ const u32 v = " + Extend(size, sign, ReadCall(size, Rm)) + "; ";
    if (m != n) s += Rm + " += " + Num(size) + "; ";
    return s + Rn + " = v; }";
  };
  auto preDec = [&](int size) {
    return "{ const u32 v = " + Rm + "; " + Write(size, Rn + " - " + Num(size), "v") + " " + Rn +
           " -= " + Num(size) + "; }";
  };
  auto popTo = [&](const std::string& dest) {
    return "{ const u32 v = " + ReadCall(4, Rn) + "; " + Rn + " += 4; " + dest + "; }";
  };
  auto push = [&](const std::string& v) {
    return "{ const u32 v = " + v + "; " + Write(4, Rn + " - 4", "v") + " " + Rn + " -= 4; }";
  };
  auto gbrRmw = [&](const char* opr) {
    return std::string("{ const u32 a = R[0] + cpu.GBR; const u32 v = ") + ReadCall(1, "a") + " " +
           opr + " " + i8 + "u; " + Write(1, "a", "v") + " }";
  };
  switch (KindOf(op)) {
    case Op::NOP: return "";
    case Op::MOV: return Rn + " = " + Rm + ";";
    case Op::MOVBM: return preDec(1);
    case Op::MOVWM: return preDec(2);
    case Op::MOVLM: return preDec(4);
    case Op::MOVBP: return postInc(1, true);
    case Op::MOVWP: return postInc(2, true);
    case Op::MOVLP: return postInc(4, false);
    case Op::MOVBS: return Write(1, Rn, Rm);
    case Op::MOVWS: return Write(2, Rn, Rm);
    case Op::MOVLS: return Write(4, Rn, Rm);
    case Op::MOVBS0: return Write(1, "R[0] + " + Rn, Rm);
    case Op::MOVWS0: return Write(2, "R[0] + " + Rn, Rm);
    case Op::MOVLS0: return Write(4, "R[0] + " + Rn, Rm);
    case Op::MOVBS4: return Write(1, Rm + " + " + Num(op & 15), "R[0]");
    case Op::MOVWS4: return Write(2, Rm + " + " + Num((op & 15) * 2), "R[0]");
    case Op::MOVLS4: return Write(4, Rn + " + " + Num((op & 15) * 4), Rm);
    case Op::MOVBSG: return Write(1, "cpu.GBR + " + i8, "R[0]");
    case Op::MOVWSG: return Write(2, "cpu.GBR + " + Num((op & 0xFF) * 2), "R[0]");
    case Op::MOVLSG: return Write(4, "cpu.GBR + " + Num((op & 0xFF) * 4), "R[0]");
    case Op::MOVI: return Rn + " = " + s8 + ";";
    case Op::MOVA: return "R[0] = (" + pcb + " & ~3u) + " + Num((op & 0xFF) * 4) + ";";
    case Op::MOVT: return Rn + " = " + kT + ";";
    case Op::CLRT: return "cpu.SR &= ~1u;";
    case Op::SETT: return "cpu.SR |= 1u;";
    case Op::EXTUB: return Rn + " = " + Rm + " & 0xFFu;";
    case Op::EXTUW: return Rn + " = " + Rm + " & 0xFFFFu;";
    case Op::EXTSB: return Rn + " = u32(s32(s8(u8(" + Rm + "))));";
    case Op::EXTSW: return Rn + " = u32(s32(s16(u16(" + Rm + "))));";
    case Op::SWAPB:
      return "{ const u32 v = " + Rm + "; " + Rn +
             " = (v & 0xFFFF0000u) | ((v & 0xFFu) << 8) | ((v >> 8) & 0xFFu); }";
    case Op::SWAPW: return "{ const u32 v = " + Rm + "; " + Rn + " = (v << 16) | (v >> 16); }";
    case Op::XTRCT: return Rn + " = (" + Rm + " << 16) | (" + Rn + " >> 16);";
    case Op::LDCGBR: return "cpu.GBR = " + Rn + ";";
    case Op::LDCSR: return "cpu.SR = " + Rn + " & 0x3F3u;";
    case Op::LDCVBR: return "cpu.VBR = " + Rn + ";";
    case Op::LDSMACH: return "cpu.SetMACH(" + Rn + ");";
    case Op::LDSMACL: return "cpu.SetMACL(" + Rn + ");";
    case Op::LDSPR: return "cpu.PR = " + Rn + ";";
    case Op::STCGBR: return Rn + " = cpu.GBR;";
    case Op::STCSR: return Rn + " = cpu.SR;";
    case Op::STCVBR: return Rn + " = cpu.VBR;";
    case Op::STSMACH: return Rn + " = cpu.MACH();";
    case Op::STSMACL: return Rn + " = cpu.MACL();";
    case Op::STSPR: return Rn + " = cpu.PR;";
    case Op::LDCMGBR: return popTo("cpu.GBR = v");
    case Op::LDCMSR: return popTo("cpu.SR = v & 0x3F3u");
    case Op::LDCMVBR: return popTo("cpu.VBR = v");
    case Op::LDSMMACH: return popTo("cpu.SetMACH(v)");
    case Op::LDSMMACL: return popTo("cpu.SetMACL(v)");
    case Op::LDSMPR: return popTo("cpu.PR = v");
    case Op::STCMGBR: return push("cpu.GBR");
    case Op::STCMSR: return push("cpu.SR");
    case Op::STCMVBR: return push("cpu.VBR");
    case Op::STSMMACH: return push("cpu.MACH()");
    case Op::STSMMACL: return push("cpu.MACL()");
    case Op::STSMPR: return push("cpu.PR");
    case Op::ADD: return Rn + " += " + Rm + ";";
    case Op::ADDI: return Rn + " += " + s8 + ";";
    case Op::ADDC:
      return "{ const u64 s = u64(" + Rn + ") + " + Rm + " + " + kT + "; " + Rn + " = u32(s); " +
             SetT("s >> 32") + " }";
    case Op::ADDV:
      return "{ const u32 a = " + Rn + ", b = " + Rm + ", r = a + b; " + Rn + " = r; " +
             SetT("((a ^ r) & (b ^ r)) >> 31") + " }";
    case Op::AND: return Rn + " &= " + Rm + ";";
    case Op::ANDI: return "R[0] &= " + i8 + "u;";
    case Op::ANDM: return gbrRmw("&");
    case Op::NEG: return Rn + " = 0u - " + Rm + ";";
    case Op::NEGC:
      return "{ const u32 t = " + std::string(kT) + ", v = " + Rm + "; " + Rn + " = 0u - v - t; " +
             SetT("v != 0 || t != 0") + " }";
    case Op::NOT: return Rn + " = ~" + Rm + ";";
    case Op::OR: return Rn + " |= " + Rm + ";";
    case Op::ORI: return "R[0] |= " + i8 + "u;";
    case Op::ORM: return gbrRmw("|");
    case Op::ROTCL:
      return "{ const u32 t = " + Rn + " >> 31; " + Rn + " = (" + Rn + " << 1) | " + kT + "; " +
             SetT("t") + " }";
    case Op::ROTCR:
      return "{ const u32 t = " + Rn + " & 1u; " + Rn + " = (" + Rn + " >> 1) | (" + kT +
             " << 31); " + SetT("t") + " }";
    case Op::ROTL: return SetT(Rn + " >> 31") + " " + Rn + " = (" + Rn + " << 1) | (" + Rn + " >> 31);";
    case Op::ROTR: return SetT(Rn + " & 1u") + " " + Rn + " = (" + Rn + " >> 1) | (" + Rn + " << 31);";
    case Op::SHAL:
    case Op::SHLL: return SetT(Rn + " >> 31") + " " + Rn + " <<= 1;";
    case Op::SHAR: return SetT(Rn + " & 1u") + " " + Rn + " = u32(s32(" + Rn + ") >> 1);";
    case Op::SHLL2: return Rn + " <<= 2;";
    case Op::SHLL8: return Rn + " <<= 8;";
    case Op::SHLL16: return Rn + " <<= 16;";
    case Op::SHLR: return SetT(Rn + " & 1u") + " " + Rn + " >>= 1;";
    case Op::SHLR2: return Rn + " >>= 2;";
    case Op::SHLR8: return Rn + " >>= 8;";
    case Op::SHLR16: return Rn + " >>= 16;";
    case Op::SUB: return Rn + " -= " + Rm + ";";
    case Op::SUBC:
      return "{ const u64 d = u64(" + Rn + ") - " + Rm + " - " + kT + "; " + Rn + " = u32(d); " +
             SetT("(d >> 32) != 0") + " }";
    case Op::SUBV:
      return "{ const u32 a = " + Rn + ", b = " + Rm + ", r = a - b; " + Rn + " = r; " +
             SetT("((a ^ b) & (a ^ r)) >> 31") + " }";
    case Op::XOR: return Rn + " ^= " + Rm + ";";
    case Op::XORI: return "R[0] ^= " + i8 + "u;";
    case Op::XORM: return gbrRmw("^");
    case Op::DT: return Rn + " -= 1; " + SetT(Rn + " == 0");
    case Op::CLRMAC: return "cpu.MAC = 0;";
    case Op::MACW:
      return "{ const s32 a = s16(u16(" + ReadCall(2, Rn) + ")); " + Rn + " += 2; const s32 b = s16(u16(" +
             ReadCall(2, Rm) + ")); " + Rm + " += 2; tx::MacW(cpu, s64(a) * b); }";
    case Op::MACL:
      return "{ const s32 a = s32(" + ReadCall(4, Rn) + "); " + Rn + " += 4; const s32 b = s32(" +
             ReadCall(4, Rm) + "); " + Rm + " += 4; tx::MacL(cpu, s64(a) * b); }";
    case Op::MULL: return "cpu.SetMACL(" + Rn + " * " + Rm + ");";
    case Op::MULSW: return "cpu.SetMACL(u32(s32(s16(u16(" + Rn + "))) * s32(s16(u16(" + Rm + ")))));";
    case Op::MULUW: return "cpu.SetMACL((" + Rn + " & 0xFFFFu) * (" + Rm + " & 0xFFFFu));";
    case Op::DMULSL: return "cpu.MAC = u64(s64(s32(" + Rn + ")) * s64(s32(" + Rm + ")));";
    case Op::DMULUL: return "cpu.MAC = u64(" + Rn + ") * u64(" + Rm + ");";
    case Op::DIV0S:
      return "{ const u32 q = " + Rn + " >> 31, mm = " + Rm +
             " >> 31; cpu.SR = (cpu.SR & ~0x301u) | (q << 8) | (mm << 9) | (q ^ mm); }";
    case Op::DIV0U: return "cpu.SR &= ~0x301u;";
    case Op::DIV1: return "tx::Div1(cpu, " + Num(n) + ", " + Num(m) + ");";
    case Op::CMPIM: return SetT("R[0] == " + s8);
    case Op::CMPEQ: return SetT(Rn + " == " + Rm);
    case Op::CMPGE: return SetT("s32(" + Rn + ") >= s32(" + Rm + ")");
    case Op::CMPGT: return SetT("s32(" + Rn + ") > s32(" + Rm + ")");
    case Op::CMPHI: return SetT(Rn + " > " + Rm);
    case Op::CMPHS: return SetT(Rn + " >= " + Rm);
    case Op::CMPPL: return SetT("s32(" + Rn + ") > 0");
    case Op::CMPPZ: return SetT("s32(" + Rn + ") >= 0");
    case Op::CMPSTR:
      return "{ const u32 x = " + Rn + " ^ " + Rm + "; " +
             SetT("(x & 0xFF000000u) == 0 || (x & 0xFF0000u) == 0 || (x & 0xFF00u) == 0 || (x & 0xFFu) == 0") +
             " }";
    case Op::TAS:
      return "{ const u32 a = " + Rn + "; const u32 v = " + ReadCall(1, "a") + "; " + SetT("v == 0") +
             " " + Write(1, "a", "v | 0x80u") + " }";
    case Op::TST: return SetT("(" + Rn + " & " + Rm + ") == 0");
    case Op::TSTI: return SetT("(R[0] & " + i8 + "u) == 0");
    case Op::TSTM: {
      std::string s = "{ const u32 a = R[0] + cpu.GBR; ";
      if (trackInline) s += "allInline = allInline && tx::Inline(a); allSettled = allSettled && tx::Settled(a, 1); ";
      return s + SetT("(" + ReadCall(1, "a") + " & " + i8 + "u) == 0") + " }";
    }
    default: return kNotTranslated;
  }
}

// Inside a function: the function's entries (guest address -> entry index) and where this entry
// lies from the function's start.
struct FunctionContext {
  const std::map<u32, u32>* entries = nullptr;
  u32 functionAddress = 0;
  const std::map<u32, std::vector<u32>>* jumpTables = nullptr;
};

// The blocks a translation may go on into itself (chain.h): guest address -> the block's name in
// the same set.
using Successors = std::map<u32, std::string>;

class BlockEmitter {
 public:
  BlockEmitter(const Block& b, const FunctionContext* fn = nullptr, const Successors* successors = nullptr)
      : b_(b), fn_(fn), successors_(successors) {
    if (fn_ != nullptr) off0_ = b.address - fn_->functionAddress;
  }

  // The statements of a block's translation, or of one entry's code inside a function.
  std::string Body() {
    // A loop from this code's first instruction back to it runs as a host loop, in a block and in
    // a function's entry alike.
    FindLoop();
    selfLoop_ = FindSelfLoop();
    if (!selfLoop_.empty()) {
      o_ << "  u32 R[16];\n" << CopyRegisters("R", "cpu.R", "  ") << "  const u32 base = cpu.PC;\n  u64 cyc = cpu.cycles;\n"
         << "  nemrecomp::SelfLoop loop(cpu, &" << selfLoop_ << ");\n  for (;;) {\n";
    } else if (fn_ == nullptr) {
      o_ << "  u32* const R = cpu.R;\n  const u32 base = cpu.PC;\n  u64 cyc = cpu.cycles;\n"
         << "  (void)R;\n  (void)limit;\n";
    }
    u32 i = 0;
    if (dtLoop_) {
      EmitDtLoop();
      i = 2;
    } else if (loopEnd_ >= 0) {
      o_ << "  for (;;) {\n";
      if (polling_) o_ << "  bool allInline = true;\n  bool allSettled = true;\n  const tx::WaitPass pass = tx::PassFrom(cyc);\n";
    }
    const u32 words = b_.Words();
    while (i < words) {
      const u16 op = b_.Word(i);
      const Op k = KindOf(op);
      o_ << "  // " << Hex(b_.address + 2 * i) << ": " << Hex(op, 4) << "\n";
      switch (k) {
        case Op::BT:
        case Op::BF: EmitConditional(i, op); break;
        case Op::BTS:
        case Op::BFS: EmitConditionalDelayed(i, op); break;
        case Op::BRA: case Op::BRAF: case Op::JMP: case Op::RTS:
        case Op::BSR: case Op::BSRF: case Op::JSR:
          EmitDelayed(i, op);
          if (!selfLoop_.empty()) o_ << "  }\n";
          return o_.str();
        default: EmitPlain(i, op); break;
      }
      if (loopEnd_ >= 0 && !dtLoop_ && int(i) == loopEnd_) o_ << "  break;\n  }\n";
      ++i;
    }
    // The rule ended the block without a branch (length limit or an excluded instruction next);
    // inside a function straight-line code runs on into the entry that follows.
    const u16 last = b_.Word(words - 1);
    const u32 next = b_.address + 2 * words;
    if (fn_ != nullptr && fn_->entries->count(next)) {
      o_ << "  goto e" << fn_->entries->at(next) << ";\n";
      return o_.str();
    }
    Return(Rel(2 * words), LoadedRegister(last), !ControlMove(KindOf(last)), "");
    return o_.str();
  }

 private:
  // "base + k" for the byte k of this code (relative to the function's start inside a function).
  std::string Rel(u32 local) const { return "base + " + Lit(off0_ + local); }

  void FindLoop() {
    for (u32 i = 0; i < b_.Words(); ++i) {
      const u16 op = b_.Word(i);
      const Op k = KindOf(op);
      if ((k == Op::BT || k == Op::BF) && 2 * i + 4 + 2 * Disp8(op) == 0) loopEnd_ = int(i);
      // A delayed branch leaves the block: the loop cannot reach past it.
      if (k == Op::BRA || k == Op::BRAF || k == Op::JMP || k == Op::RTS || k == Op::BSR ||
          k == Op::BSRF || k == Op::JSR) {
        break;
      }
    }
    if (loopEnd_ < 0) return;
    dtLoop_ = loopEnd_ == 1 && KindOf(b_.Word(0)) == Op::DT && KindOf(b_.Word(1)) == Op::BF;
    if (dtLoop_) return;
    // Polling: a pass over unchanged memory repeats the same values.
    u32 written = 0;
    bool ok = true;
    for (int i = 0; i < loopEnd_ && ok; ++i) {
      u32 r = 0, w = 0;
      ok = PollingUse(b_.Word(u32(i)), r, w);
      // A register read before this pass wrote it must never be written in the pass.
      readFirst_ |= r & ~written;
      written |= w;
    }
    if (ok && (readFirst_ & written) == 0 && (written & (1u << 16))) {
      polling_ = true;
      for (int i = 0; i <= loopEnd_; ++i) loopCost_ += g_opCycles[b_.Word(u32(i))];
    }
  }

  // A block whose passes only compute in registers and branch back to its start (chain.h's
  // SelfLoop): its own name when it is one, else empty. The registers it names, and the first
  // (the pass's test reads it), are the ones it keeps in host locals.
  std::string FindSelfLoop() {
    if (fn_ != nullptr || successors_ == nullptr) return "";
    const auto self = successors_->find(b_.address);
    if (self == successors_->end()) return "";
    loopRegisters_ = 1;
    // Every register an instruction names sits in one of its two register fields.
    auto use = [&](u16 op) {
      loopRegisters_ |= 1u << ((op >> 8) & 15);
      loopRegisters_ |= 1u << ((op >> 4) & 15);
      return RegistersOnly(op);
    };
    for (u32 i = 0; i + 1 < b_.Words(); ++i) {
      const u16 op = b_.Word(i);
      if (KindOf(op) == Op::BRA) {
        const bool back = 2 * i + 4 + 2 * Disp12(op) == 0;
        return back && use(b_.Word(i + 1)) ? self->second : "";
      }
      if (!use(op)) return "";
    }
    return "";
  }

  // The self-loop's registers copied between the processor and the host locals.
  std::string CopyRegisters(const std::string& to, const std::string& from, const std::string& indent) const {
    std::string s;
    for (u32 r = 0; r < 16; ++r)
      if (loopRegisters_ & (1u << r)) s += indent + to + "[" + Num(r) + "] = " + from + "[" + Num(r) + "];\n";
    return s;
  }

  // An instruction that reads and writes nothing but the processor's own fields, without a test
  // for an interrupt and without a helper that reads the registers from the processor.
  static bool RegistersOnly(u16 op) {
    const Op k = KindOf(op);
    return u8(k) < u8(Op::BF) && !AccessesMemory(k) && !SrWrite(k) && k != Op::SLEEP && k != Op::DIV1 &&
           k != Op::MACW && k != Op::MACL && k != Op::TAS && Effect(op, "pc", false) != kNotTranslated;
  }

  void EmitDtLoop() {
    const u32 n = (b_.Word(0) >> 8) & 15;
    const std::string Rn = "R[" + Num(n) + "]";
    o_ << "  // " << Hex(b_.address) << ": DT/BF loop run in one go\n"
       << "  {\n    const u64 q = cyc < limit ? (limit - cyc - 1) / 3 : 0;\n"
       << "    const u64 k = q < u64(u32(" << Rn << " - 1u)) ? q : u64(u32(" << Rn << " - 1u));\n"
       << "    " << Rn << " -= u32(k + 1);\n    " << SetT(Rn + " == 0") << "\n"
       << "    cyc += 3 * k + 3;\n    if (" << Rn << " != 0) {\n";
    LoopReturn("      ");
    o_ << "    }\n  }\n";
  }

  // At the limit a loop returns at its first instruction, resumable there.
  void LoopReturn(const std::string& indent) {
    const u32 resume = fn_ == nullptr ? 1 : fn_->entries->at(b_.address) + 1;
    o_ << indent << "cpu.PC = " << Rel(0) << "; cpu.cycles = cyc; cpu.exitCode = 255; "
       << "cpu.interruptsAllowed = 1; cpu.resumeWord = " << resume << "; return;\n";
  }

  void Return(const std::string& pc, u32 exitCode, bool allowed, const std::string& indent) {
    o_ << indent << "  cpu.PC = " << pc << "; cpu.cycles = cyc; cpu.exitCode = " << exitCode
       << "; cpu.interruptsAllowed = " << (allowed ? 1 : 0) << "; return;\n";
  }

  std::string Pcb(u32 i) const { return "(" + Rel(2 * i + 4) + ")"; }

  void EmitPlain(u32 i, u16 op) {
    const Op k = KindOf(op);
    const bool mem = AccessesMemory(k);
    if (mem) o_ << "  cpu.interruptsAllowed = 1;\n";
    const bool track = polling_ && int(i) < loopEnd_;
    const std::string e = Effect(op, Pcb(i), track);
    if (!e.empty()) o_ << "  " << e << "\n";
    o_ << "  cyc += " << Num(g_opCycles[op]) << ";\n";
    const std::string next = Rel(2 * i + 2);
    if (SrWrite(k)) {
      o_ << "  cpu.interruptPending = tx::Pending(cpu);\n  if (cpu.interruptPending) {\n";
      Return(next, 255, false, "  ");
      o_ << "  }\n";
    } else if (mem) {
      o_ << "  if (cpu.interruptPending) {\n";
      Return(next, LoadedRegister(op), !ControlMove(k), "  ");
      o_ << "  }\n";
    }
  }

  // The delay slot of a branch to `tgt`: never followed by an interrupt test.
  void EmitSlot(u16 op) {
    const Op k = KindOf(op);
    const bool mem = AccessesMemory(k);
    if (mem) o_ << "    cpu.interruptsAllowed = 1; cpu.inDelaySlot = 1; cpu.delayTarget = tgt;\n";
    const std::string e = Effect(op, "(tgt + 2u)", false);
    if (!e.empty()) o_ << "    " << e << "\n";
    if (mem) o_ << "    cpu.inDelaySlot = 0;\n";
    o_ << "    cyc += " << Num(g_opCycles[op]) << ";\n";
  }

  // The fields every branch leaves behind; `slot` 0 stands for a branch without one.
  void Leave(u16 slot, bool hasSlot, const std::string& indent) {
    const Op k = KindOf(slot);
    const bool allowed = !hasSlot || !ControlMove(k);
    o_ << indent << "cpu.delayTarget = tgt; cpu.inDelaySlot = 0; cpu.interruptsAllowed = "
       << (allowed ? 1 : 0) << "; cpu.interruptPending = tx::Pending(cpu); cpu.exitCode = "
       << (hasSlot ? LoadedRegister(slot) : 255) << ";\n";
  }

  // After Leave: go on at a function's own entry, or return to the dispatcher.
  void Branch(u32 branchLocal, u32 targetAddress, bool known, const std::string& indent) {
    if (fn_ != nullptr && known && fn_->entries->count(targetAddress)) {
      GotoEntry(branchLocal, targetAddress, indent);
      return;
    }
    if (!selfLoop_.empty()) {
      o_ << CopyRegisters("cpu.R", "R", indent) << indent << "cpu.PC = tgt; cpu.cycles = cyc;\n"
         << indent << "if (loop.Chain(cpu, limit)) {\n" << CopyRegisters("R", "cpu.R", indent + "  ")
         << indent << "  cyc = cpu.cycles;\n" << indent << "  continue;\n" << indent << "}\n"
         << indent << "return;\n";
      return;
    }
    o_ << indent << "cpu.PC = tgt; cpu.cycles = cyc;";
    if (known && successors_ != nullptr) {
      if (auto it = successors_->find(targetAddress); it != successors_->end())
        o_ << " if (nemrecomp::Chain(cpu, limit, &" << it->second << ")) return " << it->second << "(cpu, limit, 0);";
    }
    o_ << " return;\n";
  }

  void GotoEntry(u32 branchLocal, u32 targetAddress, const std::string& indent) {
    const u32 entry = fn_->entries->at(targetAddress);
    const bool backward = targetAddress <= b_.address + branchLocal;
    o_ << indent << "if (cpu.interruptPending" << (backward ? " || cyc >= limit" : "")
       << ") { cpu.PC = tgt; cpu.cycles = cyc; cpu.resumeWord = " << entry + 1 << "; return; }\n"
       << indent << "goto e" << entry << ";\n";
  }

  // The targets the function's analysis read from the table of the jump at `local`, if any.
  const std::vector<u32>* TableAt(u32 local) const {
    if (fn_ == nullptr || fn_->jumpTables == nullptr) return nullptr;
    const auto it = fn_->jumpTables->find(b_.address + local);
    return it == fn_->jumpTables->end() || it->second.empty() ? nullptr : &it->second;
  }

  // After Leave, for a jump through a table: the target loaded now, if it is one of the entries the
  // table held, goes on there; any other (the table written since, or an index past the table's
  // end) returns to the dispatcher. The table is data read at run time, never trusted.
  void IndexedBranch(u32 branchLocal, const std::vector<u32>& targets, const std::string& indent) {
    o_ << indent << "switch (tgt - base) {\n";
    for (u32 t : targets) {
      if (!fn_->entries->count(t)) continue;
      o_ << indent << "  case " << Lit(t - fn_->functionAddress) << ": {\n";
      GotoEntry(branchLocal, t, indent + "    ");
      o_ << indent << "  }\n";
    }
    o_ << indent << "  default: break;\n" << indent << "}\n"
       << indent << "cpu.PC = tgt; cpu.cycles = cyc; return;\n";
  }

  void EmitConditional(u32 i, u16 op) {
    const bool onTrue = KindOf(op) == Op::BT;
    const u32 rel = 2 * i + 4 + 2 * Disp8(op);
    o_ << "  cyc += 2;\n  if (" << (onTrue ? "" : "!") << kT << ") {\n";
    if (rel == 0 && loopEnd_ >= 0 && int(i) <= loopEnd_) {
      if (polling_) {
        o_ << "    if (allInline && cyc < limit) cyc += " << loopCost_ << " * ((limit - cyc + "
           << (loopCost_ - 1) << ") / " << loopCost_ << ");\n"
           << "    else if (allSettled && cyc < limit) tx::WholePasses(cyc, limit, pass);\n";
      }
      o_ << "    if (cyc >= limit) {\n";
      LoopReturn("      ");
      o_ << "    }\n    continue;\n  }\n";
      return;
    }
    o_ << "    const u32 tgt = " << Rel(rel) << ";\n";
    Leave(0, false, "    ");
    Branch(2 * i, b_.address + rel, true, "    ");
    o_ << "  }\n";
  }

  void EmitConditionalDelayed(u32 i, u16 op) {
    const bool onTrue = KindOf(op) == Op::BTS;
    const u32 rel = 2 * i + 4 + 2 * Disp8(op);
    const u16 slot = b_.Word(i + 1);
    o_ << "  cyc += 2;\n  if (" << (onTrue ? "" : "!") << kT << ") {\n    const u32 tgt = " << Rel(rel)
       << ";\n";
    EmitSlot(slot);
    Leave(slot, true, "    ");
    Branch(2 * i, b_.address + rel, true, "    ");
    o_ << "  }\n";
  }

  void EmitDelayed(u32 i, u16 op) {
    const Op k = KindOf(op);
    const u32 m = (op >> 8) & 15;
    const std::string here = Rel(2 * i + 4);
    std::string target;
    u32 known = 0;
    switch (k) {
      case Op::BRA: case Op::BSR:
        known = 2 * i + 4 + 2 * Disp12(op);
        target = Rel(known);
        break;
      case Op::BRAF: case Op::BSRF: target = here + " + R[" + Num(m) + "]"; break;
      case Op::JMP: case Op::JSR: target = "R[" + Num(m) + "]"; break;
      default: target = "cpu.PR"; break;  // RTS
    }
    const bool call = k == Op::BSR || k == Op::BSRF || k == Op::JSR;
    o_ << "  {\n    const u32 tgt = " << target << ";\n";
    if (call) o_ << "    cpu.PR = " << here << ";\n";
    o_ << "    cyc += 2;\n";
    const u16 slot = b_.Word(i + 1);
    o_ << "    // " << Hex(b_.address + 2 * i + 2) << ": " << Hex(slot, 4) << " (slot)\n";
    EmitSlot(slot);
    // A self-loop's next pass writes every field a branch leaves behind anew: they are written once,
    // where the loop hands the processor back.
    if (!selfLoop_.empty()) o_ << "    if (loop.Again(cyc, limit, tx::Pending(cpu), R[0])) continue;\n";
    Leave(slot, true, "    ");
    if (call) {
      const u32 ret = b_.address + 2 * i + 4;
      const bool entry = fn_ != nullptr && fn_->entries->count(ret);
      o_ << "    cpu.PC = tgt; cpu.cycles = cyc;\n";
      if (entry) {
        const u32 e = fn_->entries->at(ret);
        o_ << "    if (nemrecomp::Call(cpu, limit, " << e << ", " << here << ")) {\n"
           << "      cyc = cpu.cycles;\n      goto e" << e << ";\n    }\n    return;\n  }\n";
      } else {
        o_ << "    nemrecomp::Call(cpu, limit, -1, " << here << ");\n    return;\n  }\n";
      }
      return;
    }
    if (const std::vector<u32>* table = TableAt(2 * i)) {
      IndexedBranch(2 * i, *table, "    ");
    } else {
      Branch(2 * i, b_.address + known, k == Op::BRA, "    ");
    }
    o_ << "  }\n";
  }

  const Block& b_;
  const FunctionContext* fn_ = nullptr;
  const Successors* successors_ = nullptr;
  u32 off0_ = 0;
  std::ostringstream o_;
  int loopEnd_ = -1;
  std::string selfLoop_;
  u32 loopRegisters_ = 0;
  bool dtLoop_ = false;
  bool polling_ = false;
  u32 loopCost_ = 0;
  u32 readFirst_ = 0;
};

std::string BlockName(const Block& b, u32 index) { return "n" + Hex(b.address) + "_" + Num(index); }

}  // namespace

std::string EmitBlockBody(const Block& block) { return BlockEmitter(block).Body(); }

std::string FunctionName(const Function& f, u32 index) { return "f" + Hex(f.address) + "_" + Num(index); }

void EmitFunction(std::ostringstream& o, u32 set, const Function& f, u32 index, const Successors& successors) {
  std::map<u32, u32> entries;
  for (u32 j = 0; j < f.entries.size(); ++j) entries[f.entries[j]] = j;
  FunctionContext ctx{&entries, f.address, &f.jumpTables};
  o << "void BlockSet<" << set << ">::" << FunctionName(f, index)
    << "(nemrecomp::machine::SH2& cpu, u64 limit, unsigned entry) {\n"
    << "  static constexpr u32 kOffsets[] = {";
  for (u32 j = 0; j < f.entries.size(); ++j) o << (j ? ", " : "") << Lit(f.entries[j] - f.address);
  o << "};\n  if (entry >= " << f.entries.size() << ") entry = 0;\n"
    << "  u32* const R = cpu.R;\n  const u32 base = cpu.PC - kOffsets[entry];\n  u64 cyc = cpu.cycles;\n"
    << "  (void)R;\n  switch (entry) {\n";
  for (u32 j = 0; j < f.entries.size(); ++j) o << "    case " << j << ": goto e" << j << ";\n";
  o << "    default: goto e0;\n  }\n";
  for (u32 j = 0; j < f.entryBlocks.size(); ++j) {
    o << "e" << j << ": {\n" << BlockEmitter(f.entryBlocks[j], &ctx, &successors).Body() << "}\n";
  }
  o << "}\n\n";
}

std::vector<std::string> EmitProgram(const std::vector<Block>& blocks,
                                     const std::vector<Function>& functions,
                                     const EmitOptions& options) {
  const u32 per = options.blocksPerSet == 0 ? 400 : options.blocksPerSet;
  const u32 sets = u32((blocks.size() + per - 1) / per);
  const u32 shards = options.shards == 0 ? 1 : options.shards;
  std::vector<std::ostringstream> out(shards);
  const std::string ns = options.nameSpace.empty() ? "nemrecomp" : "nemrecomp::" + options.nameSpace;
  for (auto& o : out) {
    o << "// Generated by the SH-2 translator. Do not edit.\n#include \"console/runtime/translated.h\"\n\n"
      << "namespace " << ns << " {\n";
    if (!options.nameSpace.empty()) {
      o << "template <int N>\nstruct BlockSet;\nusing nemrecomp::BlockRecord;\n"
        << "using nemrecomp::FunctionRecord;\nusing nemrecomp::BlockTable;\n";
    }
    o << "namespace tx = nemrecomp::tx;\nusing nemrecomp::u8;\nusing nemrecomp::u16;\n"
      << "using nemrecomp::u32;\nusing nemrecomp::u64;\nusing nemrecomp::s8;\nusing nemrecomp::s16;\n"
      << "using nemrecomp::s32;\nusing nemrecomp::s64;\n\n";
  }
  std::vector<bool> functionSets;
  std::vector<u64> functionCounts;
  for (u32 s = 0; s < sets; ++s) {
    std::ostringstream& o = out[s % shards];
    const u32 first = s * per;
    const u32 count = std::min<u32>(per, u32(blocks.size()) - first);
    // Each function lives in the set that holds the block at its own address, named by its index.
    std::vector<std::pair<const Function*, u32>> here;
    for (const Function& f : functions) {
      for (u32 i = 0; i < count; ++i) {
        const Block& b = blocks[first + i];
        if (b.address == f.address && b.code == f.entryBlocks[0].code) {
          here.push_back({&f, i});
          break;
        }
      }
    }
    o << "template <>\nstruct BlockSet<" << s << "> {\n";
    for (u32 i = 0; i < count; ++i) {
      o << "  static void " << BlockName(blocks[first + i], i)
        << "(nemrecomp::machine::SH2& cpu, u64 limit, unsigned entry);\n";
    }
    for (const auto& [f, i] : here) {
      o << "  static void " << FunctionName(*f, i)
        << "(nemrecomp::machine::SH2& cpu, u64 limit, unsigned entry);\n";
    }
    o << "};\n\n";
    Successors successors;
    for (u32 i = 0; i < count; ++i) successors.emplace(blocks[first + i].address, BlockName(blocks[first + i], i));
    for (const auto& [f, i] : here) EmitFunction(o, s, *f, i, successors);
    for (u32 i = 0; i < count; ++i) {
      const Block& b = blocks[first + i];
      o << "void BlockSet<" << s << ">::" << BlockName(b, i)
        << "(nemrecomp::machine::SH2& cpu, u64 limit, unsigned) {\n"
        << BlockEmitter(b, nullptr, &successors).Body() << "}\n\n";
    }
    for (u32 i = 0; i < count; ++i) {
      const Block& b = blocks[first + i];
      // Little-endian host words holding the guest's big-endian bytes.
      o << "alignas(2) static const u16 kCode" << s << "_" << i << "[] = {";
      for (u32 w = 0; w < b.Words(); ++w) {
        o << (w ? ", " : "") << "0x" << Hex(u16((b.code[2 * w + 1] << 8) | b.code[2 * w]), 4);
      }
      o << "};\n";
    }
    o << "extern const BlockRecord g_blocks_" << s << "[];\nconst BlockRecord g_blocks_" << s
      << "[] = {\n";
    for (u32 i = 0; i < count; ++i) {
      const Block& b = blocks[first + i];
      o << "    {" << Lit(b.address) << ", " << b.Words() << ", kCode" << s << "_" << i
        << ", nullptr, &BlockSet<" << s << ">::" << BlockName(b, i) << "},\n";
    }
    o << "};\nextern const u64 g_blocks_" << s << "_count;\nconst u64 g_blocks_" << s
      << "_count = " << count << ";\n";
    for (u32 k = 0; k < here.size(); ++k) {
      const Function& f = *here[k].first;
      for (u32 j = 1; j < f.entryBlocks.size(); ++j) {
        const Block& b = f.entryBlocks[j];
        o << "static const u8 kEntry" << s << "_" << k << "_" << j << "[] = {";
        for (size_t c = 0; c < b.code.size(); ++c) o << (c ? ", " : "") << "0x" << Hex(b.code[c], 2);
        o << "};\n";
      }
      o << "static const nemrecomp::FunctionEntry kEntries" << s << "_" << k << "[] = {\n"
        << "    {0, " << f.entryBlocks[0].code.size() << ", reinterpret_cast<const u8*>(kCode" << s << "_"
        << here[k].second << ")},\n";
      for (u32 j = 1; j < f.entryBlocks.size(); ++j) {
        o << "    {" << s32Text(f.entries[j] - f.address) << ", " << f.entryBlocks[j].code.size()
          << ", kEntry" << s << "_" << k << "_" << j << "},\n";
      }
      o << "};\n";
    }
    if (here.empty()) {
      o << "extern const FunctionRecord* const g_functions_" << s << ";\nconst FunctionRecord* const g_functions_"
        << s << " = nullptr;\n";
    } else {
      o << "extern const FunctionRecord g_functions_" << s << "[];\nconst FunctionRecord g_functions_" << s
        << "[] = {\n";
      for (u32 k = 0; k < here.size(); ++k) {
        const Function& f = *here[k].first;
        o << "    {" << Lit(f.address) << ", &BlockSet<" << s << ">::" << FunctionName(f, here[k].second)
          << ", kEntries" << s << "_" << k << ", " << f.entries.size() << "},\n";
      }
      o << "};\n";
    }
    o << "extern const u64 g_functions_" << s << "_count;\nconst u64 g_functions_" << s << "_count = "
      << here.size() << ";\n\n";
    functionSets.push_back(!here.empty());
    functionCounts.push_back(here.size());
  }
  std::ostringstream& index = out[0];
  for (u32 s = 0; s < sets; ++s) {
    index << "extern const BlockRecord g_blocks_" << s << "[];\nextern const u64 g_blocks_" << s
          << "_count;\n";
    if (functionSets[s]) {
      index << "extern const FunctionRecord g_functions_" << s << "[];\n";
    } else {
      index << "extern const FunctionRecord* const g_functions_" << s << ";\n";
    }
  }
  if (sets > 0) {
    index << "static const BlockTable kSetIndex[] = {\n";
    for (u32 s = 0; s < sets; ++s) {
      index << "    {g_blocks_" << s << ", " << std::min<u64>(per, blocks.size() - u64(s) * per)
            << ", g_functions_" << s << ", " << functionCounts[s] << "},\n";
    }
    index << "};\n";
  }
  const std::string first = sets > 0 ? "kSetIndex" : "nullptr";
  if (options.nameSpace.empty()) {
    index << "namespace {\nstruct FillIndex {\n  FillIndex() {\n    g_blockTables = " << first
          << ";\n    g_blockTableCount = " << sets << ";\n  }\n} g_fillIndex;\n}  // namespace\n";
  } else {
    index << "const BlockTable* Tables(u64* count);\nconst BlockTable* Tables(u64* count) {\n"
          << "  *count = " << sets << ";\n  return " << first << ";\n}\n";
  }
  std::vector<std::string> texts;
  for (auto& o : out) {
    o << "}  // namespace " << ns << "\n";
    texts.push_back(o.str());
  }
  return texts;
}

}  // namespace translator
