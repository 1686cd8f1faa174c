// console/devices: the system control unit, the peripheral controller and the CD block, each a state
// block of fixed layout with its register access, stepping and save state.
//
// The system control unit's state: interrupt status and mask, the interrupt presented to the
// master, three DMA levels, the two line timers and the register file. Save states store it raw,
// so its layout is fixed.
#pragma once

#include <cstddef>

#include "console/types.h"

namespace nemrecomp::machine {

struct ScuDmaLevel {
  u32 readAddress = 0;   // DnR & 0x07FFFFFF
  u32 writeAddress = 0;  // DnW & 0x07FFFFFF; the table address in indirect mode
  u32 count = 0;         // DnC: 20 bits on level 0, 12 bits on levels 1 and 2
  u32 readAdd = 0;       // 4 or 0
  u32 writeAdd = 0;      // 0 or a power of two up to 128
  u8 enabled = 0;
  u8 indirect = 0;
  u8 readUpdate = 0;   // keep the final read address
  u8 writeUpdate = 0;  // keep the final write address
  u8 factor = 0;       // start factor 0-7; 7 = started by writing DnEN
  u8 reserved[27] = {};
};
static_assert(sizeof(ScuDmaLevel) == 52);
static_assert(offsetof(ScuDmaLevel, enabled) == 20);
static_assert(offsetof(ScuDmaLevel, factor) == 24);

struct ScuBlock {
  u32 scuStatus = 0;   // IST: one bit per source
  u32 scuMask = 0;     // IMS: 1 = masked
  u8 scuInService = 0; // level in bits 0-3, source bit in bits 4-7; 0 = nothing presented
  u8 reserved0[3] = {};
  ScuDmaLevel dmaLevels[3];
  u8 timerEnable = 0;
  u8 timer1Mode = 0;  // timer 1 fires only on the line where timer 0 matched
  u16 timer0Counter = 0;
  u16 timer0Compare = 0;
  u16 timer1Set = 0;
  u64 timer1Time = 0;  // machine time at which timer 1 fires; 0 = not armed
  u32 scuRegs[64] = {};

  // False when a loaded block holds a value this unit could never have produced and that would
  // mislead it: an in-service source beyond the last one, or a field wider than its register.
  bool Valid() const {
    if (scuInService != 0 && (scuInService >> 4) > 13) return false;
    for (int level = 0; level < 3; ++level) {
      const ScuDmaLevel& d = dmaLevels[level];
      const u32 countMask = level == 0 ? 0xFFFFF : 0xFFF;
      if ((d.count & ~countMask) != 0 || d.factor > 7) return false;
      if (((d.readAddress | d.writeAddress) & ~0x07FFFFFFu) != 0) return false;
    }
    return timer0Counter <= 0x1FF && timer0Compare <= 0x3FF && timer1Set <= 0x1FF;
  }
};
static_assert(sizeof(ScuBlock) == 440);
static_assert(offsetof(ScuBlock, scuMask) == 4);
static_assert(offsetof(ScuBlock, scuInService) == 8);
static_assert(offsetof(ScuBlock, dmaLevels) == 12);
static_assert(offsetof(ScuBlock, timerEnable) == 168);
static_assert(offsetof(ScuBlock, timer1Mode) == 169);
static_assert(offsetof(ScuBlock, timer0Counter) == 170);
static_assert(offsetof(ScuBlock, timer0Compare) == 172);
static_assert(offsetof(ScuBlock, timer1Set) == 174);
static_assert(offsetof(ScuBlock, timer1Time) == 176);
static_assert(offsetof(ScuBlock, scuRegs) == 184);

}  // namespace nemrecomp::machine
