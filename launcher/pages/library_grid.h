// The library grid (App::library_grid): the Update and Filter & Sort drawers over the tiles of the
// shown games beside or above the pane of the selected one, and the find card
// (App::find_card) that stands in for them while no game is set up.
#pragma once

#include <cstdint>
#include <string>

namespace launcher {

// A drawer's button at x from the row's origin; flips open when pressed. Returns its width.
float drawer_button(float x, const char* id, const char* label, bool& open, bool badge);

// The colour of a tile without a picture: a hue from the game's id, darker when not set up.
uint32_t tile_colour(const std::string& id, bool ready);

}  // namespace launcher
