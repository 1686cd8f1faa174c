// port/pictures: PNG files, screenshots, the export of the game's pictures, and the HUD drawn with the
// bitmap font.
//
// The open menu as the window shows it, written as a PNG file: MENUSHOT=path in the environment
// asks the window for one of the first drawn menu.
#pragma once

#include <cstdint>
#include <string>

#include "shared/menu/menu.h"

namespace port {

// The file MENUSHOT names, or an empty text.
std::string MenuShotPath();

// Draws the menu over a copy of the picture (32-bit, red in the low byte) and writes it; false when
// the picture is missing or the file could not be written.
bool WriteMenuShot(const std::string& path, const recomp::Menu& menu, const uint32_t* picture, int width, int height);

}  // namespace port
