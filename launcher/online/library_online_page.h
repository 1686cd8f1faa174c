// The library layout's Online page: online play for every listed game, drawn by App::online_page
// (launcher/app/app.h). The match rows' status text is here, which the tests read.
#pragma once

#include <string>

#include "shared/service/lobby.h"

namespace launcher {

// "waiting for a player", "waiting {} min" or "match in progress", then the ping when known.
std::string match_status(const OpenMatch& match);

}  // namespace launcher
