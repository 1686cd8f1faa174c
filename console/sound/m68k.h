// The sound processor: a 68000 interpreter that runs the sound program out of sound RAM, one
// instruction per Step, reaching memory only through its bus.
#pragma once

#include "console/archive.h"
#include "console/sound/m68k_bus.h"
#include "console/types.h"

namespace nemrecomp::sound {

class M68K {
 public:
  // A decoded effective address.
  struct Operand {
    enum Kind : u8 { kData = 0, kAddress = 1, kMemory = 2, kValue = 3 };
    u8 kind;
    u32 value;  // register number, memory address or immediate value
  };
  // Operation sizes as the decoder passes them.
  static constexpr int kByte = 0, kWord = 1, kLong = 2;

  M68KBus* bus = nullptr;
  u8 interruptLevel = 0;  // the interrupt-level input, written through the sound chip's callback

  u32 d[8]{};
  u32 a[8]{};         // a[7] is the stack pointer of the current mode
  u32 otherSp = 0;    // the stack pointer of the mode not in use
  u32 pc = 0;
  u8 c = 0, v = 0, z = 0, n = 0, x = 0;
  u8 s = 0, t = 0;    // t is kept but has no effect
  u8 mask = 0;        // interrupt mask, 0-7
  u8 stopped = 0;
  u32 clocks = 0;     // clocks of the instruction being executed

  // Level 7 cannot be masked, so it is taken on the rise to 7 only: a level left at 7 would
  // otherwise re-enter its handler before every instruction and the handler would never run.
  u8 level7Seen = 0;

  void Reset(bool full);
  u32 Step();  // clocks used: an accepted interrupt, 4 while stopped, or one instruction
  void Serialize(Archive& ar);

  u16 SR() const;
  void SetSR(u16 value);

  u32 Read(u32 address, int size);
  void Write(u32 address, int size, u32 value);
  u16 Fetch();
  u32 Fetch32();
  void Push16(u16 value);
  void Push32(u32 value);
  u16 Pop16();
  u32 Pop32();

  Operand Locate(int mode, int reg, int size);
  u32 Load(Operand op, int size);
  void Store(Operand op, int size, u32 value);

  bool Condition(int cc) const;
  u32 Add(u32 dst, u32 src, int size, bool extend);  // ADD, ADDX: all five flags
  u32 Sub(u32 dst, u32 src, int size, bool extend);  // SUB, SUBX, NEG, NEGX: all five flags
  void Compare(u32 dst, u32 src, int size);          // CMP: as Sub, X kept
  void Logic(u32 result, int size);                  // N and Z from the result, V and C cleared
  u32 Shift(int type, bool left, u32 value, u32 count, int size);

  void Exception(int vector, u32 pushedPc, int newMask);
  void Illegal(u16 opcode, u32 address);
  void Execute(u16 opcode);

  static u32 EaClocks(int mode, int reg, int size);
};

}  // namespace nemrecomp::sound
