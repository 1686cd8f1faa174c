// The waiting room of the online service: while the room page is open the launcher checks in on a
// job of its own every few seconds (faster while a challenge is pending, slower in the background),
// takes the room's answers, chimes for new invitations and leaves when the page closes or a game
// starts. The follower is launcher::OnlineRoom's (launcher/online/online_room.h); this header holds
// its periods and the pieces of the check-in that the tests read.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

namespace launcher {

// Check-in periods: while a challenge or a join waits, and until the room has answered.
inline constexpr uint64_t kRoomPendingPeriodMs = 1000;
inline constexpr uint64_t kRoomUnansweredPeriodMs = 3000;
// Without input for longer than this the player is away.
inline constexpr uint64_t kRoomAwayAfterMs = 600000;

// The ids of a stored [online] blocked list, in order, leaving out empty pieces.
std::vector<std::string> blocked_ids(const std::string& stored);

}  // namespace launcher
