// The Multi game page: the run that plays with its Stop after this game, then each mode's options,
// order, help rows, games and Start, each taking the width in design pixels.
#pragma once

#include <cstddef>
#include <string>
#include <vector>

#include "launcher/app/game_runs.h"
#include "launcher/library/multi.h"
#include "launcher/pages/card.h"

namespace launcher {

void multi_page(GameRuns& runs, float width);
void multi_card(GameRuns& runs, size_t mode, float width);
// A mode's help rows in the card, after a divider when divider_first.
void multi_buttons(const Card& card, const MultiMode& mode, bool divider_first);
// The NOW PLAYING note: the game, its place in the queue, the round once there is a second one.
std::string multi_note(const GameRuns& runs);
// Where a help row's key caps start, in screen pixels from the control's left edge, so that they
// end at its right edge (or start at it when they are wider).
float keycaps_offset(const std::vector<std::string>& keys);

}  // namespace launcher
