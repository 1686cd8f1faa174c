// The cards that say where the launcher keeps things: a data folder's card with its Show button,
// a game's files card, and the "SEND A LOG" card with the report's head.
#pragma once

#include <cstddef>
#include <filesystem>
#include <string>

#include "launcher/library/log_report.h"

namespace launcher {


// A folder card under heading: where folder lies (portable or in the user's folder), its Show
// button and the help text for a game's folder or the launcher's. width in screen pixels.
void folder_card(const SettingsParts& parts, const char* heading, const std::filesystem::path& folder, bool portable, bool game_folder,
                 float width);
// "THIS GAME'S FILES" for the slot's folder, then its log card.
void game_files_card(const SettingsParts& parts, size_t slot, LogMessage& message, float width);
// The "SEND A LOG" card of the slot: Copy, Save, and message when it is the slot's, else the hint.
void log_card(const SettingsParts& parts, size_t slot, LogMessage& message, float width);
// The report's head for the slot: version, system, language.
std::string log_about(const SettingsParts& parts, size_t slot);

}  // namespace launcher
