// The controllers page: the connected gamepads and their players, every button's key and gamepad
// input for each player, a live test of one gamepad, the in-game menu's buttons and the notes.
#pragma once

#include <string>

#include "shared/input/bindings.h"
#include "shared/sdl/compat.h"

namespace launcher {

// The English text naming a gamepad input for a gamepad of this type.
std::string pad_button_name(recomp::PadInput input, int gamepad_type);

}  // namespace launcher
