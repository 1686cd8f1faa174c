// The basic widgets every page is drawn from: text and buttons in the launcher's own look.
#pragma once

#include <cstdint>

#include "launcher/ui/fonts.h"

namespace ui {

enum class Kind { primary = 0, secondary = 1, quiet = 2, dark_fill = 3, on_notice = 4, danger = 5 };

// Translated text as one item, in the font at size (design units); wraps at wrap design pixels
// past the cursor when wrap > 0.
void text(const char* text, Font font, float size, uint32_t color, float wrap = 0.0f);
// A button of at least width by height design pixels; the label's "##" part names it only. True
// when pressed; a disabled button draws faded and never presses.
bool button(const char* label, Kind kind, float width, bool enabled, float height);

}  // namespace ui
