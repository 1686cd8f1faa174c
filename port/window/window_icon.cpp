#include "port/window/window_icon.h"

#include <cstdint>

// The icon's PNG bytes, put into the program image by the assembler from the path the build gives.
asm(".pushsection .rodata\n"
    ".balign 16\n"
    ".global kestrune_game_icon\n"
    "kestrune_game_icon:\n"
    ".incbin \"" KESTRUNE_GAME_ICON "\"\n"
    ".global kestrune_game_icon_end\n"
    "kestrune_game_icon_end:\n"
    ".popsection\n");

extern "C" const uint8_t kestrune_game_icon[];
extern "C" const uint8_t kestrune_game_icon_end[];

namespace port {

void SetWindowIcon(recomp::sdl::Window* window) {
  if (!window) return;
  recomp::sdl::Surface* icon =
      recomp::sdl::LoadPng(kestrune_game_icon, size_t(kestrune_game_icon_end - kestrune_game_icon));
  if (!icon) return;
  recomp::sdl::SetWindowIcon(window, icon);
  recomp::sdl::FreeSurface(icon);
}

}  // namespace port
