// Starting the subsystems the way the programs expect them.
#include "shared/sdl/compat.h"
#include "shared/sdl/pad_input.h"

namespace recomp::sdl {

bool Init(uint32_t flags) {
  UsePositionalFaceButtons();
  return SDL_Init(flags) == 0;
}

void RunAsBackgroundApp() { SDL_SetHint("SDL_MAC_BACKGROUND_APP", "1"); }

}  // namespace recomp::sdl
