// The features page: which preset the game starts from (Pure, Enhanced or the player's own) and
// its features, one row each in a card per section, found with a search field. In the library
// layout it shows the features the games share, and a change is written into every game that has
// it. Every change is saved into the games' settings files at once; the page keeps nothing.
#pragma once

#include <cstddef>
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "launcher/pages/feature_rows.h"
#include "launcher/pages/settings_cards.h"

namespace launcher {

// The page in the column's width in screen pixels. The menu look's library layout shows the
// update card (drawn by update_card), the language card and the start-up card, whose state is
// made in startup when first drawn.
void features_page(const FeatureParts& parts, const SettingsParts& host, std::shared_ptr<StartupState>& startup,
                   const std::function<void(float)>& update_card, float width);

// The values of the key "preset" the drop-down's entries stand for, in their order.
inline constexpr const char* kPresetNames[] = {"pure", "enhanced", "custom"};
// The drop-down's entry for a stored preset: 1 only for exactly "enhanced", 2 for exactly
// "custom", else 0.
int preset_entry(const std::string& preset);

// The games' titles: "A", "A and B", "A, B and C" (" and " translated).
std::string join_titles(const GameSettings& settings, const std::vector<size_t>& games);

}  // namespace launcher
