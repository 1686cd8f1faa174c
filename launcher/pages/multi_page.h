// The Multi game page: the run that plays with its Stop after this game, then each mode's options,
// order, help rows, games and Start. App::multi_page and App::multi_card draw it.
#pragma once

#include <string>
#include <vector>

#include "launcher/app/app.h"

namespace launcher {

// The NOW PLAYING note: the game, its place in the queue, the round once there is a second one.
std::string multi_note(const App& app);
// Where a help row's key caps start, in screen pixels from the control's left edge, so that they
// end at its right edge (or start at it when they are wider).
float keycaps_offset(const std::vector<std::string>& keys);

}  // namespace launcher
