// The library's links row for the top bar: its community and source-code addresses as text links
// with a dot between them. The addresses come from the library record alone.
#pragma once

#include <imgui.h>

#include <string>

namespace launcher {

// The label shown for a link: its own, or the default when it has none.
const char* link_label(const std::string& label, const char* fallback);
// Adds one link's width (screen pixels) to width when the address is given.
float link_width(float width, const std::string& address, const std::string& label, const char* fallback);
// Draws one link at x from origin when the address is given, after a dot when x > 0; moves x on.
// True when it was pressed.
bool link_item(ImVec2 origin, float& x, const char* id, const std::string& address, const char* label);

}  // namespace launcher
