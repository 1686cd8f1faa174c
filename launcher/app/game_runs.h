// Starting and watching the games: the start-up game waiting to start, whether the window is
// ready for it, the Multi game run in progress and the tool run over a library's games.
#pragma once

#include <cstddef>
#include <cstdint>
#include <functional>
#include <memory>
#include <string>
#include <utility>
#include <vector>

#include "launcher/app/game_process.h"
#include "launcher/app/game_settings.h"
#include "launcher/library/library.h"

namespace launcher {

class LibraryOrder;

class GameRuns {
 public:
  // Starts a game; true when its process started.
  using StartGame = std::function<bool(size_t slot, const std::vector<std::string>& extra, bool full_screen_forced)>;

  // The listing part is read for the games a Multi mode offers.
  GameRuns(GameSettings& settings, const LibraryOrder& listing) : settings_(settings), listing_(listing) {}
  GameRuns(const GameRuns&) = delete;
  GameRuns& operator=(const GameRuns&) = delete;

  // The Multi run starts its games the way Play does (the App's play, which also weighs the
  // updater and the online runs).
  void start_games_with(StartGame start) { start_ = std::move(start); }
  GameSettings& settings() { return settings_; }
  const GameSettings& settings() const { return settings_; }

  // Multi game runs (launcher/library/multi.cpp).
  int multi_value(size_t mode, size_t setting) const;
  std::vector<size_t> multi_games(size_t mode) const;
  bool multi_chosen(size_t mode, size_t game) const;
  void set_multi_chosen(size_t mode, size_t game, bool on);
  bool multi_shuffled(size_t mode) const;
  // Whether an exit code is one with which some mode's game asks for the next game.
  bool multi_next_code(int32_t code) const;
  void start_multi(size_t mode);
  bool multi_play_next();
  // After the run's game stopped: the next game, or the run's end when it did not stop as asked.
  void multi_after(bool as_expected);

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

 private:
  GameSettings& settings_;
  const LibraryOrder& listing_;
  StartGame start_;
};

}  // namespace launcher
