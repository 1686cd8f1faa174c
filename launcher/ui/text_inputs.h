// The two single-line text inputs in the launcher's look: the search box (magnifier, Escape
// empties it, a clear button while it holds text) and the plain text field.
#pragma once

#include <cstddef>

namespace ui {

// label names the input; buffer is the caller's NUL-terminated text in size bytes; hint is the
// English placeholder; width in design pixels. Each takes width by 36 and leaves the cursor below.
// True when the text changed this frame (typed, emptied by Escape or by the clear button).
bool search_box(const char* label, char* buffer, size_t size, const char* hint, float width);
// True when the text changed this frame.
bool text_field(const char* label, char* buffer, size_t size, const char* hint, float width);

}  // namespace ui
