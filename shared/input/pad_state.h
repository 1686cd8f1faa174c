// What one gamepad holds at one moment: its buttons and axes, numbered as in input_names.h. The
// platform layer fills it; everything that decides what the buttons mean reads only this.
#pragma once

#include <cstdint>

#include "shared/input/input_names.h"

namespace recomp {

struct PadState {
  bool buttons[kPadButtonCount] = {};
  int16_t axes[kPadAxisCount] = {};  // sticks -32768..32767 (y grows downwards), triggers 0..32767

  bool Held(int32_t button) const { return button >= 0 && button < kPadButtonCount && buttons[button]; }
  int16_t Axis(int32_t axis) const { return axis >= 0 && axis < kPadAxisCount ? axes[axis] : int16_t(0); }
};

// An axis bound as a button counts as pressed past this.
inline constexpr int16_t kAxisPressed = 16000;

}  // namespace recomp
