// STAND-IN until the game's start and end land (launcher/app/play.*, after_game.*): the merge
// replaces this file. It keeps the frame's calls under their final names.
#include <cstdlib>

#include "launcher/app/app.h"

namespace launcher {

void App::set_interactive() {
  interactive = true;
  if (ini.get("update", "check") != "0") {
    if (updater && updater->status().state == Updater::State::idle) updater->check();
    if (!feed_started) load_feed();
  }
}

void App::start_game_step() {}
void App::after_game(size_t) {}
void App::bindings_after_game(size_t) {}

}  // namespace launcher
