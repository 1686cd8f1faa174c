// The player's own online settings: the YOU card (name, invitations, country, blocked players, the
// lists' refresh) and the country row the waiting room's card shows too, drawn from the online part,
// with the country order they share.
#pragma once

#include <string>
#include <vector>

namespace launcher {

class OnlineRoom;
struct Card;

// Brings `order` (country table indices) up to date for the current language: sorted by translated
// name, byte by byte, and rebuilt only when `language` (the one it was sorted for) differs.
void keep_country_order(std::vector<int>& order, std::string& language);
// The country choices in order: "Not shown", then the countries' translated names.
std::vector<std::string> country_choices(const std::vector<int>& order);
// The choice a stored country code selects: 0 for none or an unknown code.
int country_choice(const std::vector<int>& order, const std::string& stored);
// The title of the blocked row for a stored list of comma-separated identifiers.
std::string blocked_title(const std::string& blocked);

void you_card(OnlineRoom& online, float width);
// The invitable switch, the country row and the blocked players' row, on the YOU card and the
// waiting room's card alike; `page_name` is the page whose opening puts the player in the room.
void room_rows(OnlineRoom& online, const Card& card, bool first, const char* page_name);
void country_row(OnlineRoom& online, const Card& card);
void country_control(OnlineRoom& online);

}  // namespace launcher
