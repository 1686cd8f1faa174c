// Whether a window can be shown at all: SDL falls back to its offscreen driver when no display
// answers, and a program would then run on with windows nobody sees.
#pragma once

#include <string>

namespace recomp::sdl {

// The display the program was given, as a person would name it: DISPLAY's value, else
// WAYLAND_DISPLAY's, else a sentence saying that neither is set.
std::string DisplayName();

// True when SDL's video starts on a driver that shows windows; else false with `why`, one line that
// names the display and SDL's reason. Leaves SDL's video as it found it. An offscreen or dummy
// driver asked for in SDL_VIDEODRIVER counts as a display (tests draw on it).
bool CheckDisplay(std::string& why);

}  // namespace recomp::sdl
