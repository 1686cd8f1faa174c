// What the launcher does with an input event before the GUI sees it: the player's activity, the
// controllers page's captures, joysticks SDL does not know and files dropped on the window.
#pragma once

#include "shared/sdl/compat.h"

namespace launcher {

// A gamepad that arrives this long after SDL started is no longer one the player started with.
inline constexpr uint64_t kPadAtStartMs = 1999;

// Gives a joystick SDL has no mapping for the generic one; true when it is a gamepad now.
bool generic_mapping_note(recomp::sdl::JoystickId id);

}  // namespace launcher
