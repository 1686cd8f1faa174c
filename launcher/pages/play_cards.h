// The parts of the game page that start the game and set how it starts: the Play button with the
// notes under it, the stopped note after a failed run, the DISPLAY and SOUND cards, and the cards
// that follow the board card. Drawn as App members (App::play_button, App::stopped_note,
// App::display_cards, App::play_cards).
#pragma once

#include "launcher/app/app.h"

namespace launcher {

// Whether Play can start the slot's game now: its program is there, its disc is not refused or
// under check, and (one-game layout) no game runs.
bool play_enabled(const App& app, size_t slot);

}  // namespace launcher
