// The game file card: which disc image is chosen for a game, what its check found, and the
// buttons that choose another, forget it, or pick which of several versions found is played.
#pragma once

#include <string>

#include "launcher/app/app.h"

namespace launcher {

// The settings key of the slot's chosen version: its description's file key and "_version".
std::string file_version_key(const App::Slot& slot);

}  // namespace launcher
