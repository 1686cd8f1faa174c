// The board card: the features of the section a game's description names as its board's (the
// arcade hardware it runs on), in the feature rows, each change saved into that game's settings.
// It takes no room for a game without a board or without features read.
#pragma once

#include <cstddef>
#include <vector>

namespace launcher {

class App;

// The indices of the slot's features the board card lists: those of the board section, not fixed,
// that the description's filter lets through for the slot's chosen file.
std::vector<size_t> board_features(const App& app, size_t slot);

}  // namespace launcher
