// A series' page in the library layout: its games with their mods and versions, each with Play and
// a way to its own page, and the series' place in the list.
#pragma once

#include <cstddef>

#include "launcher/app/game_files.h"
#include "launcher/app/library_order.h"
#include "launcher/pages/page_actions.h"

namespace launcher {

// What the series page draws from.
struct SeriesParts {
  const LibraryOrder& listing;
  const GameFiles& files;
  const PageActions& actions;
};

// The unit a series page shows for a game's series name, and its position among the units; the
// last unit when none earlier has the name.
size_t series_unit(const LibraryOrder& listing, size_t game);
// The page of the game's series, width in design pixels; and one game's Play and Its page buttons.
void series_page(const SeriesParts& parts, size_t game, float width);
void series_row_buttons(const SeriesParts& parts, size_t game);

}  // namespace launcher
