// The lobby: the matches the online service lists for the game, fetched on a job of its own at the
// lists' refresh period (slower while the window is in the background), drawn one row a match with
// its Join or Watch button. The following is launcher::OnlineRoom's; the card and the row's note,
// which the tests read, are here.
#pragma once

#include <cstddef>
#include <string>

#include "shared/service/lobby.h"

namespace launcher {

class OnlineRoom;

// The note under a match's name: how long it has waited (or that it runs), its ping and version.
std::string lobby_note(const OpenMatch& match);

// The lobby of the slot's game, followed as it is drawn; can_play enables the rows' buttons.
void lobby_card(OnlineRoom& online, size_t slot, float width, bool can_play);
void lobby_button(OnlineRoom& online, size_t slot, const OpenMatch& match, bool can_play);

}  // namespace launcher
