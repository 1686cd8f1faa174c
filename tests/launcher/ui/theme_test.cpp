// The launcher's theme: design pixels to screen pixels, the palettes, colour blends and the style.
#include <gtest/gtest.h>

#include <imgui.h>

#include "launcher/ui/theme.h"

namespace {

// Checks pixel scaling, the choice of palette, the Dear ImGui style made from both, and the colour
// and easing arithmetic. The scale and the look are global and outlive a test, so each test that
// changes them puts back scale 1 or the light look at its end. Only the style test makes a Dear
// ImGui context of its own.
TEST(ui_theme, PxRoundsHalvesAwayFromZeroAtTheScale) {
  struct Case {
    float scale, design, screen;
  } cases[] = {
      {1.0f, 0.5f, 1.0f}, {1.0f, -0.5f, -1.0f}, {1.5f, 10.0f, 15.0f}, {1.0f, 0.49f, 0.0f},
      {2.0f, 1.25f, 3.0f}, {1.25f, 14.0f, 18.0f}, {0.0f, 7.0f, 7.0f}, {-2.0f, 7.0f, 7.0f},
  };
  // 14 at scale 1.25 is 17.5 and gives 18. 1.25 at scale 2 is 2.5 and gives 3, where rounding
  // halves to even would give 2.
  for (const Case& c : cases) {
    ui::apply_style(c.scale);  // a scale of 0 or below stands for 1
    EXPECT_EQ(ui::px(c.design), c.screen) << "scale " << c.scale << ", design " << c.design;
  }
  ui::apply_style(1.0f);
}

TEST(ui_theme, PaletteFollowsTheLookAndTheMenuLookWins) {
  ui::set_menu_look(false);
  ui::set_dark(false);
  EXPECT_EQ(ui::palette()->background, IM_COL32(0xFF, 0xFF, 0xFF, 0xFF));
  EXPECT_EQ(ui::palette()->accent, IM_COL32(0xE0, 0x28, 0x7D, 0xFF));
  EXPECT_EQ(ui::palette()->shade, IM_COL32(0, 0, 0, 0x48));
  ui::set_dark(true);
  EXPECT_TRUE(ui::dark());
  EXPECT_EQ(ui::palette()->background, IM_COL32(0x12, 0x12, 0x14, 0xFF));
  EXPECT_EQ(ui::palette()->accent_soft, IM_COL32(0xFF, 0x4F, 0x9A, 0x28));
  EXPECT_EQ(ui::palette()->success, IM_COL32(0x30, 0xD1, 0x58, 0xFF));
  // Dark is still on here, and the menu look's background has to come out all the same.
  ui::set_menu_look(true);
  EXPECT_EQ(ui::palette()->background, IM_COL32(0x0B, 0x0E, 0x13, 0xFF));
  EXPECT_EQ(ui::palette()->primary_text, IM_COL32(0x08, 0x11, 0x1C, 0xFF));
  EXPECT_EQ(ui::palette()->shade, IM_COL32(0, 0, 0, 0x8C));
  EXPECT_EQ(ui::notice_color(), IM_COL32(0xFF, 0x4F, 0x9A, 0xFF));
  EXPECT_EQ(ui::notice_ink(), IM_COL32(0x12, 0x12, 0x14, 0xFF));
  ui::set_menu_look(false);
  ui::set_dark(false);
}

TEST(ui_theme, StyleTakesThePaletteAndTheScale) {
  // GetStyle needs a current context, and CreateContext makes the new one current when there is
  // none.
  ImGui::CreateContext();
  struct Case {
    bool menu, dark;
    uint32_t popup;
  } cases[] = {
      {true, true, IM_COL32(0x16, 0x1C, 0x26, 0xFF)},
      {false, true, IM_COL32(0x24, 0x24, 0x28, 0xFF)},
      {false, false, IM_COL32(0xFF, 0xFF, 0xFF, 0xFF)},
  };
  for (const Case& c : cases) {
    ui::set_menu_look(c.menu);
    ui::set_dark(c.dark);
    // The style is filled in from the palette at this call, so both look switches have to come
    // before it.
    ui::apply_style(2.0f);
    const ImGuiStyle& style = ImGui::GetStyle();
    EXPECT_EQ(ImGui::ColorConvertFloat4ToU32(style.Colors[ImGuiCol_PopupBg]), c.popup);
    EXPECT_EQ(ImGui::ColorConvertFloat4ToU32(style.Colors[ImGuiCol_WindowBg]), ui::palette()->background);
    EXPECT_EQ(ImGui::ColorConvertFloat4ToU32(style.Colors[ImGuiCol_NavHighlight]), ui::palette()->accent);
    EXPECT_EQ(style.Colors[ImGuiCol_ChildBg].w, 0.0f);
    // At scale 2 these sizes stand for 10, 12 and 10 design pixels.
    EXPECT_EQ(style.FrameRounding, 20.0f);
    EXPECT_EQ(style.PopupRounding, 24.0f);
    EXPECT_EQ(style.ScrollbarSize, 20.0f);
    EXPECT_EQ(style.ItemSpacing.x, 0.0f);
  }
  ui::set_menu_look(false);
  ui::set_dark(false);
  ui::apply_style(1.0f);
  ImGui::DestroyContext();
}

TEST(ui_theme, BlendsFadesAndEases) {
  // Channels blend independently, alpha not weighting the others: 200 becomes 100 although the
  // first colour is transparent. Alpha is 127.5, rounded up to 128.
  EXPECT_EQ(ui::mix(IM_COL32(0, 0, 0, 0), IM_COL32(200, 100, 50, 255), 0.5f), IM_COL32(100, 50, 25, 128));
  EXPECT_EQ(ui::mix(IM_COL32(10, 20, 30, 40), IM_COL32(90, 80, 70, 60), 0.0f), IM_COL32(10, 20, 30, 40));
  EXPECT_EQ(ui::mix(IM_COL32(10, 20, 30, 40), IM_COL32(90, 80, 70, 60), 1.0f), IM_COL32(90, 80, 70, 60));
  // Only alpha is scaled: 200 * 0.5 = 100.
  EXPECT_EQ(ui::fade(IM_COL32(1, 2, 3, 200), 0.5f), IM_COL32(1, 2, 3, 100));
  EXPECT_EQ(ui::fade(IM_COL32(1, 2, 3, 200), 0.0f), IM_COL32(1, 2, 3, 0));
  // Input outside 0 to 1 is clamped. Halfway, a cubic curve gives 1 - 0.5 * 0.5 * 0.5 = 0.875.
  EXPECT_FLOAT_EQ(ui::ease_out(-1.0f), 0.0f);
  EXPECT_FLOAT_EQ(ui::ease_out(0.5f), 0.875f);
  EXPECT_FLOAT_EQ(ui::ease_out(2.0f), 1.0f);
}

}  // namespace
