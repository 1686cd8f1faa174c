// Small drawings: the animated progress bar, the busy spinner, the separator line, the cross mark
// and the die icon.
#pragma once

#include <cstdint>

#include <imgui.h>

namespace ui {

// At the cursor, width by height design pixels; id keys the eased fill.
void progress_bar(uint32_t id, float fraction, float width, float height);
// An arc turning about centre (screen pixels); keeps frames coming while it is drawn.
void spinner(ImVec2 centre, float radius, uint32_t color);
// A line one border thick and width design pixels long, at the cursor.
void separator(float width);
void cross_mark(ImVec2 centre, float size, uint32_t color);
// The die icon in the size by size screen square whose top-left corner is pos.
void die(ImVec2 pos, float size);

}  // namespace ui
