// The player's keys and gamepad inputs as the launcher keeps them: one shared layout for every
// game, a layout of its own for a library game given one, and which gamepad plays which player,
// all written into the games' settings files at once on every change.
#pragma once

#include <string>

#include "launcher/library/description.h"
#include "shared/input/bindings.h"
#include "shared/sdl/compat.h"

namespace launcher {

// The button table a descriptor carries, as the view the readers and writers take.
recomp::Bindings buttons_of(const Controls& controls);

// A gamepad's key in the section "controllers": its GUID text, "-2" and on for further pads of
// the same model in the system's list.
std::string pad_key(recomp::sdl::JoystickId id);

}  // namespace launcher
