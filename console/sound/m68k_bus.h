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

  // Memory the 68000 may read without a call: big-endian bytes from address 0 up to
  // `directReadSize` (even), the same bytes Read8 and Read16 give there. The sound program's
  // fetches and reads land in sound RAM nearly always. Writes always take the calls.
  const u8* directRead = nullptr;
  u32 directReadSize = 0;
};

}  // namespace nemrecomp::sound
