// The game program's own window icon, carried in the program image.
#pragma once

#include "shared/sdl/compat.h"

namespace port {

// Gives the window the icon; a window whose icon cannot be read stays without one.
void SetWindowIcon(recomp::sdl::Window* window);

}  // namespace port
