// The launcher's one choice control: a closed field showing the current choice that opens a list
// of all choices below it (or above, where there is more room). Lists of 13 choices or more get a
// search field that finds choices by words, initials and Roman numerals.
#pragma once

#include <string>
#include <vector>

namespace ui {

// Lists this long or longer get a search field.
inline constexpr size_t kDropdownSearchFrom = 13;

// label names the control (normally "##..."; never drawn); options are the English choices in
// order; index is read and written; width in design pixels. True on the frame a choice is picked
// (also the same one again), index then holding it. One dropdown is open at a time.
bool dropdown(const char* label, const std::vector<std::string>& options, int* index, float width);

// The positions of the choices that search finds, in order: every space-separated term must occur
// in a choice's translated or English text, squeezed, or in their initials (where "ii", "iii" and
// "iv" count as 2, 3 and 4 and a word that starts with a digit counts whole).
std::vector<size_t> dropdown_matches(const std::vector<std::string>& options, const char* search);

}  // namespace ui
