// The two selectable rows: list_item for dropdown lists and page lists, nav_item for the library
// sidebar with its indent, its open/closed chevron and its label shortened to fit.
#pragma once

namespace ui {

// label is the English text, translated inside, and names the row. True when pressed.
bool list_item(const char* label, bool selected, float width);
// navigable false keeps the row from keyboard and gamepad; indent in design pixels; open < 0 draws
// no chevron, 0 a closed one, 1 an open one. True when pressed.
bool nav_item(const char* label, bool selected, float width, bool navigable, float indent, int open);

}  // namespace ui
