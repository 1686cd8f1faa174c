// The library layout's tools page: saved scenes and kept matches of every game with their game
// chooser, the tools run over every game (or opened beside the launcher), the covers and the
// player's files; and the run of a tool, one or several games at a time.
#pragma once

#include <cstddef>
#include <string>
#include <vector>

namespace launcher {

class App;
struct Tool;

// The tools card's note for a run tool: its progress while it runs, else the last result.
std::string tool_note(const App& app, const Tool& tool);
// The game chooser's entries: "All games" and each game with saved things, in the launcher's order.
void saved_game_entries(const App& app, std::vector<std::string>& names, std::vector<std::string>& ids);

}  // namespace launcher
