// The 68000's instruction step: bus accesses, effective addresses, flag arithmetic, the
// instructions with their clocks, and the opcode table they are dispatched through.
#include <array>
#include <bit>
#include <cstring>
#include <utility>

#include "console/sound/m68k.h"

// The helpers every instruction uses are forced inline so that a handler specialised for its
// addressing mode folds the mode's decoding away.
#define M68K_HOT [[gnu::always_inline]] inline

namespace nemrecomp::sound {

namespace {

using M = M68K;
using Operand = M68K::Operand;
// These values index the two tables below and also serve as shift amounts: 8 << size gives 8, 16
// or 32 bits. Renumbering them would break the carry tests and the width in Shift as well as the
// tables.
constexpr int kB = M68K::kByte, kW = M68K::kWord, kL = M68K::kLong;
constexpr u32 kSizeMask[3] = {0xFF, 0xFFFF, 0xFFFFFFFF};
constexpr u32 kSignBit[3] = {0x80, 0x8000, 0x80000000};

// Big-endian words and longs of the memory the bus lends.
M68K_HOT u32 BigWord(const u8* p) {
  // The copy through memcpy lets p sit at any alignment, and the byte swap turns the stored
  // big-endian order into the host's, which this code takes to be little-endian.
  u16 w;
  std::memcpy(&w, p, 2);
  return __builtin_bswap16(w);
}

M68K_HOT u32 BigLong(const u8* p) {
  u32 l;
  std::memcpy(&l, p, 4);
  return __builtin_bswap32(l);
}

// Addresses are cut to 24 bits, and words and longs also lose bit 0, so an odd word address reads
// the even word below it. Memory lent by the bus is read directly; other addresses go through the
// virtual calls.
M68K_HOT u32 BusRead(M& m, u32 address, int size) {
  const M68KBus& bus = *m.bus;
  switch (size) {
    case kB: {
      const u32 at = address & 0xFFFFFF;
      if (at < bus.directReadSize) return bus.directRead[at];
      return m.bus->Read8(at);
    }
    case kW: {
      const u32 at = address & 0xFFFFFE;
      if (at < bus.directReadSize) return BigWord(bus.directRead + at);
      return m.bus->Read16(at);
    }
    default: {
      const u32 at = address & 0xFFFFFE;
      // Both words must lie inside the lent memory. As `at` and the size are even, at + 2 < size
      // also covers byte at + 3. With a size of 0x100, a long at 0xFC is read directly, while one
      // at 0xFE takes two bus reads.
      if (at + 2 < bus.directReadSize) return BigLong(bus.directRead + at);
      const u32 high = m.bus->Read16(at);
      // The second address is masked again after the addition, so a long at 0xFFFFFE takes its low
      // word from address 0.
      return (high << 16) | m.bus->Read16((address + 2) & 0xFFFFFE);
    }
  }
}

M68K_HOT void BusWrite(M& m, u32 address, int size, u32 value) {
  switch (size) {
    case kB:
      m.bus->Write8(address & 0xFFFFFF, u8(value));
      break;
    case kW:
      m.bus->Write16(address & 0xFFFFFE, u16(value));
      break;
    default:
      // A long goes out as two word writes, high half first, so a device behind the bus sees them
      // in that order.
      m.bus->Write16(address & 0xFFFFFE, u16(value >> 16));
      m.bus->Write16((address + 2) & 0xFFFFFE, u16(value));
      break;
  }
}

M68K_HOT u16 FetchWord(M& m) {
  const M68KBus& bus = *m.bus;
  // The mask applies to the address used, not to pc itself, which keeps its full 32 bits and moves
  // on by 2 whichever way the word is read.
  const u32 at = m.pc & 0xFFFFFE;
  m.pc += 2;
  if (at < bus.directReadSize) return u16(BigWord(bus.directRead + at));
  return m.bus->Read16(at);
}

M68K_HOT u32 FetchLong(M& m) {
  const M68KBus& bus = *m.bus;
  const u32 at = m.pc & 0xFFFFFE;
  if (at + 2 < bus.directReadSize) {
    m.pc += 4;
    return BigLong(bus.directRead + at);
  }
  // The two fetches must stay separate statements: the first advances pc to the low word, and
  // their order decides which half is which.
  const u32 high = FetchWord(m);
  return (high << 16) | FetchWord(m);
}

// (An)+ and -(An) step by the operand size, but a byte through A7 by 2 so the stack stays even.
M68K_HOT u32 StepOf(int size, int reg) {
  return size == kL ? 4u : (size == kW || reg == 7) ? 2u : 1u;
}

// Working out an operand has side effects: modes 3 and 4 move the address register, and mode 5 and
// above may consume extension words. An instruction that reads and writes the same place must
// therefore call this once and use the same Operand for both.
template <int kMode>
M68K_HOT Operand Loc(M& m, int reg, int size) {
  if constexpr (kMode == 0) {
    return {Operand::kData, u32(reg)};
  } else if constexpr (kMode == 1) {
    return {Operand::kAddress, u32(reg)};
  } else if constexpr (kMode == 2) {
    return {Operand::kMemory, m.a[reg]};
  } else if constexpr (kMode == 3) {
    // The old address is saved before the register moves. A long through A0 = 0x1000 yields 0x1000
    // and leaves A0 at 0x1004.
    const u32 address = m.a[reg];
    m.a[reg] += StepOf(size, reg);
    return {Operand::kMemory, address};
  } else if constexpr (kMode == 4) {
    m.a[reg] -= StepOf(size, reg);
    return {Operand::kMemory, m.a[reg]};
  } else if constexpr (kMode == 5) {
    const u32 base = m.a[reg];
    return {Operand::kMemory, base + u32(s32(s16(FetchWord(m))))};
  } else {
    return m.Locate(kMode, reg, size);
  }
}

M68K_HOT u32 Ld(M& m, Operand o, int size) {
  switch (o.kind) {
    case Operand::kData:
      return m.d[o.value] & kSizeMask[size];
    case Operand::kAddress:
      return m.a[o.value] & kSizeMask[size];
    case Operand::kMemory:
      return BusRead(m, o.value, size);
    default:
      return o.value & kSizeMask[size];
  }
}

M68K_HOT void St(M& m, Operand o, int size, u32 value) {
  switch (o.kind) {
    case Operand::kData: {
      u32& r = m.d[o.value];
      // Bits above the operand size survive: storing byte 0x12 into 0xAABBCCDD leaves 0xAABBCC12.
      r = (r & ~kSizeMask[size]) | (value & kSizeMask[size]);
      break;
    }
    case Operand::kAddress:
      // An address register takes the whole 32-bit value whatever the size, so callers with a word
      // source extend it first.
      m.a[o.value] = value;
      break;
    case Operand::kMemory:
      BusWrite(m, o.value, size, value);
      break;
    default:
      break;  // an immediate destination takes nothing
  }
}

// Conditions come in pairs with the odd code the opposite of the even one. 12 to 15 are the signed
// comparisons, where N differing from V means less than, even when the subtraction overflowed.
M68K_HOT bool Cond(const M& m, int cc) {
  switch (cc & 15) {
    case 0: return true;
    case 1: return false;
    case 2: return !m.c && !m.z;
    case 3: return m.c || m.z;
    case 4: return !m.c;
    case 5: return m.c;
    case 6: return !m.z;
    case 7: return m.z;
    case 8: return !m.v;
    case 9: return m.v;
    case 10: return !m.n;
    case 11: return m.n;
    case 12: return m.n == m.v;
    case 13: return m.n != m.v;
    case 14: return !m.z && m.n == m.v;
    default: return m.z || m.n != m.v;
  }
}

M68K_HOT u32 AddF(M& m, u32 dst, u32 src, int size, bool extend) {
  const u32 mask = kSizeMask[size], sign = kSignBit[size];
  dst &= mask;
  src &= mask;
  // The sum is made in 64 bits so that the carry out lands in bit 8, 16 or 32, just above the
  // operand. X has to be read here, before the next flag line overwrites it.
  const u64 wide = u64(dst) + src + (extend ? m.x : 0);
  const u32 r = u32(wide) & mask;
  m.c = m.x = (wide >> (8 << size)) & 1;
  // Overflow means both operands had the same sign and the result has the other. Byte 0x7F + 0x01
  // gives 0x80: V and N are set, C and X are clear.
  m.v = ((~(dst ^ src) & (dst ^ r)) & sign) != 0;
  if (extend) {
    // With X involved, Z is cleared by a nonzero part but not set by a zero one, so after a chain
    // over several words it tells whether the whole number is zero, provided the program set Z
    // first.
    if (r) m.z = 0;
  } else {
    m.z = r == 0;
  }
  m.n = (r & sign) != 0;
  return r;
}

M68K_HOT u32 SubF(M& m, u32 dst, u32 src, int size, bool extend) {
  const u32 mask = kSizeMask[size], sign = kSignBit[size];
  dst &= mask;
  src &= mask;
  // A borrow wraps the 64-bit difference and fills the bits above the operand with ones, so the
  // same bit that holds the carry in AddF holds the borrow here. Byte 0x00 - 0x01 gives 0xFF with
  // C and X set.
  const u64 wide = u64(dst) - src - (extend ? m.x : 0);
  const u32 r = u32(wide) & mask;
  m.c = m.x = (wide >> (8 << size)) & 1;
  // Subtraction overflows when the operands differ in sign and the result's sign differs from
  // dst's: byte 0x80 - 0x01 gives 0x7F with V set.
  m.v = (((dst ^ src) & (dst ^ r)) & sign) != 0;
  if (extend) {
    if (r) m.z = 0;
  } else {
    m.z = r == 0;
  }
  m.n = (r & sign) != 0;
  return r;
}

M68K_HOT void CompareF(M& m, u32 dst, u32 src, int size) {
  // SubF writes X along with C, and a compare must leave X for a later extended operation, so it
  // is put back afterwards.
  const u8 keep = m.x;
  SubF(m, dst, src, size, false);
  m.x = keep;
}

M68K_HOT void LogicF(M& m, u32 result, int size) {
  const u32 r = result & kSizeMask[size];
  m.n = (r & kSignBit[size]) != 0;
  m.z = r == 0;
  m.v = m.c = 0;
}

M68K_HOT u32 EaTime(int mode, int reg, int size) {
  static constexpr u8 kTable[2][12] = {{0, 0, 4, 4, 6, 8, 10, 8, 12, 8, 10, 4},
                                       {0, 0, 8, 8, 10, 12, 14, 12, 16, 12, 14, 8}};
  // Modes 0 to 6 index the row directly; mode 7 spreads over 7 to 11 by register, with 4 to 7
  // sharing the immediate entry. A long immediate is row 1, index 11: 8 clocks.
  const int index = mode < 7 ? mode : 7 + (reg < 4 ? reg : 4);
  return kTable[size == kL][index];
}

}  // namespace

// These members wrap the inlined helpers above, so code outside this file gets exactly the bus and
// flag behaviour the handlers have.
u32 M68K::Read(u32 address, int size) { return BusRead(*this, address, size); }
void M68K::Write(u32 address, int size, u32 value) { BusWrite(*this, address, size, value); }
u16 M68K::Fetch() { return FetchWord(*this); }
u32 M68K::Fetch32() { return FetchLong(*this); }

void M68K::Push16(u16 value) {
  // The stack grows downward and a[7] points at the last item pushed, so pushes move the pointer
  // before writing and pops move it after reading.
  a[7] -= 2;
  BusWrite(*this, a[7], kW, value);
}

void M68K::Push32(u32 value) {
  a[7] -= 4;
  BusWrite(*this, a[7], kL, value);
}

u16 M68K::Pop16() {
  const u16 value = u16(BusRead(*this, a[7], kW));
  a[7] += 2;
  return value;
}

u32 M68K::Pop32() {
  const u32 value = BusRead(*this, a[7], kL);
  a[7] += 4;
  return value;
}

M68K::Operand M68K::Locate(int mode, int reg, int size) {
  // The base arrives by value, so for the PC-relative form it is pc as it stood before the
  // extension word is fetched, which is what the displacement counts from.
  const auto indexed = [&](u32 base) {
    const u16 ext = FetchWord(*this);
    const int r = (ext >> 12) & 7;
    u32 index = (ext & 0x8000) ? a[r] : d[r];
    // With bit 11 clear the index is the register's low word, sign-extended: 0x0001FFFF counts as
    // -1, not as 0x1FFFF.
    if (!(ext & 0x0800)) index = u32(s32(s16(index)));
    return base + u32(s32(s8(ext))) + index;
  };
  switch (mode) {
    case 0: return Loc<0>(*this, reg, size);
    case 1: return Loc<1>(*this, reg, size);
    case 2: return Loc<2>(*this, reg, size);
    case 3: return Loc<3>(*this, reg, size);
    case 4: return Loc<4>(*this, reg, size);
    case 5: return Loc<5>(*this, reg, size);
    case 6: return {Operand::kMemory, indexed(a[reg])};
    default:
      switch (reg) {
        case 0:
          // A short absolute address is sign-extended, so 0x8000 becomes 0xFFFF8000 and reaches
          // 0xFF8000 once the bus access cuts it to 24 bits.
          return {Operand::kMemory, u32(s32(s16(FetchWord(*this))))};
        case 1:
          return {Operand::kMemory, FetchLong(*this)};
        case 2: {
          // The base must be taken before the fetch moves pc: the displacement is relative to the
          // address of its own word.
          const u32 base = pc;
          return {Operand::kMemory, base + u32(s32(s16(FetchWord(*this))))};
        }
        case 3:
          return {Operand::kMemory, indexed(pc)};
        default:
          // Mode 7 with register 4 to 7 is an immediate; a byte uses its word's low 8 bits.
          if (size == kL) return {Operand::kValue, FetchLong(*this)};
          return {Operand::kValue, u32(FetchWord(*this)) & kSizeMask[size]};
      }
  }
}

u32 M68K::Load(Operand op, int size) { return Ld(*this, op, size); }
void M68K::Store(Operand op, int size, u32 value) { St(*this, op, size, value); }
bool M68K::Condition(int cc) const { return Cond(*this, cc); }
u32 M68K::Add(u32 dst, u32 src, int size, bool extend) { return AddF(*this, dst, src, size, extend); }
u32 M68K::Sub(u32 dst, u32 src, int size, bool extend) { return SubF(*this, dst, src, size, extend); }
void M68K::Compare(u32 dst, u32 src, int size) { CompareF(*this, dst, src, size); }
void M68K::Logic(u32 result, int size) { LogicF(*this, result, size); }
u32 M68K::EaClocks(int mode, int reg, int size) { return EaTime(mode, reg, size); }

// type: 0 arithmetic, 1 logical, 2 rotate through X, 3 rotate.
u32 M68K::Shift(int type, bool left, u32 value, u32 count, int size) {
  const u32 m = kSizeMask[size], sign = kSignBit[size];
  const u32 bits = 8u << size;
  u32 r = value & m;
  // V is cleared up front for all the paths below; the arithmetic left shift is the one that may
  // set it again.
  v = 0;
  if (count == 0) {
    Logic(r, size);
    // A count of zero leaves X alone. C is cleared, except that a rotate through X copies X into
    // it.
    c = type == 2 ? x : 0;
    return r;
  }
  switch (type) {
    case 0:
      if (left) {
        // V: the sign bit changed at some point during the shift.
        u8 changed = 0, out = 0;
        // Shifting one bit at a time catches a sign that changes midway and then changes back.
        // Byte 0x40 shifted left by 2 ends as 0x00 with C set and V set, though both the start and
        // the end have a clear sign bit.
        for (u32 i = 0; i < count; ++i) {
          out = (r & sign) != 0;
          r = (r << 1) & m;
          if (((r & sign) != 0) != out) changed = 1;
        }
        c = x = out;
        n = (r & sign) != 0;
        z = r == 0;
        v = changed;
        return r;
      } else {
        const bool negative = (r & sign) != 0;
        u8 out;
        // Counts run up to 63, and shifting a 32-bit value by 32 or more is undefined in C++, so a
        // count of the full width or more is answered from the sign alone.
        if (count >= bits) {
          out = negative;
          r = negative ? m : 0;
        } else {
          out = (r >> (count - 1)) & 1;
          r >>= count;
          // The vacated top bits are filled with the sign: byte 0x81 shifted by 1 has 1 as the bit
          // shifted out, becomes 0x40, and the mask 0x80 makes it 0xC0.
          if (negative) r |= m & ~(m >> count);
        }
        c = x = out;
        break;
      }
    case 1: {
      u8 out;
      if (left) {
        // The last bit out is bit (bits - count) of the original value. At a count equal to the
        // width that is bit 0, and beyond it only zeros have come out.
        out = count <= bits ? (u64(r) >> (bits - count)) & 1 : 0;
        r = count >= bits ? 0 : (r << count) & m;
      } else {
        out = count <= bits ? (r >> (count - 1)) & 1 : 0;
        r = count >= bits ? 0 : r >> count;
      }
      c = x = out;
      break;
    }
    case 2: {
      // X acts as an extra bit of the rotated value, so a byte comes full circle after 9 steps,
      // not 8. Each step moves the old X in and the bit shifted out becomes the new X.
      u8 ext = x;
      for (u32 i = 0; i < count; ++i) {
        u8 out;
        if (left) {
          out = (r & sign) != 0;
          r = ((r << 1) | ext) & m;
        } else {
          out = r & 1;
          r = (r >> 1) | (ext ? sign : 0);
        }
        ext = out;
      }
      c = x = ext;
      break;
    }
    default: {
      const u32 k = count & (bits - 1);
      // The test for k = 0 keeps a long from being shifted by 32 - 0, which would be undefined.
      if (k) r = left ? ((r << k) | (r >> (bits - k))) & m : ((r >> k) | (r << (bits - k))) & m;
      // The last bit rotated out is also the one that came in at the other end, so C is read from
      // the result. This holds for counts that are multiples of the width too, and X is left
      // unchanged.
      c = left ? r & 1 : (r & sign) != 0;
      break;
    }
  }
  n = (r & sign) != 0;
  z = r == 0;
  return r;
}

namespace {

using Handler = void (*)(M68K&, u16);

constexpr int Mode(u16 op) { return (op >> 3) & 7; }
constexpr int Reg(u16 op) { return op & 7; }
constexpr int Rx(u16 op) { return (op >> 9) & 7; }
constexpr int SizeField(u16 op) { return (op >> 6) & 3; }
inline u32 Ea(u16 op, int size) { return EaTime(Mode(op), Reg(op), size); }
inline u32 SignExtend(u32 value, int size) {
  return size == kB ? u32(s32(s8(value))) : size == kW ? u32(s32(s16(value))) : value;
}
inline u32 Immediate(M& m, int size) {
  // A byte immediate still occupies a whole word of the program, so the fetch moves pc by 2 and
  // the high byte is dropped.
  return size == kL ? FetchLong(m) : u32(FetchWord(m)) & kSizeMask[size];
}

// The address an address-only instruction (LEA, PEA, JMP, JSR, MOVEM) works on; a register or
// immediate mode, which those instructions do not allow, yields the register's or the value itself.
inline u32 AddressOf(M& m, Operand o) {
  switch (o.kind) {
    case Operand::kData: return m.d[o.value];
    case Operand::kAddress: return m.a[o.value];
    default: return o.value;
  }
}

// Clock tables of the address-only instructions, indexed like the effective-address table.
inline int EaIndex(u16 op) { return Mode(op) < 7 ? Mode(op) : 7 + (Reg(op) < 4 ? Reg(op) : 4); }
// Zeros stand for addressing modes these instructions do not accept. The JSR handler reads the JMP
// row and adds 8 for its push.
constexpr u8 kJmpClocks[12] = {0, 0, 8, 0, 0, 10, 14, 10, 12, 10, 14, 0};
constexpr u8 kLeaClocks[12] = {0, 0, 4, 0, 0, 8, 12, 8, 12, 8, 12, 0};
constexpr u8 kPeaClocks[12] = {0, 0, 12, 0, 0, 16, 20, 16, 20, 16, 20, 0};
constexpr u8 kMovemToMemClocks[12] = {0, 0, 8, 0, 8, 12, 14, 12, 16, 0, 0, 0};
constexpr u8 kMovemToRegClocks[12] = {0, 0, 16, 12, 0, 20, 22, 20, 24, 20, 22, 0};

// Step has already fetched the opcode, so pc - 2 is its own address; Illegal pushes that address,
// and not the following one, for the exception handler.
void Unrun(M& m, u16 op) { m.Illegal(op, m.pc - 2); }

// ---- Line 0: immediates, bit operations, MOVEP ----------------------------------------------------

enum AluOp { kOr, kAnd, kSubOp, kAddOp, kEor, kCmp };

template <int kOp>
inline u32 Alu(M& m, u32 dst, u32 src, int size) {
  u32 r;
  switch (kOp) {
    case kOr: r = dst | src; LogicF(m, r, size); return r;
    case kAnd: r = dst & src; LogicF(m, r, size); return r;
    case kEor: r = dst ^ src; LogicF(m, r, size); return r;
    case kSubOp: return SubF(m, dst, src, size, false);
    case kAddOp: return AddF(m, dst, src, size, false);
    // A compare returns dst unchanged, so its result is no difference to store; the callers that
    // can hold a compare skip their store.
    default: CompareF(m, dst, src, size); return dst;
  }
}

template <int kOp, int kSize, int kMode>
void ImmediateOp(M& m, u16 op) {
  constexpr int size = kSize;
  // The immediate comes first in the program, ahead of any address extension words, so it must be
  // fetched before Loc runs; swapped, the displacement would be taken for the immediate.
  const u32 src = Immediate(m, size);
  const Operand dst = Loc<kMode>(m, Reg(op), size);
  const u32 r = Alu<kOp>(m, Ld(m, dst, size), src, size);
  const bool reg = kMode < 2;
  if (kOp == kCmp) {
    m.clocks += reg ? (size == kL ? 14 : 8) : (size == kL ? 12 : 8) + EaTime(kMode, Reg(op), size);
    return;
  }
  St(m, dst, size, r);
  m.clocks += reg ? (size == kL ? 16 : 8) : (size == kL ? 20 : 12) + EaTime(kMode, Reg(op), size);
}

template <int kOp>
u32 LogicOf(u32 a, u32 b) {
  return kOp == kOr ? a | b : kOp == kAnd ? a & b : a ^ b;
}

template <int kOp>
void ImmediateToCcr(M& m, u16) {
  const u32 imm = FetchWord(m) & 0xFF;
  const u16 sr = m.SR();
  // The upper byte goes back as it was read, so SetSR sees the same mode and does not exchange the
  // stack pointers.
  m.SetSR(u16((sr & 0xFF00) | (LogicOf<kOp>(sr & 0xFF, imm) & 0xFF)));
  m.clocks += 20;
}

template <int kOp>
void ImmediateToSr(M& m, u16) {
  const u32 imm = FetchWord(m);
  // 0xA71F keeps the bits that SR() can hold: trace, supervisor, the three mask bits and the five
  // flags. Clearing the supervisor bit makes SetSR swap A7 with the other stack pointer, so later
  // pushes use the other stack.
  m.SetSR(u16(LogicOf<kOp>(m.SR(), imm) & 0xA71F));
  m.clocks += 20;
}

// kType: 0 BTST, 1 BCHG, 2 BCLR, 3 BSET.
template <int kType, bool kImmediateBit>
void BitOp(M& m, u16 op) {
  // An immediate bit number is fetched here, before Locate takes the address extension words that
  // follow it.
  u32 bit = kImmediateBit ? (FetchWord(m) & 0xFF) : m.d[Rx(op)];
  const u32 extra = kImmediateBit ? 4 : 0;
  if (Mode(op) == 0) {
    // A data register is treated as 32 bits and memory as a single byte, so bit number 12 means
    // bit 12 in a register but bit 4 in memory.
    bit &= 31;
    u32& r = m.d[Reg(op)];
    // Z reports the bit as it was before the change, so it must be set before the register is
    // modified.
    m.z = !((r >> bit) & 1);
    if (kType == 1) r ^= 1u << bit;
    if (kType == 2) r &= ~(1u << bit);
    if (kType == 3) r |= 1u << bit;
    constexpr u32 kClocks[4] = {6, 8, 10, 8};
    m.clocks += kClocks[kType] + extra;
    return;
  }
  bit &= 7;
  const Operand o = m.Locate(Mode(op), Reg(op), kB);
  u32 value = Ld(m, o, kB);
  m.z = !((value >> bit) & 1);
  if (kType == 1) value ^= 1u << bit;
  if (kType == 2) value &= ~(1u << bit);
  if (kType == 3) value |= 1u << bit;
  if (kType != 0) St(m, o, kB, value);
  m.clocks += (kType == 0 ? 4 : 8) + Ea(op, kB) + extra;
}

void Movep(M& m, u16 op) {
  u32& r = m.d[Rx(op)];
  // The bytes lie two addresses apart, the high one first. Storing the long 0x12345678 at 0x100
  // writes 12, 34, 56 and 78 to 0x100, 0x102, 0x104 and 0x106, leaving the bytes between them
  // alone.
  const u32 address = m.a[Reg(op)] + u32(s32(s16(FetchWord(m))));
  switch (SizeField(op)) {
    case 0:
      r = (r & 0xFFFF0000) | (BusRead(m, address, kB) << 8) | BusRead(m, address + 2, kB);
      m.clocks += 16;
      break;
    case 1:
      r = (BusRead(m, address, kB) << 24) | (BusRead(m, address + 2, kB) << 16) |
          (BusRead(m, address + 4, kB) << 8) | BusRead(m, address + 6, kB);
      m.clocks += 24;
      break;
    case 2:
      BusWrite(m, address, kB, r >> 8);
      BusWrite(m, address + 2, kB, r);
      m.clocks += 16;
      break;
    default:
      BusWrite(m, address, kB, r >> 24);
      BusWrite(m, address + 2, kB, r >> 16);
      BusWrite(m, address + 4, kB, r >> 8);
      BusWrite(m, address + 6, kB, r);
      m.clocks += 24;
      break;
  }
}

// ---- Lines 1-3: MOVE, MOVEA -------------------------------------------------------------------

template <int kSize, int kMode, int kDestinationMode>
void Move(M& m, u16 op) {
  const Operand src = Loc<kMode>(m, Reg(op), kSize);
  // The source is located and read in full before the destination is located. That keeps the
  // extension words in program order and lets a move from (A0)+ to (A0)+ copy one item to the next
  // address.
  const u32 value = Ld(m, src, kSize);
  const int dreg = Rx(op);
  const Operand dst = Loc<kDestinationMode>(m, dreg, kSize);
  St(m, dst, kSize, value);
  LogicF(m, value, kSize);
  m.clocks += 4 + EaTime(kMode, Reg(op), kSize) + EaTime(kDestinationMode, dreg, kSize);
}

template <int kSize, int kMode>
void Movea(M& m, u16 op) {
  const Operand src = Loc<kMode>(m, Reg(op), kSize);
  // A word is sign-extended to fill all 32 bits, and no flags change. The register is written
  // last, so when the source is (An)+ on the same register the loaded value replaces the stepped
  // address.
  m.a[Rx(op)] = SignExtend(Ld(m, src, kSize), kSize);
  m.clocks += 4 + EaTime(kMode, Reg(op), kSize);
}

// Move with both operands data registers: the common case, kept free of the general decoding.
template <int kSize>
void MoveDataToData(M& m, u16 op) {
  const u32 value = m.d[Reg(op)] & kSizeMask[kSize];
  u32& r = m.d[Rx(op)];
  r = (r & ~kSizeMask[kSize]) | value;
  LogicF(m, value, kSize);
  m.clocks += 4;
}

// ---- Line 4 ----------------------------------------------------------------------------------

// kKind: 0 NEGX, 1 CLR, 2 NEG, 3 NOT.
template <int kKind, int kSize, int kMode>
void Unary(M& m, u16 op) {
  constexpr int size = kSize;
  // The operand is located once and serves both the read and the write, so -(An) and (An)+ step a
  // single time.
  const Operand o = Loc<kMode>(m, Reg(op), size);
  u32 r;
  switch (kKind) {
    case 0: r = SubF(m, 0, Ld(m, o, size), size, true); break;
    case 1: r = 0; LogicF(m, 0, size); break;
    case 2: r = SubF(m, 0, Ld(m, o, size), size, false); break;
    default: r = ~Ld(m, o, size) & kSizeMask[size]; LogicF(m, r, size); break;
  }
  St(m, o, size, r);
  if (kMode < 2)
    m.clocks += size == kL ? 6 : 4;
  else
    m.clocks += (size == kL ? 12 : 8) + EaTime(kMode, Reg(op), size);
}

void MoveFromSr(M& m, u16 op) {
  const Operand o = m.Locate(Mode(op), Reg(op), kW);
  St(m, o, kW, m.SR());
  m.clocks += Mode(op) < 2 ? 6 : 8 + Ea(op, kW);
}

void MoveToCcr(M& m, u16 op) {
  const u32 value = Ld(m, m.Locate(Mode(op), Reg(op), kW), kW);
  // The source is a whole word, of which the low five bits become the flags; the upper byte is
  // preserved, so mode and interrupt mask stay.
  m.SetSR(u16((m.SR() & 0xFF00) | (value & 0x1F)));
  m.clocks += 12 + Ea(op, kW);
}

void MoveToSr(M& m, u16 op) {
  const u32 value = Ld(m, m.Locate(Mode(op), Reg(op), kW), kW);
  m.SetSR(u16(value & 0xA71F));
  m.clocks += 12 + Ea(op, kW);
}

// Decimal arithmetic on bytes; Z only ever cleared so a multi-byte chain tests zero as a whole.
enum BcdOp { kAbcd, kSbcd, kNbcd };
template <int kOp>
u32 Bcd(M& m, u32 dst, u32 src) {
  int t;
  bool carry = false;
  if (kOp == kAbcd) {
    t = int(dst) + int(src) + m.x;
    // The low digit is corrected by 6 once it passes 9, then the high digit by 0x60. For 0x45 +
    // 0x38 the binary sum 0x7D becomes 0x83; 0x99 + 0x01 goes 0x9A, 0xA0, 0x100 and leaves 0x00
    // with carry.
    if (int(dst & 15) + int(src & 15) + m.x >= 10) t += 6;
    if (t >= 0x9A) {
      t += 0x60;
      carry = true;
    }
  } else if (kOp == kSbcd) {
    t = int(dst) - int(src) - m.x;
    // A borrow out of the low digit takes off 6 more: 0x42 - 0x17 is 0x2B in binary and becomes
    // 0x25. If the total is negative, 0x60 more comes off and the borrow goes into C and X.
    if (int(dst & 15) < int(src & 15) + m.x) t -= 6;
    if (t < 0) {
      t -= 0x60;
      carry = true;
    }
  } else {
    // This is zero minus dst minus X in decimal, so 0x25 gives 0x75 with a borrow, the tens
    // complement. A zero byte with X clear stays zero and borrows nothing.
    t = 0 - int(dst) - m.x;
    if ((dst & 15) || m.x) t -= 6;
    if (t < 0) {
      t -= 0x60;
      carry = true;
    }
  }
  const u32 r = u32(t) & 0xFF;
  m.c = m.x = carry;
  if (r) m.z = 0;
  m.n = (r >> 7) & 1;
  return r;
}

void Nbcd(M& m, u16 op) {
  const Operand o = m.Locate(Mode(op), Reg(op), kB);
  St(m, o, kB, Bcd<kNbcd>(m, Ld(m, o, kB), 0));
  m.clocks += Mode(op) < 2 ? 6 : 8 + Ea(op, kB);
}

template <int kOp>
void BcdPair(M& m, u16 op) {
  if (!(op & 0x8)) {
    u32& r = m.d[Rx(op)];
    r = (r & ~0xFFu) | Bcd<kOp>(m, r & 0xFF, m.d[Reg(op)] & 0xFF);
    m.clocks += 6;
    return;
  }
  // The source register steps down before the destination does, so if both are the same register
  // the two operands are adjacent bytes, with the result in the lower one.
  const u32 src = Ld(m, m.Locate(4, Reg(op), kB), kB);
  const Operand dst = m.Locate(4, Rx(op), kB);
  St(m, dst, kB, Bcd<kOp>(m, Ld(m, dst, kB), src));
  m.clocks += 18;
}

void Swap(M& m, u16 op) {
  u32& r = m.d[Reg(op)];
  r = (r >> 16) | (r << 16);
  LogicF(m, r, kL);
  m.clocks += 4;
}

void Pea(M& m, u16 op) {
  // The address is worked out before the push moves A7, so pushing the address (A7) stores the
  // stack pointer's old value.
  const u32 address = AddressOf(m, m.Locate(Mode(op), Reg(op), kL));
  m.Push32(address);
  m.clocks += kPeaClocks[EaIndex(op)];
}

template <int kMode>
void Lea(M& m, u16 op) {
  // Only the address is computed: the operand itself is not read and the flags stay as they are.
  m.a[Rx(op)] = AddressOf(m, Loc<kMode>(m, Reg(op), kL));
  m.clocks += kLeaClocks[EaIndex(op)];
}

void ExtWord(M& m, u16 op) {
  u32& r = m.d[Reg(op)];
  // Just the low word is replaced, so 0x12345680 becomes 0x1234FF80, and the flags come from that
  // word.
  r = (r & 0xFFFF0000) | (u32(s32(s8(r))) & 0xFFFF);
  LogicF(m, r, kW);
  m.clocks += 4;
}

void ExtLong(M& m, u16 op) {
  u32& r = m.d[Reg(op)];
  r = u32(s32(s16(r)));
  LogicF(m, r, kL);
  m.clocks += 4;
}

// The register list's bit 0 is D0 and bit 15 A7, except for the pre-decrement form, whose list is
// reversed and which stores from A7 down to D0.
template <int kSize>
void MovemToMemory(M& m, u16 op) {
  // The register list directly follows the opcode and must be fetched before Locate takes any
  // address words.
  const u16 list = FetchWord(m);
  const u32 step = kSize == kL ? 4 : 2;
  u32 moved = 0;
  if (Mode(op) == 4) {
    // Every register is stored with its value from before the instruction, An included.
    u32 before[16];
    for (int i = 0; i < 8; ++i) before[i] = m.d[i], before[8 + i] = m.a[i];
    // Working downward with the reversed list puts the lowest-numbered register at the lowest
    // address. With A0 = 0x1000 and list 0x0003, longs store A7 at 0xFFC and A6 at 0xFF8, and A0
    // ends as 0xFF8.
    u32 address = m.a[Reg(op)];
    for (int i = 0; i < 16; ++i) {
      if (!(list & (1u << i))) continue;
      address -= step;
      BusWrite(m, address, kSize, before[15 - i]);
      ++moved;
    }
    m.a[Reg(op)] = address;
    m.clocks += 8 + moved * (kSize == kL ? 8 : 4);
    return;
  }
  u32 address = Mode(op) == 3 ? m.a[Reg(op)] : AddressOf(m, m.Locate(Mode(op), Reg(op), kSize));
  for (int i = 0; i < 16; ++i) {
    if (!(list & (1u << i))) continue;
    BusWrite(m, address, kSize, i < 8 ? m.d[i] : m.a[i - 8]);
    address += step;
    ++moved;
  }
  if (Mode(op) == 3) m.a[Reg(op)] = address;
  m.clocks += kMovemToMemClocks[EaIndex(op)] + moved * (kSize == kL ? 8 : 4);
}

template <int kSize>
void MovemToRegisters(M& m, u16 op) {
  const u16 list = FetchWord(m);
  const u32 step = kSize == kL ? 4 : 2;
  u32 moved = 0;
  const bool post = Mode(op) == 3;
  // The post-increment form reads the register itself and not through Locate, which would step it
  // by one item whatever the list holds.
  u32 address = post ? m.a[Reg(op)] : AddressOf(m, m.Locate(Mode(op), Reg(op), kSize));
  for (int i = 0; i < 16; ++i) {
    if (!(list & (1u << i))) continue;
    // Words fill the whole register with their sign, data registers included: 0x8000 loads as
    // 0xFFFF8000.
    const u32 value = SignExtend(BusRead(m, address, kSize), kSize);
    if (i < 8)
      m.d[i] = value;
    else
      m.a[i - 8] = value;
    address += step;
    ++moved;
  }
  // The final address is written after the loop, so if the base register is itself in the list,
  // the address wins over the value loaded from memory.
  if (post) m.a[Reg(op)] = address;
  m.clocks += kMovemToRegClocks[EaIndex(op)] + moved * (kSize == kL ? 8 : 4);
}

template <int kSize, int kMode>
void Tst(M& m, u16 op) {
  constexpr int size = kSize;
  LogicF(m, Ld(m, Loc<kMode>(m, Reg(op), size), size), size);
  m.clocks += 4 + EaTime(kMode, Reg(op), size);
}

void Tas(M& m, u16 op) {
  const Operand o = m.Locate(Mode(op), Reg(op), kB);
  const u32 value = Ld(m, o, kB);
  // The flags describe the byte as it was found, before bit 7 is set, which is how a program
  // learns whether the byte was already marked.
  LogicF(m, value, kB);
  St(m, o, kB, value | 0x80);
  m.clocks += Mode(op) < 2 ? 4 : 10 + Ea(op, kB);
}

void Chk(M& m, u16 op) {
  const s16 bound = s16(Ld(m, m.Locate(Mode(op), Reg(op), kW), kW));
  const s16 value = s16(m.d[Rx(op)]);
  m.clocks += 10 + Ea(op, kW);
  if (value < 0 || value > bound) {
    // N must be set before the exception so that the pushed status register carries it. With a
    // bound of 10, a value of -1 traps with N set and 11 traps with N clear; 0 to 10 pass.
    m.n = value < 0;
    m.Exception(6, m.pc, -1);
    m.clocks += 30;
  }
}

void Trap(M& m, u16 op) {
  // The 16 traps use vectors 32 to 47. pc already points past the instruction, so a return from
  // the handler carries on after it.
  m.Exception(32 + (op & 15), m.pc, -1);
  m.clocks += 38;
}

void Link(M& m, u16 op) {
  const int r = Reg(op);
  // The old register is pushed first, then the register marks that spot, then A7 makes room. With
  // A7 = 0x1000 and displacement -8, the old value lands at 0xFFC, the register becomes 0xFFC and
  // A7 ends as 0xFF4.
  m.Push32(m.a[r]);
  m.a[r] = m.a[7];
  m.a[7] += u32(s32(s16(FetchWord(m))));
  m.clocks += 16;
}

void Unlk(M& m, u16 op) {
  const int r = Reg(op);
  // This undoes Link: going back to the marked spot drops whatever lies below it, and the pop
  // restores the register and returns A7 to its value before Link.
  m.a[7] = m.a[r];
  m.a[r] = m.Pop32();
  m.clocks += 12;
}

// The user stack pointer is A7 itself while in user mode.
void MoveToUsp(M& m, u16 op) {
  (m.s ? m.otherSp : m.a[7]) = m.a[Reg(op)];
  m.clocks += 4;
}

void MoveFromUsp(M& m, u16 op) {
  m.a[Reg(op)] = m.s ? m.otherSp : m.a[7];
  m.clocks += 4;
}

void ResetOp(M& m, u16) { m.clocks += 132; }
void Nop(M& m, u16) { m.clocks += 4; }

void Stop(M& m, u16) {
  // The new interrupt mask is in force before the stop, and Step tests it when deciding what may
  // end the wait. pc is already past the operand word, so the interrupt handler returns to the
  // next instruction.
  m.SetSR(u16(FetchWord(m) & 0xA71F));
  m.stopped = 1;
  m.clocks += 4;
}

void Rte(M& m, u16) {
  // Both words come off the supervisor stack before the new mode may exchange the stacks.
  const u16 sr = m.Pop16();
  m.pc = m.Pop32();
  m.SetSR(u16(sr & 0xA71F));
  m.clocks += 20;
}

void Rts(M& m, u16) {
  m.pc = m.Pop32();
  m.clocks += 16;
}

void Trapv(M& m, u16) {
  if (m.v) {
    m.Exception(7, m.pc, -1);
    m.clocks += 34;
  } else {
    m.clocks += 4;
  }
}

void Rtr(M& m, u16) {
  const u16 ccr = m.Pop16();
  m.pc = m.Pop32();
  // The pushed word supplies just the five flags; mode and interrupt mask come from the current
  // status register, unlike in Rte.
  m.SetSR(u16((m.SR() & 0xFF00) | (ccr & 0x1F)));
  m.clocks += 20;
}

void Jsr(M& m, u16 op) {
  // The target is found before the push, as it may depend on A7, and afterwards pc lies past the
  // extension words, which makes it the return address.
  const u32 target = AddressOf(m, m.Locate(Mode(op), Reg(op), kL));
  m.Push32(m.pc);
  m.pc = target;
  m.clocks += kJmpClocks[EaIndex(op)] + 8;
}

void Jmp(M& m, u16 op) {
  m.pc = AddressOf(m, m.Locate(Mode(op), Reg(op), kL));
  m.clocks += kJmpClocks[EaIndex(op)];
}

// ---- Line 5: ADDQ, SUBQ, Scc, DBcc -----------------------------------------------------------

template <bool kSub, int kSize, int kMode>
void Quick(M& m, u16 op) {
  // The three-bit field cannot hold 8, so 0 stands for it.
  const u32 data = Rx(op) ? Rx(op) : 8;
  constexpr int size = kSize;
  if (kMode == 1) {
    // On an address register the whole 32 bits change whatever the size field says, and no flags
    // are touched.
    m.a[Reg(op)] += kSub ? u32(-s32(data)) : data;
    m.clocks += 8;
    return;
  }
  if (kMode == 0) {
    u32& r = m.d[Reg(op)];
    const u32 result = kSub ? SubF(m, r, data, size, false) : AddF(m, r, data, size, false);
    r = (r & ~kSizeMask[size]) | result;
    m.clocks += size == kL ? 8 : 4;
    return;
  }
  const Operand o = Loc<kMode>(m, Reg(op), size);
  const u32 value = Ld(m, o, size);
  St(m, o, size, kSub ? SubF(m, value, data, size, false) : AddF(m, value, data, size, false));
  if (kSub)
    m.clocks += (size == kL ? 12 : 8) + EaTime(kMode, Reg(op), size);
  else
    m.clocks += 12 + EaTime(kMode, Reg(op), size);
}

template <int kMode>
void Scc(M& m, u16 op) {
  const bool holds = Cond(m, (op >> 8) & 15);
  const Operand o = Loc<kMode>(m, Reg(op), kB);
  St(m, o, kB, holds ? 0xFF : 0);
  m.clocks += kMode == 0 ? (holds ? 6 : 4) : 8 + EaTime(kMode, Reg(op), kB);
}

void Dbcc(M& m, u16 op) {
  // The displacement counts from its own word, so the base is taken before the fetch.
  const u32 base = m.pc;
  const u32 displacement = u32(s32(s16(FetchWord(m))));
  if (Cond(m, (op >> 8) & 15)) {
    m.clocks += 12;
    return;
  }
  u32& r = m.d[Reg(op)];
  // Only the low word counts, and the loop ends when it passes from 0 to 0xFFFF. A starting value
  // of 2 goes 1, 0, 0xFFFF, so the loop body runs three times; the register's upper half is kept.
  const u32 count = (r - 1) & 0xFFFF;
  r = (r & 0xFFFF0000) | count;
  if (count == 0xFFFF) {
    m.clocks += 14;
  } else {
    m.pc = base + displacement;
    m.clocks += 10;
  }
}

// ---- Line 6: BRA, BSR, Bcc --------------------------------------------------------------------

template <int kCond>
void Branch(M& m, u16 op) {
  const u32 base = m.pc;
  u32 displacement = u32(s32(s8(op)));
  // A zero low byte means that the displacement is in the next word. Both forms count from the
  // address just after the opcode, which is why base is taken before the fetch.
  const bool word = (op & 0xFF) == 0;
  if (word) displacement = u32(s32(s16(FetchWord(m))));
  // Condition 1, always false, would make a useless branch, so its encoding is the subroutine
  // call. The push comes after any displacement word is fetched, so the return address skips it.
  if (kCond == 1) {  // BSR
    m.Push32(m.pc);
    m.pc = base + displacement;
    m.clocks += 18;
  } else if (Cond(m, kCond)) {
    m.pc = base + displacement;
    m.clocks += 10;
  } else {
    m.clocks += word ? 12 : 8;
  }
}

void Moveq(M& m, u16 op) {
  const u32 value = u32(s32(s8(op)));
  m.d[Rx(op)] = value;
  LogicF(m, value, kL);
  m.clocks += 4;
}

// ---- Lines 8, 9, B, C, D: two-operand arithmetic and logic ------------------------------------

template <int kOp, int kSize, int kMode>
void AluToRegister(M& m, u16 op) {
  constexpr int size = kSize;
  // The source is read before the destination register is looked at, and it is the right-hand
  // operand: a subtraction here is register minus source.
  const u32 src = Ld(m, Loc<kMode>(m, Reg(op), size), size);
  u32& r = m.d[Rx(op)];
  const u32 result = Alu<kOp>(m, r & kSizeMask[size], src, size);
  if (kOp != kCmp) r = (r & ~kSizeMask[size]) | (result & kSizeMask[size]);
  m.clocks += (size == kL ? 6 : 4) + EaTime(kMode, Reg(op), size);
}

template <int kOp, int kSize, int kMode>
void AluToMemory(M& m, u16 op) {
  constexpr int size = kSize;
  const Operand o = Loc<kMode>(m, Reg(op), size);
  // Here memory is the left-hand operand, so a subtraction is memory minus register. The exclusive
  // or also comes through here with a data register as its destination.
  const u32 result = Alu<kOp>(m, Ld(m, o, size), m.d[Rx(op)] & kSizeMask[size], size);
  St(m, o, size, result);
  m.clocks += (size == kL ? 12 : 8) + EaTime(kMode, Reg(op), size);
}

// ADDA, SUBA, CMPA: kSize is the source size, the operation is on all 32 bits without flags
// (CMPA sets them from a long compare).
template <int kOp, int kSize, int kMode>
void AddressArithmetic(M& m, u16 op) {
  // A word source is sign-extended even for the compare, so 0xFFFF is compared as 0xFFFFFFFF.
  // Reading it first also means that with (An)+ on the destination register, the operation uses
  // the stepped value.
  const u32 src = SignExtend(Ld(m, Loc<kMode>(m, Reg(op), kSize), kSize), kSize);
  u32& r = m.a[Rx(op)];
  if (kOp == kCmp) {
    CompareF(m, r, src, kL);
    m.clocks += 6 + EaTime(kMode, Reg(op), kSize);
    return;
  }
  r = kOp == kAddOp ? r + src : r - src;
  m.clocks += (kSize == kL ? 6 : 8) + EaTime(kMode, Reg(op), kSize);
}

template <bool kSub>
void Extended(M& m, u16 op) {
  const int size = SizeField(op);
  if (!(op & 0x8)) {
    u32& r = m.d[Rx(op)];
    const u32 src = m.d[Reg(op)];
    const u32 result = kSub ? SubF(m, r, src, size, true) : AddF(m, r, src, size, true);
    r = (r & ~kSizeMask[size]) | result;
    m.clocks += size == kL ? 8 : (kSub ? 6 : 4);
    return;
  }
  // These forms step downward because multiword numbers are stored high part first: the chain
  // starts at the low end and X carries into the part above. The source address is stepped and
  // read before the destination's.
  const u32 src = Ld(m, m.Locate(4, Reg(op), size), size);
  const Operand dst = m.Locate(4, Rx(op), size);
  const u32 value = Ld(m, dst, size);
  St(m, dst, size, kSub ? SubF(m, value, src, size, true) : AddF(m, value, src, size, true));
  m.clocks += size == kL ? 30 : 18;
}

void Cmpm(M& m, u16 op) {
  const int size = SizeField(op);
  // The source register steps first, so if both fields name the same register, two neighbouring
  // items are compared.
  const u32 src = Ld(m, m.Locate(3, Reg(op), size), size);
  const u32 dst = Ld(m, m.Locate(3, Rx(op), size), size);
  CompareF(m, dst, src, size);
  m.clocks += size == kL ? 20 : 12;
}

template <int kMode>
void Mulu(M& m, u16 op) {
  const u32 src = Ld(m, Loc<kMode>(m, Reg(op), kW), kW);
  u32& r = m.d[Rx(op)];
  r = (r & 0xFFFF) * src;
  LogicF(m, r, kL);
  // The time depends on the multiplier: two clocks for each set bit. A source of 5 has two, giving
  // 42 clocks plus the address time.
  m.clocks += 38 + 2 * std::popcount(src) + EaTime(kMode, Reg(op), kW);
}

void Muls(M& m, u16 op) {
  const u32 src = Ld(m, m.Locate(Mode(op), Reg(op), kW), kW);
  u32& r = m.d[Rx(op)];
  r = u32(s32(s16(r)) * s32(s16(src)));
  LogicF(m, r, kL);
  // Signed multiplies are timed by the places where neighbouring bits differ, with a 0 taken below
  // bit 0. A source of 7 gives 7 ^ 14 = 9, two such places, so 42 clocks; 0xFFFF has one and takes
  // 40.
  m.clocks += 38 + 2 * std::popcount((src ^ (src << 1)) & 0xFFFF) + Ea(op, kW);
}

void DivideByZero(M& m) {
  // The divide handlers call this after locating their operand, so pc is past all extension words
  // and the exception returns to the next instruction.
  m.Exception(5, m.pc, -1);
  m.c = m.v = m.z = m.n = 0;
  m.clocks += 42;
}

void Divu(M& m, u16 op) {
  const u32 divisor = Ld(m, m.Locate(Mode(op), Reg(op), kW), kW);
  if (divisor == 0) return DivideByZero(m);
  u32& r = m.d[Rx(op)];
  const u32 quotient = r / divisor, remainder = r % divisor;
  m.c = 0;
  m.z = r < divisor;
  // A quotient that does not fit 16 bits sets V and leaves the register as it was. Otherwise the
  // remainder goes in the high half: 0x00010003 divided by 2 leaves 0x00018001.
  m.v = quotient > 0xFFFF;
  if (m.v) {
    m.n = 1;
  } else {
    r = (remainder << 16) | quotient;
    m.n = (quotient >> 15) & 1;
  }
  m.clocks += 140 + Ea(op, kW);
}

void Divs(M& m, u16 op) {
  const s32 divisor = s16(Ld(m, m.Locate(Mode(op), Reg(op), kW), kW));
  if (divisor == 0) return DivideByZero(m);
  u32& r = m.d[Rx(op)];
  // With 64 bits, dividing -2147483648 by -1 has a representable result and the magnitudes can be
  // taken without overflow.
  const s64 dividend = s32(r);
  m.c = 0;
  m.z = 0;
  m.clocks += 158 + Ea(op, kW);
  const auto magnitude = [](s64 value) { return value < 0 ? -value : value; };
  if (divisor != -32768 && (magnitude(divisor) << 16) <= magnitude(dividend)) {
    m.v = m.n = 1;
    return;
  }
  // C++ division truncates toward zero and the remainder takes the dividend's sign: -7 divided by
  // 2 is -3 remainder -1, stored as 0xFFFFFFFD.
  const s64 quotient = dividend / divisor, remainder = dividend % divisor;
  m.z = quotient == 0;
  if (quotient < -32768 || quotient > 32767) {
    m.v = m.n = 1;
    return;
  }
  m.v = 0;
  r = (u32(remainder & 0xFFFF) << 16) | (u32(quotient) & 0xFFFF);
  m.n = (quotient >> 15) & 1;
}

void ExgData(M& m, u16 op) {
  std::swap(m.d[Rx(op)], m.d[Reg(op)]);
  m.clocks += 6;
}

void ExgAddress(M& m, u16 op) {
  std::swap(m.a[Rx(op)], m.a[Reg(op)]);
  m.clocks += 6;
}

void ExgDataAddress(M& m, u16 op) {
  std::swap(m.d[Rx(op)], m.a[Reg(op)]);
  m.clocks += 6;
}

// ---- Line E: shifts and rotates ----------------------------------------------------------------

void ShiftRegister(M& m, u16 op) {
  const int size = SizeField(op);
  // A count from a register is taken modulo 64, so it may be zero or more than the operand's
  // width, both of which Shift handles. In the immediate form 0 stands for 8.
  const u32 count = (op & 0x20) ? (m.d[Rx(op)] & 63) : (Rx(op) ? Rx(op) : 8);
  u32& r = m.d[Reg(op)];
  const u32 result = m.Shift((op >> 3) & 3, op & 0x100, r, count, size);
  r = (r & ~kSizeMask[size]) | result;
  m.clocks += (size == kL ? 8 : 6) + 2 * count;
}

void ShiftMemory(M& m, u16 op) {
  const Operand o = m.Locate(Mode(op), Reg(op), kW);
  St(m, o, kW, m.Shift((op >> 9) & 3, op & 0x100, Ld(m, o, kW), 1, kW));
  m.clocks += 8 + Ea(op, kW);
}

// ---- The opcode table ----------------------------------------------------------------------------

// The handler instantiated for the opcode's addressing mode (bits 3-5).
#define M68K_BY_MODE(op, handler, ...)                                                         \
  (std::array<Handler, 8>{handler<__VA_ARGS__ __VA_OPT__(, ) 0>,                               \
                          handler<__VA_ARGS__ __VA_OPT__(, ) 1>,                               \
                          handler<__VA_ARGS__ __VA_OPT__(, ) 2>,                               \
                          handler<__VA_ARGS__ __VA_OPT__(, ) 3>,                               \
                          handler<__VA_ARGS__ __VA_OPT__(, ) 4>,                               \
                          handler<__VA_ARGS__ __VA_OPT__(, ) 5>,                               \
                          handler<__VA_ARGS__ __VA_OPT__(, ) 6>,                               \
                          handler<__VA_ARGS__ __VA_OPT__(, ) 7>}[Mode(op)])

// ... and for its operation size (bits 6-7, 0 to 2).
#define M68K_BY_SIZE_MODE(op, handler, ...)                                           \
  (SizeField(op) == 0   ? M68K_BY_MODE(op, handler, __VA_ARGS__ __VA_OPT__(, ) 0)     \
   : SizeField(op) == 1 ? M68K_BY_MODE(op, handler, __VA_ARGS__ __VA_OPT__(, ) 1)     \
                        : M68K_BY_MODE(op, handler, __VA_ARGS__ __VA_OPT__(, ) 2))

template <int kSize, int kMode>
constexpr Handler MoveTo(int destinationMode) {
  // The destination mode is known only from the opcode, but Move wants it as a template argument,
  // so all eight versions are instantiated and one is picked. MoveFrom does the same for the
  // source mode.
  constexpr Handler kByDestination[8] = {
      Move<kSize, kMode, 0>, Move<kSize, kMode, 1>, Move<kSize, kMode, 2>, Move<kSize, kMode, 3>,
      Move<kSize, kMode, 4>, Move<kSize, kMode, 5>, Move<kSize, kMode, 6>, Move<kSize, kMode, 7>};
  return kByDestination[destinationMode];
}

template <int kSize>
constexpr Handler MoveFrom(u16 op) {
  // MOVE holds its destination with the mode in bits 6 to 8 and the register in bits 9 to 11, the
  // reverse of the source field's order.
  const int dmode = (op >> 6) & 7;
  switch (Mode(op)) {
    case 0: return MoveTo<kSize, 0>(dmode);
    case 1: return MoveTo<kSize, 1>(dmode);
    case 2: return MoveTo<kSize, 2>(dmode);
    case 3: return MoveTo<kSize, 3>(dmode);
    case 4: return MoveTo<kSize, 4>(dmode);
    case 5: return MoveTo<kSize, 5>(dmode);
    case 6: return MoveTo<kSize, 6>(dmode);
    default: return MoveTo<kSize, 7>(dmode);
  }
}

constexpr Handler DecodeLine0(u16 op) {
  const int mode = Mode(op), size = SizeField(op);
  if (op & 0x100) {
    // The bit operations do not work on address registers, so that mode's encodings carry MOVEP
    // and must be picked out first.
    if (mode == 1) return Movep;
    constexpr Handler kDynamic[4] = {BitOp<0, false>, BitOp<1, false>, BitOp<2, false>,
                                     BitOp<3, false>};
    return kDynamic[size];
  }
  const int kind = (op >> 9) & 7;
  if (kind == 4) {
    constexpr Handler kStatic[4] = {BitOp<0, true>, BitOp<1, true>, BitOp<2, true>,
                                    BitOp<3, true>};
    return kStatic[size];
  }
  if (kind == 7 || size == 3) return Unrun;
  const bool immediateEa = mode == 7 && Reg(op) >= 4;
  // The immediate mode as a destination of OR, AND and EOR means the status register: a byte
  // reaches the flags, a word the whole register. Thus 0x003C ORs into the flags and 0x027C ANDs
  // the full register. This must precede the general forms below.
  if ((op & 0x3F) == 0x3C && (kind == 0 || kind == 1 || kind == 5) && size < 2) {
    if (kind == 0) return size == 0 ? ImmediateToCcr<kOr> : ImmediateToSr<kOr>;
    if (kind == 1) return size == 0 ? ImmediateToCcr<kAnd> : ImmediateToSr<kAnd>;
    return size == 0 ? ImmediateToCcr<kEor> : ImmediateToSr<kEor>;
  }
  if ((kind == 2 || kind == 3 || kind == 6) && immediateEa && size < 2) return Unrun;
  switch (kind) {
    case 0: return M68K_BY_SIZE_MODE(op, ImmediateOp, kOr);
    case 1: return M68K_BY_SIZE_MODE(op, ImmediateOp, kAnd);
    case 2: return M68K_BY_SIZE_MODE(op, ImmediateOp, kSubOp);
    case 3: return M68K_BY_SIZE_MODE(op, ImmediateOp, kAddOp);
    case 5: return M68K_BY_SIZE_MODE(op, ImmediateOp, kEor);
    default: return M68K_BY_SIZE_MODE(op, ImmediateOp, kCmp);
  }
}

constexpr Handler DecodeMove(u16 op) {
  const int line = op >> 12;
  // The size order here is not that of the other lines: 1 is byte, 3 is word and 2 is long.
  const int size = line == 1 ? kB : line == 3 ? kW : kL;
  const int dmode = (op >> 6) & 7;
  if (dmode == 1) {
    if (size == kB) return M68K_BY_MODE(op, Movea, kB);
    return size == kW ? M68K_BY_MODE(op, Movea, kW) : M68K_BY_MODE(op, Movea, kL);
  }
  if (dmode == 0 && Mode(op) == 0)
    return size == kB ? MoveDataToData<kB> : size == kW ? MoveDataToData<kW> : MoveDataToData<kL>;
  return size == kB ? MoveFrom<kB>(op) : size == kW ? MoveFrom<kW>(op) : MoveFrom<kL>(op);
}

constexpr Handler DecodeLine4(u16 op) {
  const int mode = Mode(op), size = SizeField(op);
  if (op & 0x100) {
    if ((op & 0x1C0) == 0x180) return Chk;
    if ((op & 0x1C0) == 0x1C0) return M68K_BY_MODE(op, Lea);
    return Unrun;
  }
  switch ((op >> 8) & 0xF) {
    case 0x0: return size == 3 ? MoveFromSr : M68K_BY_SIZE_MODE(op, Unary, 0);
    case 0x2: return size == 3 ? Unrun : M68K_BY_SIZE_MODE(op, Unary, 1);
    case 0x4: return size == 3 ? MoveToCcr : M68K_BY_SIZE_MODE(op, Unary, 2);
    case 0x6: return size == 3 ? MoveToSr : M68K_BY_SIZE_MODE(op, Unary, 3);
    case 0x8:
      if (size == 0) return Nbcd;
      // PEA and MOVEM need a memory address, so their encodings with a data register mode are free
      // and hold SWAP and EXT.
      if (size == 1) return mode == 0 ? Swap : Pea;
      if (size == 2) return mode == 0 ? ExtWord : MovemToMemory<kW>;
      return mode == 0 ? ExtLong : MovemToMemory<kL>;
    case 0xA: return size == 3 ? Tas : M68K_BY_SIZE_MODE(op, Tst);
    case 0xC:
      if (!(op & 0x80)) return Unrun;
      return size == 3 ? MovemToRegisters<kL> : MovemToRegisters<kW>;
    default:  // 0xE
      if (size == 2) return Jsr;
      if (size == 3) return Jmp;
      if (size == 0) return Unrun;
      switch (mode) {
        // The trap number is four bits wide and its top bit falls in the mode field, so modes 0
        // and 1 together cover all 16 traps.
        case 0:
        case 1: return Trap;
        case 2: return Link;
        case 3: return Unlk;
        case 4: return MoveToUsp;
        case 5: return MoveFromUsp;
        case 6: {
          constexpr Handler kControl[8] = {ResetOp, Nop, Stop, Rte, Unrun, Rts, Trapv, Rtr};
          // The register field picks the instruction here: 0x4E75 has size 1, mode 6 and register
          // 5, which gives Rts.
          return kControl[Reg(op)];
        }
        default: return Unrun;
      }
  }
}

constexpr Handler DecodeLine5(u16 op) {
  // Size 3 is no operand size and marks the conditional instructions; mode 1, an address register,
  // is no target for Scc and selects the loop instruction.
  if (SizeField(op) == 3) return Mode(op) == 1 ? Dbcc : M68K_BY_MODE(op, Scc);
  return (op & 0x100) ? M68K_BY_SIZE_MODE(op, Quick, true) : M68K_BY_SIZE_MODE(op, Quick, false);
}

constexpr Handler DecodeBranch(u16 op) {
  constexpr Handler kBranches[16] = {Branch<0>,  Branch<1>,  Branch<2>,  Branch<3>,
                                     Branch<4>,  Branch<5>,  Branch<6>,  Branch<7>,
                                     Branch<8>,  Branch<9>,  Branch<10>, Branch<11>,
                                     Branch<12>, Branch<13>, Branch<14>, Branch<15>};
  return kBranches[(op >> 8) & 15];
}

// Lines 8, 9, C and D share a shape: <ea>,Dn and Dn,<ea> forms, an address or long form on
// opmodes 3 and 7, and a register-or-predecrement pair form on opmode 4 (5, 6 for X forms).
template <int kOp>
constexpr Handler AluForm(u16 op) {
  const int opmode = (op >> 6) & 7;
  return opmode < 3 ? M68K_BY_SIZE_MODE(op, AluToRegister, kOp) : M68K_BY_SIZE_MODE(op, AluToMemory, kOp);
}

constexpr Handler DecodeLine8(u16 op) {
  const int opmode = (op >> 6) & 7, mode = Mode(op);
  // Opmodes 3 and 7 must be caught before AluForm, whose size choice treats a size field of 3 as
  // long.
  if (opmode == 3) return Divu;
  if (opmode == 7) return Divs;
  if (opmode == 4 && mode < 2) return BcdPair<kSbcd>;
  return AluForm<kOr>(op);
}

constexpr Handler DecodeLine9D(u16 op) {
  const bool add = (op >> 12) == 0xD;
  const int opmode = (op >> 6) & 7, mode = Mode(op);
  if (opmode == 3)
    return add ? M68K_BY_MODE(op, AddressArithmetic, kAddOp, kW)
               : M68K_BY_MODE(op, AddressArithmetic, kSubOp, kW);
  if (opmode == 7)
    return add ? M68K_BY_MODE(op, AddressArithmetic, kAddOp, kL)
               : M68K_BY_MODE(op, AddressArithmetic, kSubOp, kL);
  // Storing to a register would repeat what opmodes 0 to 2 do, so these encodings hold ADDX and
  // SUBX, with mode 1 as their memory form.
  if (opmode >= 4 && mode < 2) return add ? Extended<false> : Extended<true>;
  return add ? AluForm<kAddOp>(op) : AluForm<kSubOp>(op);
}

constexpr Handler DecodeLineB(u16 op) {
  const int opmode = (op >> 6) & 7;
  if (opmode < 3) return M68K_BY_SIZE_MODE(op, AluToRegister, kCmp);
  if (opmode == 3) return M68K_BY_MODE(op, AddressArithmetic, kCmp, kW);
  if (opmode == 7) return M68K_BY_MODE(op, AddressArithmetic, kCmp, kL);
  // In opmodes 4 to 6 address registers are not valid for exclusive or, and that mode selects the
  // memory-to-memory compare.
  return Mode(op) == 1 ? Cmpm : M68K_BY_SIZE_MODE(op, AluToMemory, kEor);
}

constexpr Handler DecodeLineC(u16 op) {
  const int opmode = (op >> 6) & 7, mode = Mode(op);
  if (opmode == 3) return M68K_BY_MODE(op, Mulu);
  if (opmode == 7) return Muls;
  if (opmode == 4 && mode < 2) return BcdPair<kAbcd>;
  // The exchanges use AND encodings that would otherwise write to a register, so they have to be
  // recognised before AluForm.
  if (opmode == 5 && mode == 0) return ExgData;
  if (opmode == 5 && mode == 1) return ExgAddress;
  if (opmode == 6 && mode < 2) return ExgDataAddress;
  return AluForm<kAnd>(op);
}

constexpr Handler Decode(u16 op) {
  switch (op >> 12) {
    case 0x0: return DecodeLine0(op);
    case 0x1:
    case 0x2:
    case 0x3: return DecodeMove(op);
    case 0x4: return DecodeLine4(op);
    case 0x5: return DecodeLine5(op);
    case 0x6: return DecodeBranch(op);
    case 0x7: return Moveq;
    case 0x8: return DecodeLine8(op);
    case 0x9:
    case 0xD: return DecodeLine9D(op);
    case 0xB: return DecodeLineB(op);
    case 0xC: return DecodeLineC(op);
    case 0xE: return SizeField(op) == 3 ? ShiftMemory : ShiftRegister;
    default: return Unrun;  // lines A and F
  }
}

// Built at compile time, so the table is ready before any static initialiser could run a step.
constexpr std::array<Handler, 65536> kOpcodes = [] {
  std::array<Handler, 65536> table{};
  // Decode returns a handler for all 65536 values, with Unrun for those it does not accept, so
  // dispatch needs no null check. The handler still gets the opcode, from which it reads its
  // register numbers.
  for (u32 op = 0; op < 65536; ++op) table[op] = Decode(u16(op));
  return table;
}();

}  // namespace

// This expects pc to be past the opcode already and adds to clocks without clearing it, both of
// which Step takes care of for its own dispatch.
void M68K::Execute(u16 opcode) { kOpcodes[opcode](*this, opcode); }

u32 M68K::Step() {
  const u8 level = interruptLevel & 7;
  // Nearly always the level is under the mask and not 7 and no 7 was seen: nothing to take or
  // note, so the check below is one test.
  if (level > mask || level == 7 || level7Seen) [[unlikely]] {
    const bool rise7 = level == 7 && !level7Seen;
    // Level 7 is noted whether or not it is taken now, and any lower level clears the note so that
    // the next rise counts again.
    level7Seen = level == 7;
    if (rise7 || (level < 7 && level > mask)) {
      stopped = 0;
      // Vector 24 + level is the one for that interrupt level: level 4 uses vector 28, read from
      // address 0x70. Raising the mask to the level keeps the same request from interrupting its
      // own handler at the next Step.
      Exception(24 + level, pc, level);
      return 44;
    }
  }
  // This comes after the interrupt check, since an accepted interrupt is what ends the stopped
  // state here; until then time passes 4 clocks per call.
  if (stopped) return 4;
  // Handlers add their cost to this counter, some in several parts, so it has to start from zero
  // for the returned total to cover this instruction alone.
  clocks = 0;
  const u16 opcode = FetchWord(*this);
  kOpcodes[opcode](*this, opcode);
  return clocks;
}

}  // namespace nemrecomp::sound
