// The game's own hooks around the routine replacements: the music feature and the after-frame patch
// that widens the game's panel limits for wide pictures.
#pragma once

#include <vector>

#include "console/types.h"

namespace nemrecomp::shared {

// Declares the feature that keeps the stage's music going between rounds.
void MusicCarriesOn();

// The after-frame patch: raises the game's panel limits to fit a wide picture, or back to 224.
void WidenTarnPanelLimits(const std::vector<u32>& addresses);

}  // namespace nemrecomp::shared
