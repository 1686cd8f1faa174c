// The library grid: the Update and Filter & Sort drawers over the tiles of the shown games beside
// or above the pane of the selected one, and the find card that stands in for them while no game is
// set up.
#pragma once

#include <cstddef>
#include <cstdint>
#include <functional>
#include <string>
#include <vector>

namespace launcher {

class GameFiles;
class GameSettings;
class LibraryOrder;
class LibraryPictures;
class UpdateFeed;
struct Library;
struct PageState;

// What the grid draws from, and what it asks of the App: the update card in its drawer, the pane
// (which takes the App's actions itself) and starting a game.
struct LibraryGridParts {
  GameSettings& settings;
  GameFiles& files;
  LibraryOrder& listing;
  PageState& ui;
  LibraryPictures& pictures;
  UpdateFeed& feed;
  const Library* library;
  std::function<void(float width)> update_card;
  std::function<void(size_t game, float width, float height)> pane;
  std::function<bool(size_t slot, const std::vector<std::string>& extra, bool full_screen_forced)> play;
};

// Each takes the page column's width in screen pixels.
void library_grid(const LibraryGridParts& parts, float width);
void find_card(const LibraryGridParts& parts, float width);

// A drawer's button at x from the row's origin; flips open when pressed. Returns its width.
float drawer_button(float x, const char* id, const char* label, bool& open, bool badge);

// The colour of a tile without a picture: a hue from the game's id, darker when not set up.
uint32_t tile_colour(const std::string& id, bool ready);

}  // namespace launcher
