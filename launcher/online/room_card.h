// The WAITING ROOM card: every other player of the last room answer, one row each, and below them
// the player's own settings that decide whether and how they are in the room (invitations, country,
// blocked players).
#pragma once

#include <cstddef>
#include <vector>

namespace launcher {

class OnlineRoom;

// games: the games the room's rows invite to, width in screen pixels. In the one-game layout the
// rows invite to the first; a library's card chooses among them in its "Invite to" row.
void room_card(OnlineRoom& online, float width, const std::vector<size_t>& games);

// The "Invite to" row's games in title order (letter case not counting, equal titles as given) and,
// in shown, the position of the one chosen ([online] invite_game, else game; else the first).
std::vector<size_t> invite_candidates(const OnlineRoom& online, const std::vector<size_t>& games, int* shown);

}  // namespace launcher
