// The game page's notice: a card a game's description may show about the chosen game, with a
// button that opens one of the layout's tabs when the notice names one.
#pragma once

#include <string>

#include "launcher/library/description.h"

namespace launcher {

class App;

// The tab position of the one-game layout that shows the own page named page (the last such
// position when several do), or -1.
int notice_target(const App& app, const std::string& page);
// The card's button when shown: a press makes target the current tab.
void notice_button(bool shown, const Notice& notice, App& app, int target);

}  // namespace launcher
