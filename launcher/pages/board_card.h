// The board card: the features of the section a game's description names as its board's (the
// arcade hardware it runs on), in the feature rows, each change saved into that game's settings.
// It takes no room for a game without a board or without features read.
#pragma once

#include <cstddef>
#include <vector>

namespace launcher {

class FeatureRows;
class GameFiles;

// The indices of the slot's features the board card lists: those of the board section, not fixed,
// that the description's filter lets through for the slot's chosen file.
std::vector<size_t> board_features(const GameFiles& files, size_t slot);
// The card, for the slot, in the page column's width in screen pixels.
void board_card(GameFiles& files, FeatureRows& feature_rows, size_t slot, float width);

}  // namespace launcher
