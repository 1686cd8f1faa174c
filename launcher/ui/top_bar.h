// The one-game layout's pieces, top to bottom: the top bar (the game's identity, the page tabs and
// the window's own buttons), the update banner, the message banner and the current page in its
// scrolling window. The members are App's (launcher/app/app.h); this header holds their labels.
#pragma once

#include "launcher/app/app.h"

namespace launcher {

// The launcher's own version as the top bar shows it.
inline constexpr const char* kShownVersion = "0.4.0";

// The English label of a page's tab.
const char* tab_label(const Description& description, Page page);
// A page of the one-game layout whose own drawing is still to come.
void placeholder_page(const char* title, float width);

}  // namespace launcher
