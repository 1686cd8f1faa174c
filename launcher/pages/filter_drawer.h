// The library grid's filter drawer: the search box and the rows of chips that set the grid's
// filters, its sort, the tiles' pictures and the card size. Each chip's change is kept in the listing
// part (the filters of this run) or written to launcher.ini and saved at once.
#pragma once

#include <imgui.h>

#include <functional>
#include <string>

#include "launcher/app/library_order.h"

namespace launcher {

// Where the next chip goes: chips flow left to right and wrap at the drawer's width.
struct ChipRow {
  ImVec2 origin;     // the drawer's top-left corner, screen pixels
  float width = 0;   // screen pixels
  float x = 0, y = 0;  // screen pixels from the origin
  bool first = true;   // nothing on this row yet
  float bottom = 0;    // the lowest edge drawn, from the origin
};

// One chip; direction -1 has no chevron, 0 points up, 1 down. True when pressed.
bool filter_chip(ChipRow& row, const char* id, const char* label, bool selected, int direction);
// Starts a labelled row ("HARDWARE", "SORT", ...) below what is there.
void chip_row_label(ChipRow& row, const char* label);
// Stores the hardware filter and rebuilds the library order around it.
void set_hardware_filter(LibraryOrder& listing, const std::string& name);
// The drawer at (0, y) from origin, width screen pixels wide; y ends 48 below its last row.
// look_again has every tile look for its picture again, after the pictures' choice changed.
void filter_drawer(LibraryOrder& listing, const std::function<void()>& look_again, ImVec2 origin, float width,
                   float& y);

}  // namespace launcher
