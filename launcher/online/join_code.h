// Joining a match its host kept out of the lobby: the JOIN WITH A CODE card asks the service what
// the code names on a job of its own and starts the matching game, or says why it cannot. The
// lookup is launcher::OnlineRoom's; the card, its control and the pure steps are here.
#pragma once

#include <string>

#include "shared/service/lobby.h"

namespace launcher {

class OnlineRoom;

// The code as the service takes it: ASCII letters, digits and '-', in order.
std::string cleaned_code(const char* typed);

// What the card says of a lookup that did not start a game; `game_found` tells whether the
// library holds the answer's game. Empty when the game can start.
std::string code_answer_note(const CodeLookup& answer, bool game_found, bool can_start,
                             const std::string& game_title, const std::string& file_word);

// The card (width in screen pixels), which takes a finished lookup's answer first, and its field
// with the Join (or Add…) button.
void join_code_card(OnlineRoom& online, float width);
void join_code_control(OnlineRoom& online);

}  // namespace launcher
