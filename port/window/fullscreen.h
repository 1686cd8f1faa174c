// Full screen in its two kinds: SDL's own full screen (on a CRT through the arcade screen's mode)
// and a borderless window over the display, which gives back the window's place, size and
// maximized state when it ends.
#pragma once

#include "shared/sdl/arcade_screen.h"
#include "shared/sdl/compat.h"

namespace port {

// Kept for the process, so a window made again after a presenter change stays in the same kind.
struct Borderless {
  bool active = false;
  bool maximized = false;
  int x = 0, y = 0, w = 0, h = 0;
  // The window's place before SDL's own full screen: without a window manager nothing else gives
  // it back when full screen ends.
  bool windowedKept = false;
  int windowedX = 0, windowedY = 0, windowedW = 0, windowedH = 0;
};
Borderless& ProcessBorderless();

// The player's CRT choices as the arcade screen takes them.
recomp::sdl::ArcadeChoices CrtChoices();

// display_borderless is 1 and no CRT output is asked for.
bool BorderlessWanted();

// Without a border, over the display's bounds; an error line when the bounds cannot be read.
void MakeBorderless(recomp::sdl::Window* window, recomp::sdl::DisplayId display);

// Remembers the window's place (restoring it first when maximized) and covers the display.
void EnterBorderless(recomp::sdl::Window* window, recomp::sdl::DisplayId display);

// Enters or leaves full screen in the kind BorderlessWanted gives.
void SetFullscreen(recomp::sdl::Window* window, bool want, recomp::sdl::ArcadeScreen& arcade);

// SDL's full screen or the borderless kind.
bool InFullscreen(recomp::sdl::Window* window);

}  // namespace port
