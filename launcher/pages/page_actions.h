// What a page asks of the application object that no one part does alone: starting a game, which
// also weighs the updater and the online runs, showing a page by name, and moving a game or a
// series in the library's order, or changing that order otherwise, while the page stays on what it
// showed.
#pragma once

#include <cstddef>
#include <functional>
#include <string>
#include <vector>

namespace launcher {

struct PageActions {
  // True when the game's process started.
  std::function<bool(size_t slot, const std::vector<std::string>& extra, bool full_screen_forced)> play;
  std::function<void(const std::string& name)> set_page;
  std::function<void(size_t unit, int position)> move_unit;
  std::function<void(size_t game, int position)> move_game;
  // Runs the action, which changes the order, keeping the page on the game or series it showed.
  std::function<void(const std::function<void()>& action)> keep_page;
};

}  // namespace launcher
