// The sound chip: 32 slots, effects DSP, timers, interrupts and DMA over sound RAM.
// STAND-IN until the real chip lands: the interface is final, the behaviour is not.
#pragma once

#include <functional>

#include "console/archive.h"
#include "console/types.h"

namespace nemrecomp::sound {

class Chip {
 public:
  explicit Chip(u8* soundRam);

  // Installed by the owner after construction; either may be empty.
  std::function<void(u8)> onM68kLevel;       // the interrupt level presented to the 68000 (0-7)
  std::function<void(bool)> onMainInterrupt;  // whether any enabled main-side interrupt is pending

  u16 Read(u32 offset, bool word);
  void Write(u32 offset, u16 value, bool word);
  void Step(u32 step);  // one of the 32 slot steps of a sample
  void Reset();
  void Serialize(Archive& ar);

  // The last finished stereo sample (left, right).
  s16 outLeft = 0, outRight = 0;

 private:
  u8* ram_;
};

}  // namespace nemrecomp::sound
