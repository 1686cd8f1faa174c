// A game's own page in the library layout: its title and Play, its place in the list with Move up
// and Move down, its files and log, and what only this game has.
#pragma once

#include <cstddef>
#include <memory>
#include <vector>

#include "launcher/app/library_order.h"
#include "launcher/library/log_report.h"
#include "launcher/pages/feature_rows.h"
#include "launcher/pages/play_cards.h"

namespace launcher {

// What a game's page draws from; its log card's state is made in log_message when first drawn.
struct TitleParts {
  const PlayParts& play;
  const FeatureParts& features;
  const SettingsParts& host;
  std::shared_ptr<LogMessage>& log_message;
};

// The list a game's place is counted in: its series' games when it is in one, else the first game
// of every unit; in_series tells which. Empty when the game is in neither.
std::vector<size_t> place_list(const LibraryOrder& listing, size_t game, bool* in_series);
// The page, width in design pixels.
void title_page(const TitleParts& parts, size_t game, float width);

}  // namespace launcher
