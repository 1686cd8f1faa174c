// The settings cards kept in launcher.ini: the language, the start-up choices (opening with the
// computer, full screen, the game to start, restart and shut down) and the player's files.
#pragma once

#include <string>

#include "launcher/library/log_report.h"

namespace launcher {


// What the start-up card keeps between frames: which power button is armed (0 none, 1 restart,
// 2 shut down) and the last failure of the system's start-up item or power request.
struct StartupState {
  int power_armed = 0;
  std::string system_error;
};

// Each takes the page column's width in screen pixels.
void language_card(const SettingsParts& parts, float width);
void startup_card(const SettingsParts& parts, StartupState& state, float width);
// "YOUR FILES" for the data folder shown, then (one-game layout) the game's log card.
void files_card(const SettingsParts& parts, LogMessage& message, float width);

// The language choices' labels and stored values, in order.
const std::vector<std::string>& language_labels();
const std::vector<std::string>& language_values();

}  // namespace launcher
