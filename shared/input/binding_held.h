// Whether any player holds one input of the game's list, by key or on their gamepad: the test behind
// the program's own actions (quit, save states), which any player may press.
#pragma once

#include <cstdint>

#include "shared/input/bindings.h"
#include "shared/input/pad_state.h"

namespace recomp {

// keys: a keyboard state indexed by scancode (nonzero = down) with key_count places, or null to test
// only gamepads. pads: kMaxPlayers places (null for a player without a gamepad), or null to test
// only keys. False for a negative input or a list without players.
bool BindingHeld(const BindTable& table, const Bindings& list, int input, const uint8_t* keys, int key_count,
                 const PadState* const* pads);

}  // namespace recomp
