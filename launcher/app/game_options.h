// A game's launcher options read back from the launcher's settings file: the game program writes
// display toggles into it while it runs, and the launcher takes them over before it writes its own.
#pragma once

#include <string>
#include <vector>

#include "launcher/library/description.h"
#include "shared/settings/ini.h"

namespace launcher {

// Copies into `ini` every toggle value that the file on disk holds, not empty, and that differs
// from the held one (a launcher-wide toggle in "video", the others in `section`); true when one did.
bool reread_toggles(recomp::Ini& ini, const std::vector<Toggle>& toggles, const std::string& section);

}  // namespace launcher
