// What every start of the game program does to the game's folder first, in the launcher's window
// and without it: the folders the run writes to, and the older logs moved aside.
#pragma once

#include <filesystem>

#include "launcher/library/description.h"

namespace launcher {

// Makes "saves" (when the description keeps saves there) and "logs" in the game's folder and
// rotates the logs in it; failures are left to the game program to meet.
void prepare_game_folder(const Description& description, const std::filesystem::path& folder);

// game.1.log becomes game.2.log and game.log game.1.log; the oldest is dropped.
void rotate_game_logs(const std::filesystem::path& logs);

}  // namespace launcher
