// Playing a game without the launcher's window (--play): the same start as the launcher's, a wait
// for the game, and when it ended badly a report of what happened with a way to the log. The texts
// of that report serve the game page too.
#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <vector>

#include "launcher/app/command_line.h"

namespace launcher {

// Starts the game of that identifier (the first game when none has it) with the options passed on,
// waits for it and reports its end; the launcher's exit status.
int play_directly(const std::string& game, const std::vector<std::string>& options);

// The command line asked for --play: the folders are prepared and the game played; the exit
// status. Nothing happens without --play.
std::optional<int> play_from_options(const Options& options);

// "Kestrune stopped with code -9" with the reason in brackets when there is one; translated.
std::string exit_summary(const std::string& title, int32_t code, const std::string& reason);
// What the end means for the player; empty for an ordinary exit code.
std::string exit_explanation(int32_t code, const std::string& reason);

// The issue tracker's form for a new issue titled with the summary.
std::string issue_address(const std::string& summary);
std::string issue_address_at(const std::string& tracker, const std::string& summary);

}  // namespace launcher
