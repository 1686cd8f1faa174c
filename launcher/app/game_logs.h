// What the launcher keeps of a run that ended badly: a dated copy of the game's log (the five newest
// stay) and the short reason code read from it.
#pragma once

#include <filesystem>
#include <string>
#include <utility>

namespace launcher {

// Copies logs/game.log of the game's folder to a dated "stopped-" log and reads its reason. Both
// strings are empty when nothing was kept.
std::pair<std::string, std::string> keep_stopped_log(const std::filesystem::path& game_folder);

// The reason code of a kept log's text: "gpu:no-driver", a "recomp stop: " word, or empty.
std::string stop_reason(const std::string& log_path);

}  // namespace launcher
