// One row of the WAITING ROOM card for another player: their name, a line on where they are, how
// far, which version they run, where their challenge stands and whether they have the game, and on
// the right their flag with Invite (or Cancel) and Block.
#pragma once

#include <cstddef>
#include <string>

#include "launcher/library/description.h"
#include "shared/service/room.h"

namespace launcher {

class OnlineRoom;

// The line under the player's name; other: a player of another version, invite_game: the game an
// invitation is for (past the last: none).
std::string room_player_note(const OnlineRoom& online, const RoomPlayer& player, bool other, size_t invite_game,
                             bool has_name);
void room_player_actions(OnlineRoom& online, const RoomPlayer& player, bool other, bool has_name, const Online* record,
                         size_t invite_game);

}  // namespace launcher
