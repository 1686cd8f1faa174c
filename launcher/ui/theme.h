// The launcher's one look: three colour palettes (dark, light, the menu look), the user-interface
// scale that turns design pixels into screen pixels, colour helpers and Dear ImGui's style.
#pragma once

#include <cstdint>

namespace ui {

// Colours are Dear ImGui colours: red in the lowest byte, then green, blue, alpha.
struct Palette {
  uint32_t background;
  uint32_t panel;
  uint32_t card;
  uint32_t text;
  uint32_t text_secondary;
  uint32_t text_faint;
  uint32_t border;
  uint32_t control;
  uint32_t control_hover;
  uint32_t control_active;
  uint32_t primary;
  uint32_t primary_hover;
  uint32_t primary_text;
  uint32_t accent;
  uint32_t accent_soft;
  uint32_t danger;
  uint32_t success;
  uint32_t shade;
};

void set_dark(bool dark);
bool dark();
// The menu look wins over the dark flag.
void set_menu_look(bool menu_look);
bool menu_look();
const Palette* palette();

// The notice strips keep these two colours whatever the look.
uint32_t notice_color();
uint32_t notice_ink();

float scale();
// Design pixels to screen pixels, rounded to the nearest whole pixel, halves away from zero.
float px(float design);
// Stores the scale (1 for a scale that is not positive) and replaces Dear ImGui's whole style.
void apply_style(float scale);

uint32_t fade(uint32_t color, float factor);
uint32_t mix(uint32_t a, uint32_t b, float t);
float ease_out(float t);

}  // namespace ui
