// The basic widgets every page is drawn from: text, runs of text with links, buttons, the switch,
// the check box and their marks, and the focus rules all interactive widgets share.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include <imgui.h>
#include <imgui_internal.h>

#include "launcher/ui/fonts.h"

namespace ui {

// Button kinds; any other value draws no fill.
enum class Kind { primary = 0, secondary = 1, quiet = 2, dark_fill = 3, on_notice = 4, danger = 5 };

// One run of a ui::pieces text.
struct Piece {
  std::string text;
  Font font = Font::regular;
  bool link = false;  // the run is clickable
};

// Translated text as one item, in the font at size (design units); wraps at wrap design pixels
// past the cursor when wrap > 0.
void text(const char* text, Font font, float size, uint32_t color, float wrap = 0.0f);
// The screen size ui::text would take for the same arguments.
ImVec2 text_size(const char* text, Font font, float size, float wrap = 0.0f);
// Runs of text on lines of at most width screen pixels (0: one line), each followed by separator
// but the last; semibold runs in bold_color. The index of the link run clicked, else -1.
int pieces(const std::vector<Piece>& pieces, const char* separator, float size, uint32_t color, uint32_t bold_color,
           float width);
// Underlined text in the accent colour; the cursor stays on the same line after it. True when clicked.
bool link(const char* id, const char* text, float size);

// A button of at least width by height design pixels; the label's "##" part names it only. True
// when pressed; a disabled button draws faded, never presses and cannot be reached by navigation.
bool button(const char* label, Kind kind, float width, bool enabled, float height);
// A switch; true on the frame it is clicked (the caller flips on).
bool toggle(const char* id, bool on);
// A box with a translated label, both in color; true when clicked.
bool check_box(const char* id, const char* label, bool checked, uint32_t color);
float check_box_width(const char* label);

// Marks on the current window's draw list, sizes in screen pixels.
void check_mark(ImVec2 centre, float size, uint32_t color);
void chevron(ImVec2 centre, float size, uint32_t color, bool down);

// An empty item design pixels high.
void gap(float design);

// The keyboard and gamepad focus. The cursor is the focus frame that keyboard and gamepad
// navigation show; a mouse user does not see it.
bool focus_shown();
void show_focus();
// Focus on the item drawn last, with the cursor visible.
void focus_item();
// The next enabled item drawn through item_behavior (or a text input) takes the focus.
void focus_next_item();
// Clears a pending focus_next_item request; true when there was one.
bool take_focus_request();
// The cursor is visible and the last navigation came from a gamepad: pages show button hints then.
bool gamepad_in_use();

// Registers rect as an item and handles it like a button. A disabled item (or one not navigable)
// is out of keyboard and gamepad navigation; a disabled one reports false for all three.
bool item_behavior(const ImRect& rect, ImGuiID id, bool enabled, bool* hovered, bool* held, bool navigable = true);
// The focus frame around (or, inside, within) rect while id has the visible navigation focus.
void focus_ring(const ImRect& rect, ImGuiID id, bool inside, bool white, float rounding);

}  // namespace ui
