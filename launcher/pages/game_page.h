// The game page: the first tab of the one-game layout, one scrolling column from the title and the
// Play button down to the settings cards. Drawn by App::game_page; it keeps nothing of its own.
#pragma once

#include "launcher/library/log_report.h"
#include "launcher/pages/settings_cards.h"

namespace launcher {

// What the page's settings cards keep from one frame to the next.
struct GamePageCards {
  StartupState startup;
  LogMessage log;
};

}  // namespace launcher
