// The launcher's two typefaces, baked into Dear ImGui's font atlas at every size the pages use and at
// the current scale, so text stays sharp on high-density displays.
#pragma once

namespace ui {

enum class Font { regular = 0, semibold = 1 };

// The sizes, in design units, baked for each typeface; others are drawn from the nearest one.
inline constexpr float kFontSizes[] = {11.5f, 12.5f, 13.0f, 14.0f, 15.0f, 16.0f, 17.0f, 20.0f, 28.0f};

// (Re)builds the font atlas for ui::scale(); the renderer backend, when running, gets the new atlas
// on its next frame. False when a typeface could not be read.
bool load_fonts();
// Pushes the typeface at a size in design units; each push takes one pop.
void push_font(Font font, float size);
void pop_font();

}  // namespace ui
