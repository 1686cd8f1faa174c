// The sound processor: a 68000 that runs the sound driver out of sound RAM.
// STAND-IN until the real processor lands: the interface is final, the behaviour is not.
#pragma once

#include "console/archive.h"
#include "console/sound/m68k_bus.h"
#include "console/types.h"

namespace nemrecomp::sound {

class M68K {
 public:
  M68KBus* bus = nullptr;
  u8 interruptLevel = 0;  // the interrupt-level input, written through the sound chip's callback

  void Reset(bool hard);
  u32 Step();  // clocks used: an accepted interrupt, 4 while stopped, or one instruction
  void Serialize(Archive& ar);
};

}  // namespace nemrecomp::sound
