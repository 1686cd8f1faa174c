// The notice strip: a full-width band that slides down into view at the top of the content with a
// bold title, an optional line of text and the caller's buttons, at its right or under the text.
#pragma once

#include <functional>

#include <imgui.h>

namespace launcher {

// Draws the strip named id (it keys its slide and scopes the buttons' names) at the cursor, width
// screen pixels wide; draw_buttons draws buttons_size screen pixels at the position it is given.
// Returns the height shown this frame, which the caller lays out by: the cursor is left where it was.
float notice_strip(const char* id, float width, const char* title, const char* text, bool side_by_side,
                   ImVec2 buttons_size, const std::function<void(ImVec2)>& draw_buttons);
// A hidden strip slides in again from nothing the next time it is drawn.
void reset_notice_strip(const char* id);

}  // namespace launcher
