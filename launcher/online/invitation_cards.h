// The CHALLENGE card (the player's own challenge, the match about to be joined, the last outcome)
// and the INVITATIONS card (one row a standing invitation, with Accept, Decline and Block), drawn
// from the online part.
#pragma once

#include <cstdint>
#include <string>

namespace launcher {

class OnlineRoom;

// How long the CHALLENGE card shows the last outcome.
inline constexpr uint64_t kChallengeNoteMs = 10000;

// The invitation's set as a phrase: "Casual" and "FT" with a number are put in words, an empty set
// says nothing, anything else is shown as the service wrote it.
std::string set_phrase(const std::string& set);

// Both cards are drawn only when they have something to show; width in screen pixels. The
// invitations card draws the challenge card above it.
void challenge_card(OnlineRoom& online, float width);
void invitations_card(OnlineRoom& online, float width);

}  // namespace launcher
