#include "console/runtime/jump_table.h"

#include <algorithm>

#include "console/sh2/sh2.h"

namespace nemrecomp {

namespace {

using machine::Op;

// Tables longer than this are not followed (a compare against a large constant bounds nothing a
// table of code addresses would hold).
constexpr u32 kMostEntries = 256;
// How far before a branch round a BRA the walk looks for the compare, in instructions.
constexpr u32 kLookBack = 8;

// What the walk knows of a register on the way from the block's start to the jump.
struct Value {
  enum Kind : u8 { kUnknown, kConst, kIndex, kAddress, kEntry } kind = kUnknown;
  u32 c = 0;        // kConst: the value; kAddress, kEntry: the table's address
  u32 count = 0;    // kIndex, kAddress, kEntry: how many indices the bound lets through
  u32 scale = 1;    // kIndex, kAddress: bytes per index
  u8 size = 0;      // kEntry: bytes per entry
  bool sign = false;  // kEntry: the entry is sign-extended
  u32 addend = 0;   // kEntry: a constant added to the entry
};

struct Compare {
  bool live = false;
  bool orEqual = false;  // CMP/HS (else CMP/HI): T = R[n] >= R[m] (else >)
  u32 n = 0, m = 0;
};

u16 WordAt(const u8* p) { return u16((p[0] << 8) | p[1]); }

// Every register the instruction may write (more than it does is safe: the walk only forgets).
u32 Written(u16 op) {
  const u32 n = (op >> 8) & 15, m = (op >> 4) & 15;
  switch (Op(machine::g_opKinds[op])) {
    case Op::NOP: case Op::MOVBS: case Op::MOVWS: case Op::MOVLS: case Op::MOVBS0: case Op::MOVWS0:
    case Op::MOVLS0: case Op::MOVBS4: case Op::MOVWS4: case Op::MOVLS4: case Op::MOVBSG: case Op::MOVWSG:
    case Op::MOVLSG: case Op::CLRT: case Op::SETT: case Op::LDCGBR: case Op::LDCSR: case Op::LDCVBR:
    case Op::LDSMACH: case Op::LDSMACL: case Op::LDSPR: case Op::ANDM: case Op::ORM: case Op::XORM:
    case Op::CLRMAC: case Op::MULL: case Op::MULSW: case Op::MULUW: case Op::DMULSL: case Op::DMULUL:
    case Op::DIV0S: case Op::DIV0U: case Op::CMPIM: case Op::CMPEQ: case Op::CMPGE: case Op::CMPGT:
    case Op::CMPHI: case Op::CMPHS: case Op::CMPPL: case Op::CMPPZ: case Op::CMPSTR: case Op::TST:
    case Op::TSTI: case Op::TSTM: case Op::BF: case Op::BT: case Op::BFS: case Op::BTS:
      return 0;
    case Op::MOVBL4: case Op::MOVWL4: case Op::MOVBLG: case Op::MOVWLG: case Op::MOVLLG:
    case Op::MOVA: case Op::ANDI: case Op::ORI: case Op::XORI:
      return 1u;
    case Op::MOVBP: case Op::MOVWP: case Op::MOVLP: case Op::MACW: case Op::MACL:
      return (1u << n) | (1u << m);
    case Op::TRAPA: case Op::ILLEGAL:
      return 0xFFFF;
    default:
      return 1u << n;
  }
}

bool WritesT(Op k) {
  switch (k) {
    case Op::CLRT: case Op::SETT: case Op::LDCSR: case Op::LDCMSR: case Op::ADDC: case Op::ADDV:
    case Op::NEGC: case Op::ROTCL: case Op::ROTCR: case Op::ROTL: case Op::ROTR: case Op::SHAL:
    case Op::SHAR: case Op::SHLL: case Op::SHLR: case Op::SUBC: case Op::SUBV: case Op::DT:
    case Op::DIV0S: case Op::DIV0U: case Op::DIV1: case Op::CMPIM: case Op::CMPEQ: case Op::CMPGE:
    case Op::CMPGT: case Op::CMPHI: case Op::CMPHS: case Op::CMPPL: case Op::CMPPZ: case Op::CMPSTR:
    case Op::TAS: case Op::TST: case Op::TSTI: case Op::TSTM:
      return true;
    default: return false;
  }
}

bool LeavesTheWay(Op k) {
  return k == Op::BRA || k == Op::BRAF || k == Op::JMP || k == Op::RTS || k == Op::RTE || k == Op::BSR ||
         k == Op::BSRF || k == Op::JSR;
}

Value Scaled(const Value& v, u32 factor) {
  if (v.kind != Value::kIndex) return {};
  Value r = v;
  r.scale *= factor;
  return r;
}

// The sum of two values, where the walk can say what it is.
Value Sum(const Value& a, const Value& b) {
  if (a.kind == Value::kConst && b.kind == Value::kConst) return {Value::kConst, a.c + b.c};
  if (a.kind == Value::kConst && b.kind == Value::kIndex) {
    Value r = b;
    r.kind = Value::kAddress;
    r.c = a.c;
    return r;
  }
  if (a.kind == Value::kIndex && b.kind == Value::kConst) return Sum(b, a);
  if (a.kind == Value::kEntry && b.kind == Value::kConst) {
    Value r = a;
    r.addend += b.c;
    return r;
  }
  if (a.kind == Value::kConst && b.kind == Value::kEntry) return Sum(b, a);
  return {};
}

// A load of `size` bytes from the table the address value names.
Value Loaded(const Value& address, u32 size, bool sign) {
  if (address.kind != Value::kAddress || address.scale != size) return {};
  Value r;
  r.kind = Value::kEntry;
  r.c = address.c;
  r.count = address.count;
  r.size = u8(size);
  r.sign = sign;
  return r;
}

// After a conditional branch: the index the pending compare bounds on the way to the jump, where
// T is `t`.
void Bound(Compare& cmp, bool t, Value* R) {
  if (!cmp.live) return;
  cmp.live = false;
  const Value& vn = R[cmp.n];
  const Value& vm = R[cmp.m];
  u64 count = 0;
  u32 index = 0;
  if (vm.kind == Value::kConst && !t) {
    // Not (R[n] > C): R[n] <= C; not (R[n] >= C): R[n] < C.
    count = cmp.orEqual ? u64(vm.c) : u64(vm.c) + 1;
    index = cmp.n;
  } else if (vn.kind == Value::kConst && t) {
    // C > R[m]: R[m] < C; C >= R[m]: R[m] <= C.
    count = cmp.orEqual ? u64(vn.c) + 1 : u64(vn.c);
    index = cmp.m;
  } else {
    return;
  }
  if (count == 0 || count > kMostEntries) return;
  Value v;
  v.kind = Value::kIndex;
  v.count = u32(count);
  R[index] = v;
}

// The registers and the pending compare, instruction by instruction on the way to the jump.
struct Walk {
  Value R[16];
  Compare cmp;

  void Step(const u8* memory, u32 size, u32 base, u32 at) {
    const u16 op = WordAt(memory + at);
    const Op k = Op(machine::g_opKinds[op]);
    const u32 n = (op >> 8) & 15, m = (op >> 4) & 15;
    const u32 written = Written(op);
    Value out;  // the new value of R[n] (of R[0] for MOVA) when the instruction writes one
    switch (k) {
      case Op::MOVI: out = {Value::kConst, u32(s32(s8(op & 0xFF)))}; break;
      case Op::MOVA: out = {Value::kConst, base + ((at + 4) & ~3u) + 4 * (op & 0xFF)}; break;
      case Op::MOVLI: {
        const u32 literal = ((at + 4) & ~3u) + 4 * (op & 0xFF);
        if (u64(literal) + 4 <= size)
          out = {Value::kConst, (u32(WordAt(memory + literal)) << 16) | WordAt(memory + literal + 2)};
        break;
      }
      case Op::MOV: out = R[m]; break;
      case Op::ADDI:
        if (R[n].kind == Value::kConst) out = {Value::kConst, R[n].c + u32(s32(s8(op & 0xFF)))};
        break;
      case Op::ADD: out = n == m ? Scaled(R[n], 2) : Sum(R[n], R[m]); break;
      case Op::SHLL: out = Scaled(R[n], 2); break;
      case Op::SHLL2: out = Scaled(R[n], 4); break;
      case Op::EXTUB: case Op::EXTUW: {
        const u8 width = k == Op::EXTUB ? 1 : 2;
        out = R[m];
        const bool fits = out.kind == Value::kIndex && u64(out.count - 1) * out.scale < (1u << (8 * width));
        if (out.kind == Value::kEntry && out.size == width && out.addend == 0) out.sign = false;
        else if (!fits) out = {};
        break;
      }
      case Op::MOVBL0: case Op::MOVWL0: case Op::MOVLL0: {
        const u32 bytes = k == Op::MOVBL0 ? 1 : k == Op::MOVWL0 ? 2 : 4;
        out = Loaded(Sum(R[0], R[m]), bytes, bytes < 4);
        break;
      }
      case Op::MOVBL: case Op::MOVWL: case Op::MOVLL: {
        const u32 bytes = k == Op::MOVBL ? 1 : k == Op::MOVWL ? 2 : 4;
        out = Loaded(R[m], bytes, bytes < 4);
        break;
      }
      case Op::CMPHI: case Op::CMPHS: break;
      case Op::BT: case Op::BF: case Op::BTS: case Op::BFS:
        Bound(cmp, k == Op::BF || k == Op::BFS, R);
        break;
      default: break;
    }
    if (WritesT(k)) cmp.live = false;
    if (cmp.live && (written & ((1u << cmp.n) | (1u << cmp.m)))) cmp.live = false;
    if (k == Op::CMPHI || k == Op::CMPHS) cmp = {true, k == Op::CMPHS, n, m};
    for (u32 r = 0; r < 16; ++r) {
      if (written & (1u << r)) R[r] = {};
    }
    if (k == Op::MOVA) R[0] = out;
    else if (written == (1u << n)) R[n] = out;
  }
};

}  // namespace

std::vector<u32> JumpTableTargets(const u8* memory, u32 size, u32 base, u32 blockStart, u32 jumpIndex) {
  std::vector<u32> targets;
  if (u64(blockStart) + 2 * u64(jumpIndex) + 2 > size) return targets;
  Walk walk;
  // The bound may branch round a BRA to the default (`BT/BF here; BRA default; slot`) when the
  // default lies too far for the conditional branch: its compare comes a few instructions before.
  if (blockStart >= 6) {
    const u16 branch = WordAt(memory + blockStart - 6);
    const Op k = Op(machine::g_opKinds[branch]);
    if ((k == Op::BT || k == Op::BF) && s64(blockStart) - 2 + 2 * s64(s8(branch & 0xFF)) == s64(blockStart) &&
        Op(machine::g_opKinds[WordAt(memory + blockStart - 4)]) == Op::BRA) {
      const u32 from = blockStart - 6 >= 2 * kLookBack ? blockStart - 6 - 2 * kLookBack : 0;
      for (u32 at = from; at < blockStart - 6; at += 2) {
        // Code before a jump, a return or a call does not flow on into what follows its slot.
        if (LeavesTheWay(Op(machine::g_opKinds[WordAt(memory + at)]))) {
          walk = Walk{};
          at += 2;
          continue;
        }
        walk.Step(memory, size, base, at);
      }
      Bound(walk.cmp, k == Op::BT, walk.R);  // taken: T is set for BT, clear for BF
    }
  }
  for (u32 i = 0; i < jumpIndex; ++i) walk.Step(memory, size, base, blockStart + 2 * i);
  const Value* R = walk.R;
  const u32 jumpAt = blockStart + 2 * jumpIndex;
  const u16 jump = WordAt(memory + jumpAt);
  const Op kind = Op(machine::g_opKinds[jump]);
  if (kind != Op::JMP && kind != Op::BRAF) return targets;
  const Value& v = R[(jump >> 8) & 15];
  if (v.kind != Value::kEntry) return targets;
  const u32 tableOffset = v.c - base;
  if (u64(tableOffset) + u64(v.count) * v.size > size) return targets;
  for (u32 i = 0; i < v.count; ++i) {
    const u8* e = memory + tableOffset + i * v.size;
    u32 entry = v.size == 4 ? (u32(WordAt(e)) << 16) | WordAt(e + 2) : v.size == 2 ? WordAt(e) : e[0];
    if (v.sign) entry = v.size == 2 ? u32(s32(s16(entry))) : u32(s32(s8(entry)));
    entry += v.addend;
    const u32 address = kind == Op::BRAF ? base + jumpAt + 4 + entry : (entry & 0x1FFFFFFF);
    const u32 offset = address - base;
    if (offset < size && !(offset & 1)) targets.push_back(offset);
  }
  std::sort(targets.begin(), targets.end());
  targets.erase(std::unique(targets.begin(), targets.end()), targets.end());
  return targets;
}

}  // namespace nemrecomp
