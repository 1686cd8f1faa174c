// The effects processor's reset, program length and the checks applied to a loaded block.
#include <cstring>

#include "console/sound/dsp.h"

namespace nemrecomp::sound {

void Dsp::Reset() {
  u8* const keep = ram;
  std::memset(static_cast<void*>(this), 0, sizeof(Dsp));
  ram = keep;
  stepCounter = 104;
  ringMask = 0x1FFF;
  clearMask = 0xFFFF;
}

void Dsp::UpdateProgramLength(u8 step) {
  step &= 127;
  if (program[step] != 0 && step >= programLength) programLength = u8(step + 1);
  if (program[step] == 0 && step + 1 == programLength) {
    int last = step - 1;
    while (last >= 0 && program[last] == 0) --last;
    programLength = u8(last + 1);
  }
  if (programLength < 128) ++programLength;
}

bool Dsp::Valid() const {
  return ringBaseReg < 128 && ringLengthReg < 4 && stepCounter < 128 && programLength <= 128 &&
         ringBase == u32(ringBaseReg) * 4096 && ringMask == (0x2000u << ringLengthReg) - 1 &&
         (bank == 0 || bank == 16) && memAddress < 0x80000 && addressReg < 0x1000 &&
         accumulator < 0x4000000;
}

void Dsp::Clamp() {
  ringBaseReg &= 127;
  ringLengthReg &= 3;
  stepCounter &= 127;
  if (programLength > 128) programLength = 128;
  ringBase = u32(ringBaseReg) * 4096;
  ringMask = (0x2000u << ringLengthReg) - 1;
  bank &= 16;
  memAddress &= 0x7FFFF;
  addressReg &= 0xFFF;
  accumulator &= 0x3FFFFFF;
}

}  // namespace nemrecomp::sound
