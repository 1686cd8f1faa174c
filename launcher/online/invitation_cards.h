// The CHALLENGE card (the player's own challenge, the match about to be joined, the last outcome)
// and the INVITATIONS card (one row a standing invitation, with Accept, Decline and Block). Members
// of launcher::App (launcher/app/app.h); this header holds the texts the tests read.
#pragma once

#include <cstdint>
#include <string>

namespace launcher {

// How long the CHALLENGE card shows the last outcome.
inline constexpr uint64_t kChallengeNoteMs = 10000;

// The invitation's set as a phrase: "Casual" and "FT" with a number are put in words, an empty set
// says nothing, anything else is shown as the service wrote it.
std::string set_phrase(const std::string& set);

}  // namespace launcher
