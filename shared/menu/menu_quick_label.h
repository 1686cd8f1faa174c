// The text of a button on the tabbed menu's quick-action strip, from the button's kind, the menu's
// current values and how tight the strip is laid out.
#pragma once

#include <cstdint>
#include <string>

#include "shared/menu/menu.h"

namespace recomp {

// kind is a row kind of recomp::Menu (the bar's kinds); index is the bar item's index (kind 4: an
// entry of the menu's items). level 0 is the strip's roomiest layout; from level 1 the labels are
// short. upperCase is the low-resolution look: labels in capitals, the slot always short.
std::string QuickActionLabel(const Menu& menu, uint32_t kind, uint64_t index, int level, bool upperCase);

// Capitals of ASCII letters and of the two-byte Latin-1 small letters; every other byte stays.
std::string UpperCaseLabel(std::string text);

}  // namespace recomp
