// A small x86-64 assembler: the handful of integer instructions the effects program's code
// generator needs, 32-bit relative jumps to labels fixed up at the end, bytes into a buffer.
#pragma once

#include <cstddef>
#include <initializer_list>
#include <vector>

#include "console/types.h"

namespace nemrecomp::sound::x64 {

enum Reg : u8 { rax, rcx, rdx, rbx, rsp, rbp, rsi, rdi, r8, r9, r10, r11, r12, r13, r14, r15 };
enum Cond : u8 { kBelow = 2, kAboveEqual = 3, kEqual = 4, kNotEqual = 5, kBelowEqual = 6, kAbove = 7,
                 kLess = 12, kGreater = 15 };
enum Width : u8 { k8, k16, k32, k64 };

// [base + index * scale + disp]; the index is never rsp.
struct Mem {
  Reg base;
  s32 disp = 0;
  Reg index = rsp;  // rsp: none
  u8 scale = 0;     // log2
};

// ALU operations by their /digit in the 81 form; the register forms are 8 * digit + 1.
enum Alu : u8 { kAdd = 0, kOr = 1, kAnd = 4, kSub = 5, kXor = 6, kCmp = 7 };

class Assembler {
 public:
  using Label = u32;

  std::vector<u8>& Bytes() { return code_; }
  size_t Size() const { return code_.size(); }

  Label NewLabel() {
    labels_.push_back(-1);
    return Label(labels_.size() - 1);
  }
  void Bind(Label l) { labels_[l] = s32(code_.size()); }
  s32 Offset(Label l) const { return labels_[l]; }
  // Writes every jump's distance; false if a label was never bound.
  bool Resolve() {
    for (const Use& u : uses_) {
      if (labels_[u.label] < 0) return false;
      const s32 rel = labels_[u.label] - s32(u.at + 4);
      for (u32 i = 0; i < 4; ++i) code_[u.at + i] = u8(u32(rel) >> (8 * i));
    }
    return true;
  }

  // reg <- [mem], [mem] <- reg, at a size.
  void Load(Width s, Reg dst, const Mem& m) { OpMem(s, {s == k8 ? u8(0x8A) : u8(0x8B)}, dst, m); }
  void Store(Width s, const Mem& m, Reg src) { OpMem(s, {s == k8 ? u8(0x88) : u8(0x89)}, src, m); }
  void StoreImm8(const Mem& m, u8 v) {
    OpMem(k8, {0xC6}, rax, m);
    code_.push_back(v);
  }
  void LoadZx16(Reg dst, const Mem& m) { OpMem(k32, {0x0F, 0xB7}, dst, m); }
  void LoadZx8(Reg dst, const Mem& m) { OpMem(k32, {0x0F, 0xB6}, dst, m); }
  void LoadSx16(Reg dst, const Mem& m) { OpMem(k32, {0x0F, 0xBF}, dst, m); }
  void Lea(Reg dst, const Mem& m) { OpMem(k32, {0x8D}, dst, m); }
  void Lea64(Reg dst, const Mem& m) { OpMem(k64, {0x8D}, dst, m); }
  void ArithMem(Alu op, Reg dst, const Mem& m) { OpMem(k32, {u8(8 * op + 3)}, dst, m); }

  void Mov(Reg dst, Reg src) { OpReg(k32, {0x89}, src, dst); }
  void Mov64(Reg dst, Reg src) { OpReg(k64, {0x89}, src, dst); }
  void MovImm(Reg dst, u32 v) {
    if (dst >= 8) code_.push_back(0x41);
    code_.push_back(u8(0xB8 + (dst & 7)));
    Imm32(v);
  }
  void Arith(Alu op, Reg dst, Reg src) { OpReg(k32, {u8(8 * op + 1)}, src, dst); }
  void ArithImm(Alu op, Reg dst, u32 v) {
    if (s32(v) >= -128 && s32(v) <= 127) {
      OpReg(k32, {0x83}, Reg(op), dst);
      code_.push_back(u8(v));
    } else {
      OpReg(k32, {0x81}, Reg(op), dst);
      Imm32(v);
    }
  }
  void Test(Reg a, Reg b) { OpReg(k32, {0x85}, b, a); }
  void TestImm(Reg dst, u32 v) {
    OpReg(k32, {0xF7}, rax, dst);
    Imm32(v);
  }
  void Test64(Reg a, Reg b) { OpReg(k64, {0x85}, b, a); }
  void Shl(Reg r, u8 n) { Shift(k32, 4, r, n); }
  void Shr(Reg r, u8 n) { Shift(k32, 5, r, n); }
  void Sar(Reg r, u8 n) { Shift(k32, 7, r, n); }
  void Sar64(Reg r, u8 n) { Shift(k64, 7, r, n); }
  void Rol16(Reg r, u8 n) { Shift(k16, 0, r, n); }
  void SarCl(Reg r) { OpReg(k32, {0xD3}, Reg(7), r); }
  void Neg(Reg r) { OpReg(k32, {0xF7}, Reg(3), r); }
  void Inc(Reg r) { OpReg(k32, {0xFF}, Reg(0), r); }
  void Dec(Reg r) { OpReg(k32, {0xFF}, Reg(1), r); }
  void Movsxd(Reg dst, Reg src) { OpReg(k64, {0x63}, dst, src); }
  void Imul64(Reg dst, Reg src) { OpReg(k64, {0x0F, 0xAF}, dst, src); }
  void Imul64Mem(Reg dst, const Mem& m) { OpMem(k64, {0x0F, 0xAF}, dst, m); }
  void Shr64(Reg r, u8 n) { Shift(k64, 5, r, n); }
  // dst <- the address of `target`, a byte offset from the start of the code.
  void Lea64Rip(Reg dst, s32 target) {
    Prefix(k64, dst, 0, 0, false);
    code_.insert(code_.end(), {u8(0x8D), u8(((dst & 7) << 3) | 5)});
    Imm32(u32(target - s32(code_.size() + 4)));
  }
  // dst *= the 64 bits at `target`, a byte offset from the start of the code.
  void Imul64Rip(Reg dst, s32 target) {
    Prefix(k64, dst, 0, 0, false);
    code_.insert(code_.end(), {u8(0x0F), u8(0xAF), u8(((dst & 7) << 3) | 5)});
    Imm32(u32(target - s32(code_.size() + 4)));
  }
  // The low 16 bits of src to `target`, a byte offset from the start of the code.
  void Store16Rip(s32 target, Reg src) {
    Prefix(k16, src, 0, 0, false);
    code_.insert(code_.end(), {u8(0x89), u8(((src & 7) << 3) | 5)});
    Imm32(u32(target - s32(code_.size() + 4)));
  }
  void Cmov(Cond c, Reg dst, Reg src) { OpReg(k32, {0x0F, u8(0x40 + c)}, dst, src); }
  void Bsr(Reg dst, Reg src) { OpReg(k32, {0x0F, 0xBD}, dst, src); }
  void Xchg(Reg a, Reg b) { OpReg(k32, {0x87}, a, b); }
  void Push(Reg r) {
    if (r >= 8) code_.push_back(0x41);
    code_.push_back(u8(0x50 + (r & 7)));
  }
  void Pop(Reg r) {
    if (r >= 8) code_.push_back(0x41);
    code_.push_back(u8(0x58 + (r & 7)));
  }
  void Ret() { code_.push_back(0xC3); }
  void JmpReg(Reg r) { OpReg(k32, {0xFF}, Reg(4), r); }
  void Jmp(Label l) { Rel({0xE9}, l); }
  void Call(Label l) { Rel({0xE8}, l); }
  void J(Cond c, Label l) { Rel({0x0F, u8(0x80 + c)}, l); }

 private:
  struct Use {
    u32 at;
    Label label;
  };

  void Imm32(u32 v) {
    for (u32 i = 0; i < 4; ++i) code_.push_back(u8(v >> (8 * i)));
  }
  void Prefix(Width s, u32 reg, u32 index, u32 base, bool byteRegs) {
    if (s == k16) code_.push_back(0x66);
    const u8 rex = u8((s == k64 ? 8 : 0) | ((reg >> 3) << 2) | ((index >> 3) << 1) | (base >> 3));
    if (rex || byteRegs) code_.push_back(u8(0x40 | rex));
  }
  void OpMem(Width s, std::initializer_list<u8> op, Reg reg, const Mem& m) {
    Prefix(s, reg, m.index == rsp ? 0 : m.index, m.base, s == k8 && reg >= 4 && reg < 8);
    code_.insert(code_.end(), op.begin(), op.end());
    const bool short8 = m.disp >= -128 && m.disp <= 127;
    const u8 mod = short8 ? 0x40 : 0x80;
    if (m.index == rsp && (m.base & 7) != 4) {
      code_.push_back(u8(mod | ((reg & 7) << 3) | (m.base & 7)));
    } else if (m.index == rsp) {
      code_.push_back(u8(mod | ((reg & 7) << 3) | 4));
      code_.push_back(0x24);  // rsp or r12 as the base needs the index byte, with no index
    } else {
      code_.push_back(u8(mod | ((reg & 7) << 3) | 4));
      code_.push_back(u8((m.scale << 6) | ((m.index & 7) << 3) | (m.base & 7)));
    }
    if (short8) code_.push_back(u8(m.disp));
    else Imm32(u32(m.disp));
  }
  void OpReg(Width s, std::initializer_list<u8> op, Reg reg, Reg rm) {
    Prefix(s, reg, 0, rm, false);
    code_.insert(code_.end(), op.begin(), op.end());
    code_.push_back(u8(0xC0 | ((reg & 7) << 3) | (rm & 7)));
  }
  void Shift(Width s, u32 digit, Reg r, u8 n) {
    OpReg(s, {0xC1}, Reg(digit), r);
    code_.push_back(n);
  }
  void Rel(std::initializer_list<u8> op, Label l) {
    code_.insert(code_.end(), op.begin(), op.end());
    uses_.push_back({u32(code_.size()), l});
    Imm32(0);
  }

  std::vector<u8> code_;
  std::vector<s32> labels_;
  std::vector<Use> uses_;
};

}  // namespace nemrecomp::sound::x64
