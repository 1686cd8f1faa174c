// The library layout's tools page: saved scenes and kept matches of every game with their game
// chooser, the tools run over every game (or opened beside the launcher), the covers and the
// player's files; and the run of a tool, one or several games at a time.
#pragma once

#include <cstddef>
#include <memory>
#include <string>
#include <vector>

#include "launcher/library/log_report.h"
#include "launcher/pages/saved_cards.h"

namespace launcher {

class GameFiles;
class GameRuns;
class GameSettings;
class Keepsakes;
class LibraryOrder;
class LibraryPictures;
struct Tool;

// What the page draws from: the saved cards' parts, the tool runs, the covers, the launcher's order
// for the chooser and the tools, and the files card's places with its message, made at first drawing.
struct ToolsPageParts {
  SavedCardParts saved;
  GameRuns& runs;
  LibraryPictures& pictures;
  const LibraryOrder& listing;
  SettingsParts host;
  std::shared_ptr<LogMessage>& log_message;
};

// Each takes the page column's width in screen pixels.
void tools_page(const ToolsPageParts& parts, float width);
void tools_card(const ToolsPageParts& parts, float width);
// The game chooser over the saved cards; drawn only when some game has saved things.
void saved_game_chooser(Keepsakes& kept, const LibraryOrder& listing, const GameSettings& settings);

// A run of a tool over every game set up, a few at a time: its start, and the frame's step that
// counts the ended runs and starts the next ones.
void tool_start(GameRuns& runs, const LibraryOrder& listing, const GameFiles& files, const Tool& tool);
void tool_step(GameRuns& runs);

// The tools card's note for a run tool: its progress while it runs, else the last result.
std::string tool_note(const GameRuns& runs, const Tool& tool);
// The game chooser's entries: "All games" and each game with saved things, in the launcher's order.
void saved_game_entries(const Keepsakes& kept, const LibraryOrder& listing, const GameSettings& settings,
                        std::vector<std::string>& names, std::vector<std::string>& ids);

}  // namespace launcher
