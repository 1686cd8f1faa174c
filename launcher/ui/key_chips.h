// The chip that shows one binding and lights up while it waits for input, the keyboard key drawn
// as a small cap, and texts shortened with "…" to fit a width.
#pragma once

#include <string>

#include <imgui.h>
#include <imgui_internal.h>

#include "launcher/ui/fonts.h"

namespace ui {

// label names the chip; text is the English text shown. A listening chip ignores presses. rect,
// when given, receives the chip's screen rectangle. True when pressed.
bool key_chip(const char* label, const char* text, bool listening, float width, ImRect* rect = nullptr);
// text (not translated) as a key cap at the cursor.
void keycap(const char* text);

// The translated text, shortened at its end (or its start) with "…" until it is at most width
// screen pixels wide in font at size; never splits a character. "…" alone when nothing fits.
std::string fit_end(const char* text, Font font, float size, float width);
std::string fit_start(const char* text, Font font, float size, float width);

}  // namespace ui
