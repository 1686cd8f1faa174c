// The Dear ImGui adapter: Escape keeps the focused item unless a popup or an edit takes it, and a
// new scale rebakes the fonts.
#include <gtest/gtest.h>

#include <imgui.h>
#include <imgui_internal.h>

#include "launcher/ui/fonts.h"
#include "launcher/ui/widgets.h"
#include "tests/support/launcher_harness.h"

namespace {

recomp::sdl::Event escape(bool down) {
  recomp::sdl::Event e;
  e.type = down ? recomp::sdl::kEventKeyDown : recomp::sdl::kEventKeyUp;
  e.key.scancode = SDL_SCANCODE_ESCAPE;
  e.key.keycode = SDLK_ESCAPE;
  e.key.down = down;
  return e;
}

TEST(launcher_gui, EscapeLeavesTheFocusedItemButClosesAPopup) {
  testsupport::LauncherHarness harness(320, 200);
  ASSERT_TRUE(harness.ok());
  ImGuiID focused = 0;
  bool focus = true, open_popup = false, popup_shown = false;
  auto body = [&] {
    ui::button("Play", ui::Kind::primary, 120, true, 44);
    if (focus) {
      focused = GImGui->LastItemData.ID;
      ImGui::SetFocusID(focused, ImGui::GetCurrentWindow());
      focus = false;
    }
    if (open_popup) ImGui::OpenPopup("menu");
    open_popup = false;
    popup_shown = ImGui::BeginPopup("menu");
    if (popup_shown) {
      ImGui::TextUnformatted("entry");
      ImGui::EndPopup();
    }
  };
  auto press_escape = [&] {
    harness.gui().process_event(escape(true));
    harness.frame(body);
    harness.gui().process_event(escape(false));
    harness.frame(body);
  };
  harness.frame(body);
  harness.frame(body);
  ASSERT_NE(focused, 0u);
  ASSERT_EQ(GImGui->NavId, focused);

  press_escape();
  EXPECT_EQ(GImGui->NavId, focused);

  open_popup = true;
  harness.frame(body);
  harness.frame(body);
  ASSERT_TRUE(popup_shown);
  press_escape();
  EXPECT_FALSE(popup_shown);
}

TEST(launcher_gui, NewScaleRebakesTheFonts) {
  testsupport::LauncherHarness harness(320, 200, 1.0f);
  ASSERT_TRUE(harness.ok());
  float size_at_1 = 0, size_at_2 = 0;
  harness.frame([&] {
    ui::push_font(ui::Font::semibold, 14);
    size_at_1 = ImGui::GetFontSize();
    ui::pop_font();
  });
  harness.gui().use_scale(2.0f);
  EXPECT_EQ(ui::scale(), 2.0f);
  harness.frame([&] {
    ui::push_font(ui::Font::semibold, 14);
    size_at_2 = ImGui::GetFontSize();
    ui::pop_font();
  });
  EXPECT_EQ(size_at_1, 14.0f);
  EXPECT_EQ(size_at_2, 28.0f);
  // A size between the baked ones is drawn from the nearest, scaled.
  harness.frame([&] {
    ui::push_font(ui::Font::regular, 14.5f);
    size_at_2 = ImGui::GetFontSize();
    ui::pop_font();
  });
  EXPECT_EQ(size_at_2, 29.0f);
  harness.gui().use_scale(1.0f);
}

}  // namespace
