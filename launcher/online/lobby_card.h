// The lobby: the matches the online service lists for the game, fetched on a job of its own at the
// lists' refresh period (slower while the window is in the background), drawn one row a match with
// its Join or Watch button. Members of launcher::App (launcher/app/app.h); this header holds the
// row's note, which the tests read.
#pragma once

#include <string>

#include "shared/service/lobby.h"

namespace launcher {

// The note under a match's name: how long it has waited (or that it runs), its ping and version.
std::string lobby_note(const OpenMatch& match);

}  // namespace launcher
