// The Online tab of the one-game layout: its title and help, the community card and the game's
// online card; the online settings read once (name, join text, this computer's addresses), the
// lists' refresh period and the label and empty row the self-updating lists share. The drawing
// functions are members of launcher::App (launcher/app/app.h).
#pragma once

#include <string>

#include "shared/service/local_addresses.h"

namespace launcher {

// One address line of the host note: the address, then its label in parentheses when it has one.
std::string address_line(const LocalAddress& address);

}  // namespace launcher
