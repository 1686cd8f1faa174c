// The card through which the player hosts a match or joins one by its code or address, with the
// hosting settings (spectators, input delay, playing while waiting) and the player's name, followed
// by the game's lobby.
#pragma once

#include <cstddef>
#include <string>
#include <vector>

#include "launcher/library/description.h"

namespace launcher {

class OnlineRoom;
struct Card;

// The card for a game of the online part, width in screen pixels; can_play enables Host and Join.
void online_card(OnlineRoom& online, size_t game, float width, bool can_play);
// The hosting settings the record offers: spectators, input delay and playing while waiting.
void arcade_row(OnlineRoom& online, const Card& card, const Online& record, bool first);

// The host row's note for this computer's address lines, before the translation fills it.
std::string host_note(const Online& record, const std::vector<std::string>& address_lines);
// The text with spaces and tabs removed from both ends.
std::string trimmed_target(const std::string& text);

}  // namespace launcher
