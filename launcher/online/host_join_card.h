// The card through which the player hosts a match or joins one by its code or address, with the
// hosting settings (spectators, input delay, playing while waiting) and the player's name, followed
// by the game's lobby. Members of launcher::App (launcher/app/app.h); this header holds the pieces
// the tests read.
#pragma once

#include <string>
#include <vector>

#include "launcher/library/description.h"

namespace launcher {

// The host row's note for this computer's address lines, before the translation fills it.
std::string host_note(const Online& record, const std::vector<std::string>& address_lines);
// The text with spaces and tabs removed from both ends.
std::string trimmed_target(const std::string& text);

}  // namespace launcher
