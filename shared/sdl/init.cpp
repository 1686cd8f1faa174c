// Starting the subsystems the way the programs expect them.
#include "shared/sdl/compat.h"

namespace recomp::sdl {

bool Init(uint32_t flags) {
  // Without this, pads of some makers report their printed A/B and X/Y swapped; the bindings and
  // the menu mean the button's place on the pad.
  SDL_SetHint(SDL_HINT_GAMECONTROLLER_USE_BUTTON_LABELS, "0");
  return SDL_Init(flags) == 0;
}

}  // namespace recomp::sdl
