// The option words an online start appends to the game's own arguments (hosting, joining, the input
// delay), and the small queries every online card asks: the room's protocol and game name and whether
// a version is the launcher's own. The words are made by launcher::OnlineRoom
// (launcher/online/online_room.h); this header holds what they share with the tests.
#pragma once

#include <string>

namespace launcher {

// The launcher's own version, which a host or room player must state (or leave empty) to play along.
inline constexpr const char* kOnlineVersion = "0.4.0";

// The launcher's own version, and whether a host or room player's stated one plays along with it.
std::string own_version();
bool version_matches(const std::string& version);

}  // namespace launcher
