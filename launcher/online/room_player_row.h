// One row of the WAITING ROOM card for another player: their name, a line on where they are, how
// far, which version they run, where their challenge stands and whether they have the game, and on
// the right their flag with Invite (or Cancel) and Block.
#pragma once

#include <cstddef>
#include <string>
#include <vector>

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

// One game of a player's list in the library layout: shown by the slot's title, or by the room's
// word when no slot has it (slot past the last).
struct TheirGame {
  std::string name;
  bool have = false;  // one of the games the player can invite to
  size_t slot = 0;
};

// A player's games, those the player has too first, each group by name.
struct TheirGames {
  std::vector<TheirGame> entries;
  size_t had = 0;
  bool long_list = false;  // some are not had and there are five or more: folded until asked
  bool expanded = false;
  std::string heading;
};
TheirGames their_games(const OnlineRoom& online, const RoomPlayer& player, const std::vector<size_t>& games);

// Draws the list under the row's note, wrapping at wrap design pixels; a click on a game the player
// has makes it the one to invite to, and the link folds or unfolds a long list.
void their_games_list(OnlineRoom& online, const RoomPlayer& player, const std::vector<size_t>& games, float wrap);

}  // namespace launcher
