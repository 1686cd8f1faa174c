// The library grid's side pane (App::library_pane): the selected game's title and facts, its
// versions and mods, its file's state, Play and Host online, the boxes of settings for this game
// and for every game, and the note on the game's own menu.
#pragma once

#include <string>

#include "launcher/library/disc_check.h"

namespace launcher {

class App;

// The pane's line on a game's file: "Checking…", the check's message or the no-file text.
std::string pane_file_state(const App& app, size_t game, const FileCheck& check, bool checking);

}  // namespace launcher
