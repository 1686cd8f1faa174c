// The option words an online start appends to the game's own arguments (hosting, joining, the input
// delay), and the small queries every online card asks: the room's protocol and game name, whether a
// version is the launcher's own and whether a game can be started now. They are members of launcher::App
// (launcher/app/app.h); this header holds what they share with the tests.
#pragma once

#include <string>

namespace launcher {

// The launcher's own version, which a host or room player must state (or leave empty) to play along.
inline constexpr const char* kOnlineVersion = "0.4.0";

}  // namespace launcher
