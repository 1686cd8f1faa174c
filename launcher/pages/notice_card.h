// The game page's notice: a card a game's description may show about the chosen game, with a
// button that opens one of the layout's tabs when the notice names one.
#pragma once

#include <string>

#include "launcher/library/description.h"

namespace launcher {

class LibraryOrder;
struct PageState;

// The tab position of the one-game layout that shows the own page named page (the last such
// position when several do), or -1.
int notice_target(const LibraryOrder& listing, const std::string& page);
// The card's button when shown: a press makes target the current tab.
void notice_button(bool shown, const Notice& notice, PageState& ui, int target);
// The card of the first game's notice, when its description gives one with a title.
void notice_card(const LibraryOrder& listing, PageState& ui, float width);

}  // namespace launcher
