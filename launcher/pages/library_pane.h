// The library grid's side pane: the selected game's title and facts, its
// versions and mods, its file's state, Play and Host online, the boxes of settings for this game
// and for every game, and the note on the game's own menu.
#pragma once

#include <cstddef>
#include <functional>
#include <string>
#include <vector>

#include "launcher/app/game_files.h"
#include "launcher/app/game_runs.h"
#include "launcher/app/library_order.h"
#include "launcher/app/page_state.h"
#include "launcher/library/disc_check.h"
#include "launcher/pages/page_actions.h"

namespace launcher {

// What the pane draws from: the hosting words are the online part's, the covers and the tiles'
// pictures the App's.
struct PaneParts {
  GameFiles& files;
  LibraryOrder& listing;
  PageState& ui;
  const PageActions& actions;
  const GameRuns& runs;
  std::function<std::vector<std::string>(const Online& record)> host_arguments;
  std::function<int(const Slot& slot)> covers_to_choose;
  std::function<void()> look_again;
};

// The pane's line on a game's file: "Checking…", the check's message or the no-file text.
std::string pane_file_state(const GameFiles& files, size_t game, const FileCheck& check, bool checking);
// The pane of the game, width and height in screen pixels.
void library_pane(const PaneParts& parts, size_t game, float width, float height);

}  // namespace launcher
