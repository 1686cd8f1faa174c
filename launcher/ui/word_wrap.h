// Breaks a text into lines at its spaces only, so a number, an address or a path stays whole on one
// line; a single word wider than the line is the one thing cut, between characters.
#pragma once

#include <functional>
#include <string>

namespace ui {

// The width in screen pixels of bytes [begin, end) of a text, as it would be drawn.
using MeasureText = std::function<float(const char* begin, const char* end)>;

// The text with '\n' where its lines break to fit width; its own '\n's are kept, and the spaces
// at a break are dropped.
std::string wrap_at_spaces(const std::string& text, float width, const MeasureText& measure);

// The same, measured in Dear ImGui's current font.
std::string wrap_at_spaces(const std::string& text, float width);

}  // namespace ui
