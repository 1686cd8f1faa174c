// The controller features card of the controllers page: the game's features that its description
// names as concerning its controls (autofire, say), in the feature rows, one card per section. In
// the library layout a WHICH GAMES card first chooses between every game at once and one game
// that keeps its own values. It takes no room while the description names no such feature.
#pragma once

#include <vector>

#include "launcher/pages/feature_rows.h"
#include "shared/settings/feature_list.h"

namespace launcher {

// The card, in the page column's width in screen pixels.
void controller_features_card(const FeatureParts& parts, float width);

// Whether the feature's key is one of keys, exactly.
bool is_controller_feature(const std::vector<const char*>& keys, const recomp::FeatureInfo& feature);

}  // namespace launcher
