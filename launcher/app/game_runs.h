// Starting and watching the games: the start-up game waiting to start, whether the window is
// ready for it, the Multi game run in progress and the tool run over a library's games.
#pragma once

#include <cstddef>
#include <cstdint>
#include <memory>
#include <string>
#include <utility>
#include <vector>

#include "launcher/app/game_process.h"
#include "launcher/library/library.h"

namespace launcher {

struct GameRuns {
  // The window is ready for games to start, and whether a gamepad was connected when it became so.
  bool interactive = false;
  bool pad_when_interactive = false;
  // The start-up game: pending until started or given up, timed from its first try.
  bool pending_start = false;
  double pending_since = -1;
  std::string power_message;  // what a failed power action said

  // The Multi game run: its mode (-1 none), games in playing order, the one now playing, the games
  // started, and what the page says once a run is over.
  int multi_mode = -1;
  std::vector<size_t> multi_queue;
  size_t multi_position = 0;
  int multi_started = 0;
  std::string multi_message;

  // The tool run.
  const Tool* tool = nullptr;
  std::vector<size_t> tool_queue;  // reversed: the next game is the last
  std::vector<std::pair<size_t, std::unique_ptr<GameProcess>>> tool_running;
  int32_t tool_total = 0, tool_ok = 0, tool_failed = 0, tool_skipped = 0;
  std::string tool_result;
  const Tool* last_tool = nullptr;
};

}  // namespace launcher
