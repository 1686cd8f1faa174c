// The player's own online settings: the YOU card (name, invitations, country, blocked players, the
// lists' refresh) and the country row the waiting room's card shows too. The drawing functions are
// members of launcher::App (launcher/app/app.h); the country order they share is here.
#pragma once

#include <string>
#include <vector>

namespace launcher {

// Brings `order` (country table indices) up to date for the current language: sorted by translated
// name, byte by byte, and rebuilt only when `language` (the one it was sorted for) differs.
void keep_country_order(std::vector<int>& order, std::string& language);
// The country choices in order: "Not shown", then the countries' translated names.
std::vector<std::string> country_choices(const std::vector<int>& order);
// The choice a stored country code selects: 0 for none or an unknown code.
int country_choice(const std::vector<int>& order, const std::string& stored);
// The title of the blocked row for a stored list of comma-separated identifiers.
std::string blocked_title(const std::string& blocked);

}  // namespace launcher
