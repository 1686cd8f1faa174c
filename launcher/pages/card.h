// Cards: the rounded panels every page is a column of. A card's content is drawn first and its
// background afterwards under it, on two channels of the window's draw list; setting rows lay out
// a label, an optional note and a control, stacked when the text column would be too narrow.
#pragma once

#include <functional>

#include <imgui.h>

namespace launcher {

// An open card, kept on the caller's stack from open_card to end_card.
struct Card {
  ImDrawList* list = nullptr;
  ImVec2 origin;       // the card's top-left corner, screen pixels
  float width = 0;     // screen pixels: the page's content width
  bool highlighted = false;  // tinted and outlined in the accent colour: cards that call for attention
};

// The small capitals heading over a card: space design pixels above it, 10 below.
void card_heading(const char* text, float space);
// Opens a card at the cursor: its content goes on the draw list's upper channel until end_card.
Card open_card(float width, bool highlighted);
// Closes card with the cursor at its bottom edge: draws its background under the content.
void end_card(const Card& card);

// The highlight's outline, in screen pixels: never thinner than one.
float card_outline_thickness();
// The line between two setting rows, in screen pixels: whole pixels of the scale, at least one.
float divider_thickness();

// A row of a card: label and note (may be null or empty) at the left, the control of control_w by
// control_h design pixels drawn by draw_control at the screen position it is given, right-aligned,
// or under the text when the text column would be under 230 design pixels. Every row but a card's
// first begins with a divider. draw_below_note, when given, adds to the text block under the note,
// wrapping at the width in design pixels it is given, and the control is centred against it all.
void setting_row(const Card& card, bool first, const char* label, const char* note, float control_w, float control_h,
                 const std::function<void(ImVec2)>& draw_control,
                 const std::function<void(float)>& draw_below_note = nullptr);

}  // namespace launcher
