// The game page: the first tab of the one-game layout, one scrolling column from the title and the
// Play button down to the settings cards. It keeps nothing of its own.
#pragma once

#include <functional>
#include <memory>

#include "launcher/library/log_report.h"
#include "launcher/pages/feature_rows.h"
#include "launcher/pages/play_cards.h"
#include "launcher/pages/settings_cards.h"

namespace launcher {

// What the page's settings cards keep from one frame to the next.
struct GamePageCards {
  StartupState startup;
  LogMessage log;
};

// What the page draws from: the community card and the update card are the online and update
// parts'; the cards' state is made in cards when first drawn.
struct GamePageParts {
  const PlayParts& play;
  const FeatureParts& features;
  const SettingsParts& host;
  std::shared_ptr<GamePageCards>& cards;
  std::function<void(float width, const Description& description)> community_card;
  std::function<void(float width)> update_card;
};

// The page in the column's width in screen pixels.
void game_page(const GamePageParts& parts, float width);

}  // namespace launcher
