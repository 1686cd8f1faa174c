// The parts of the game page that start the game and set how it starts: the Play button with the
// notes under it, the stopped note after a failed run, the DISPLAY and SOUND cards, and the cards
// that follow the board card, each given the page column's width in screen pixels.
#pragma once

#include <cstddef>
#include <functional>
#include <string>

#include "launcher/app/game_files.h"
#include "launcher/app/game_runs.h"
#include "launcher/app/page_state.h"
#include "launcher/pages/page_actions.h"

namespace launcher {

// What the play cards draw from; the online card is the online part's.
struct PlayParts {
  GameFiles& files;
  const GameRuns& runs;
  PageState& ui;
  const PageActions& actions;
  std::function<void(size_t slot, float width, bool can_play)> online_card;
};

// Whether Play can start the slot's game now: its program is there, its disc is not refused or
// under check, and (one-game layout) no game runs.
bool play_enabled(const GameFiles& files, size_t slot);
// Why Play cannot start the slot's game, in the player's language; empty when it can, or when the
// page already says why (a game that runs, a program that is missing).
std::string play_disabled_reason(const GameFiles& files, size_t slot);
// True when Play was enabled this frame.
bool play_button(const PlayParts& parts, size_t slot, float width);
void stopped_note(const PlayParts& parts, size_t slot, float width);
void display_cards(const PlayParts& parts, size_t slot, float width);
// The library layout's DISPLAY card of the toggles that hold for every game, each drawn once for the
// first game whose description has it; nothing when there are none or outside the library layout.
void global_display_card(const PlayParts& parts, float width);
void play_cards(const PlayParts& parts, size_t slot, float width, bool can_start);

}  // namespace launcher
