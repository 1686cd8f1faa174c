// One drawn pass of the launcher (App::frame): what the workers finished, games that stopped, the
// start of a pending game, the new version's start after an update, navigation, then the window's
// layout. The members are App's; this header holds the relaunch rule its tests drive alone.
#pragma once

#include <functional>

#include "launcher/app/app.h"

namespace launcher {

// Starts that failed this many frames running are not tried again.
inline constexpr int kRelaunchTries = 3;
// What the update banner says once the new version would not start.
inline constexpr const char* kRelaunchFailed = "Couldn't start the new version: start the launcher again.";

// Starts the new version once the launcher is interactive and the updater waits in its
// "relaunching" state; start is tried again on the next frame after a failure, up to
// kRelaunchTries times. True when it started: the launcher then quits.
bool relaunch_step(bool interactive, Updater::State state, bool& done, int& failures,
                   const std::function<bool()>& start);

}  // namespace launcher
