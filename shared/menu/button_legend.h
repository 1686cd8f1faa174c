// Button legends: a short text that names groups of the console pad's buttons, such as
// "bc Punch + kick | ab Guard + punch". The touch controls label their combination buttons with one,
// and the game's combination inputs are read from one.
#pragma once

#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

namespace port {

struct LegendPair {
  std::string letters;  // the buttons' letters as written, "bc"
  std::string label;    // "Punch + kick"
  uint16_t bits = 0;    // the console pad bits of those buttons together
};

// Legends longer than this are cut: the touch controls have no room for more.
inline constexpr size_t kMaxLegendPairs = 14;

// Pieces are separated by "|" and trimmed of spaces; the first word is the letters, the rest the
// label (a piece of one word is both). A piece with a letter that names no button is dropped.
std::vector<LegendPair> ParseButtonLegend(std::string_view text);

}  // namespace port
