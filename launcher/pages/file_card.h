// The game file card: which disc image is chosen for a game, what its check found, and the
// buttons that choose another, forget it, or pick which of several versions found is played.
#pragma once

#include <string>

#include <cstddef>

#include "launcher/app/game_files.h"

namespace launcher {

// The settings key of the slot's chosen version: its description's file key and "_version".
std::string file_version_key(const Slot& slot);

// The card itself, for the slot, in the page column's width in screen pixels.
void file_card(GameFiles& files, size_t slot, float width);

}  // namespace launcher
