// A game's own page in the library layout: its title and Play, its place in the list with Move up
// and Move down, its files and log, and what only this game has. App::title_page draws it.
#pragma once

#include <cstddef>
#include <vector>

#include "launcher/app/app.h"

namespace launcher {

// The list a game's place is counted in: its series' games when it is in one, else the first game
// of every unit; in_series tells which. Empty when the game is in neither.
std::vector<size_t> place_list(const App& app, size_t game, bool* in_series);

}  // namespace launcher
