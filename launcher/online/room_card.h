// The WAITING ROOM card: every other player of the last room answer, one row each, and below them
// the player's own settings that decide whether and how they are in the room (invitations, country,
// blocked players).
#pragma once

#include <cstddef>
#include <vector>

namespace launcher {

class OnlineRoom;

// games: the games the room's rows invite to (the first), width in screen pixels.
void room_card(OnlineRoom& online, float width, const std::vector<size_t>& games);

}  // namespace launcher
