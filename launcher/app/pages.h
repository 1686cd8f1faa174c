// Which pages the launcher shows and how the player moves between them: the page list of the
// one-game layout, choosing a page by name, the library's open groups and favourites, and the
// shoulder buttons, arrow keys and back keys turned into page changes and focus moves. The members
// are App's (launcher/app/app.h); this header holds what they share with their tests.
#pragma once

#include <string>

#include "launcher/app/app.h"
// The shoulder buttons change pages as the in-game menu's setting says.
#include "launcher/pages/menu_buttons.h"
