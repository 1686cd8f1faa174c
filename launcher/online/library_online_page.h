// The library layout's Online page: online play for every listed game, drawn from the online part.
// The match rows' status text is here, which the tests read.
#pragma once

#include <string>

#include "shared/service/lobby.h"

namespace launcher {

class OnlineRoom;

// The page, width in screen pixels.
void library_online_page(OnlineRoom& online, float width);

// Titles in order without regard to letter case; a title that begins another comes first.
bool title_before(const std::string& a, const std::string& b);

// The divider between two rows of a card, as the feature lists draw it (launcher/pages/feature_rows.cpp).
void row_divider(float width);

// "waiting for a player", "waiting {} min" or "match in progress", then the ping when known.
std::string match_status(const OpenMatch& match);

}  // namespace launcher
