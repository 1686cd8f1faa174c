// game: the game's registration, modes and pictures, the facts of its routines and its hooks; its
// translated sets are generated into the build folder.
//
// The parts of the game's registration: its modes (features that change how the game's own modes
// play, worked by reading and writing the game's state after every frame) and its picture export.
#pragma once

#include "console/archive.h"

namespace nemrecomp {

// Appends the four mode features and registers the lift that notices the game's fight set-up.
void RegisterModes();
// Once per machine frame, after it.
void ModesAfterFrame();
// The modes' 12 bytes of the save state.
void ModesState(Archive& ar);

// Installs the game's picture export as the game definition's hook.
void RegisterPictures();

}  // namespace nemrecomp
