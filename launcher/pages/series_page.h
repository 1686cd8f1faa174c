// A series' page in the library layout: its games with their mods and versions, each with Play and
// a way to its own page, and the series' place in the list. App::series_page draws it.
#pragma once

#include <cstddef>

#include "launcher/app/app.h"

namespace launcher {

// The unit a series page shows for a game's series name, and its position among the units; the
// last unit when none earlier has the name.
size_t series_unit(const App& app, size_t game);

}  // namespace launcher
