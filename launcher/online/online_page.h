// The Online tab of the one-game layout: its title and help, the community card and the game's
// online card; the online settings read once (name, join text, this computer's addresses), the
// lists' refresh period and the label and empty row the self-updating lists share.
#pragma once

#include <string>

#include "shared/service/local_addresses.h"

namespace launcher {

class OnlineRoom;
struct Card;

// One address line of the host note: the address, then its label in parentheses when it has one.
std::string address_line(const LocalAddress& address);

// The whole tab, width in design pixels.
void single_online_page(OnlineRoom& online, float width);
// A card with the community's invite; nothing for an empty address. Only an interactive run opens it.
void community_card(float width, const std::string& address, const char* title, const char* note, const char* button,
                    bool interactive);
// A list's heading with its refresh period (or Refresh link) and a spinner while busy.
void live_label(OnlineRoom& online, const char* label, bool busy, float width);
// The one row of an empty list, with a spinner while busy.
void empty_row(const Card& card, const char* text, bool busy);

}  // namespace launcher
