// The library layout's Games page in its list style: the order, the hardware and installed-only
// filters, one row a game with its state and its Play, Clear and Choose… buttons, and the settings
// cards the layout keeps there; the helpers here serve the game pages.
#pragma once

#include <cstddef>
#include <functional>
#include <memory>
#include <string>

#include "launcher/app/library_order.h"
#include "launcher/library/log_report.h"
#include "launcher/pages/play_cards.h"
#include "launcher/pages/settings_cards.h"

namespace launcher {

// What the page draws from. The update card and the community card are the update and online
// parts'; the find card and the tools card are still the App's. The settings cards' state is made
// in startup and log_message when first drawn.
struct LibraryPageParts {
  const PlayParts& play;
  LibraryOrder& listing;
  const SettingsParts& host;
  std::shared_ptr<StartupState>& startup;
  std::shared_ptr<LogMessage>& log_message;
  std::function<void(float width)> update_card;
  std::function<void(float width)> find_card;
  std::function<void(float width, const Library& library)> community_card;
  std::function<void(float width)> tools_card;
};

// The page, width in design pixels; and one game's Play, Clear and Choose… buttons.
void library_page(const LibraryPageParts& parts, float width);
void game_row_buttons(const LibraryPageParts& parts, size_t game);
// The note of the "Only the games you have" row.
std::string installed_only_note(const LibraryOrder& listing);
// The series name in capitals, as the rows of a series are headed.
std::string series_heading(const std::string& series);

}  // namespace launcher
