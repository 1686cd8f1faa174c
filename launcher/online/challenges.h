// Challenges and invitations between players of the waiting room: the player's own challenge and
// how the room's answers settle it, accepting someone's challenge and then joining their match, the
// words of a host that invites a player, accepting, declining and blocking. Members of
// launcher::OnlineRoom (launcher/online/online_room.h); this header holds the limits and the id rule.
#pragma once

#include <cstdint>
#include <string>

namespace launcher {

// A challenge the room does not report, or a join whose match never comes, ends after this long.
inline constexpr uint64_t kChallengeLimitMs = 45000;

// Whether a room id from the service may go into the settings or onto a game's command line: 1 to
// 64 letters, digits, "_" or "-". Anything else could split the blocked list or pass for more.
bool room_id_usable(const std::string& id);

}  // namespace launcher
