// The library grid's decisions that need no drawing of their own: which entries its filters and
// search keep, the tile arithmetic of each card size, the series its SERIES row offers, the
// favourite star's outline, the pane's box headings and switch rows, and the library page's Sort,
// Hardware and "Only the games you have" actions.
#pragma once

#include <imgui.h>

#include <array>
#include <cstddef>
#include <cstdint>
#include <string>
#include <vector>

namespace launcher {

class GameSettings;
class LibraryOrder;
struct Toggle;

// The series filter's "Other" choice: a byte no series name begins with, then "other".
inline const std::string kOtherSeries = std::string("\x01") + "other";

// ASCII letters lower-cased, every other byte as it is.
std::string ascii_lower(const std::string& text);

// Whether the lower-cased search text occurs in the game's title, series, base game's title, id or
// author (lower-cased); an empty search matches every game.
bool matches_search(const LibraryOrder& listing, const std::string& search, size_t game);

// Whether the grid keeps the game under the series, has-mods, favourites and search filters. With
// versions folded, a game kept by one of its mods' match records that mod in the search choices.
bool passes_filters(LibraryOrder& listing, const std::string& search, bool folded, size_t game);

// The series the SERIES row offers: those of at least two set-up games of their own, in order.
std::vector<std::string> offered_series(const LibraryOrder& listing);

// The tiles for a grid `grid_width` screen pixels wide.
struct GridLayout {
  int columns = 1;
  float card_width = 0;  // design pixels: the card size asked for
  float tile_width = 0;  // screen pixels
  float picture_height = 0;
  float tile_height = 0;
};
GridLayout grid_layout(float grid_width, bool covers, const std::string& card_size);

// The favourite star's ten points around centre: the even ones at r, the odd ones at 0.45 r,
// point 0 straight up, going clockwise.
std::array<ImVec2, 10> star_points(ImVec2 centre, float r);
void draw_star(ImDrawList* list, uint32_t colour, bool filled, ImVec2 centre, float r);

// A settings box of the library pane, open from its heading until close_pane_box.
struct PaneBox {
  ImDrawList* list = nullptr;
  ImVec2 start;
  float margin = 0;  // screen pixels
};
// The heading with its icon (the globe for every game, the box for this game only), then the box
// opened below it with the cursor at its first row.
PaneBox pane_box_header(const char* heading, uint32_t colour, bool every_game, float margin);
// Draws the box's tinted background under its rows, width screen pixels wide.
void close_pane_box(PaneBox& box, float width, uint32_t colour);

// One switch row of a pane box; focus is set when its switch shows the focus.
void pane_toggle_row(GameSettings& settings, size_t game, float width, bool& focus, const Toggle& toggle);

}  // namespace launcher
