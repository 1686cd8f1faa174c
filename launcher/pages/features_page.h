// The features page: which preset the game starts from (Pure, Enhanced or the player's own) and
// its features, one row each in a card per section, found with a search field. In the library
// layout it shows the features the games share, and a change is written into every game that has
// it. Every change is saved into the games' settings files at once; the page keeps nothing.
#pragma once

#include <cstddef>
#include <string>
#include <vector>

namespace launcher {

class App;

// The values of the key "preset" the drop-down's entries stand for, in their order.
inline constexpr const char* kPresetNames[] = {"pure", "enhanced", "custom"};
// The drop-down's entry for a stored preset: 1 only for exactly "enhanced", 2 for exactly
// "custom", else 0.
int preset_entry(const std::string& preset);

// The games' titles: "A", "A and B", "A, B and C" (" and " translated).
std::string join_titles(const App& app, const std::vector<size_t>& games);

}  // namespace launcher
