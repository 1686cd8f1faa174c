// The 68000's view of its bus: the machine serves sound RAM and the sound chip's registers through it.
#pragma once

#include "console/types.h"

namespace nemrecomp::sound {

class M68KBus {
 public:
  virtual ~M68KBus() = default;
  virtual u8 Read8(u32 address) = 0;
  virtual u16 Read16(u32 address) = 0;
  virtual void Write8(u32 address, u8 value) = 0;
  virtual void Write16(u32 address, u16 value) = 0;
};

}  // namespace nemrecomp::sound
