// The search box and the text field drawn headless: Escape empties a search before it leaves it,
// the clear button is for the mouse only, and the gamepad's cancel button ends editing.
#include <gtest/gtest.h>

#include <imgui.h>
#include <imgui_internal.h>

#include <cstring>

#include "launcher/ui/text_inputs.h"
#include "launcher/ui/widgets.h"
#include "tests/launcher/ui/widget_input.h"
#include "tests/support/launcher_harness.h"

namespace {

// Focuses the input the body draws first and runs frames until it is being edited.
bool start_editing(testsupport::LauncherHarness& harness, ImGuiID id, const std::function<void()>& body) {
  // The request has to be made before the frame that is to take it, and it goes to the first item
  // able to.
  ui::focus_next_item();
  // Being focused and being edited can be frames apart, so up to four are run. The id comes by
  // value, so the caller must already have run the body once to fill it in.
  for (int i = 0; i < 4 && GImGui->ActiveId != id; ++i) harness.frame(body);
  return GImGui->ActiveId == id;
}

TEST(ui_text_inputs, EscapeEmptiesASearchThenLeavesIt) {
  testsupport::LauncherHarness harness(400, 200);
  ASSERT_TRUE(harness.ok());
  widgettest::Input input(harness);
  char search[64] = "harbor";
  int changes = 0;
  ImGuiID id = 0;
  auto body = [&] {
    // The ID depends on the window and ID stack it is computed in, so it is taken inside the body,
    // where the box is drawn.
    id = ImGui::GetID("##search");
    if (ui::search_box("##search", search, sizeof(search), "Search", 300)) ++changes;
  };
  harness.frame(body);
  ASSERT_TRUE(start_editing(harness, id, body));
  input.type("s", body);
  EXPECT_STREQ(search, "s") << "focus from the keyboard selects the whole text";
  EXPECT_EQ(changes, 1);

  // tap runs two frames, one for the press and one for the release, yet emptying the text may
  // count as only one change.
  input.tap(SDL_SCANCODE_ESCAPE, SDLK_ESCAPE, body);
  EXPECT_STREQ(search, "");
  EXPECT_EQ(changes, 2);
  EXPECT_EQ(GImGui->ActiveId, id) << "the first Escape keeps editing";
  input.type("n", body);
  EXPECT_STREQ(search, "n") << "what is typed next starts from the empty text";
  // The first tap empties "n"; the second finds nothing to empty and leaves.
  input.tap(SDL_SCANCODE_ESCAPE, SDLK_ESCAPE, body);
  input.tap(SDL_SCANCODE_ESCAPE, SDLK_ESCAPE, body);
  EXPECT_STREQ(search, "");
  EXPECT_NE(GImGui->ActiveId, id) << "Escape in an empty search leaves it";
}

TEST(ui_text_inputs, ClearButtonOnlyWithTextAndOnlyForThePointer) {
  testsupport::LauncherHarness harness(400, 200);
  ASSERT_TRUE(harness.ok());
  widgettest::Input input(harness);
  char search[64] = "night";
  bool changed = false;
  ImGuiID id = 0;
  auto body = [&] {
    ImGui::SetCursorScreenPos(ImVec2(10, 10));
    ui::button("Before", ui::Kind::secondary, 100, true, 36);
    id = ImGui::GetID("##search");
    // click runs three frames, so the result is gathered over them; a plain assignment would keep
    // just the last frame's answer.
    changed |= ui::search_box("##search", search, sizeof(search), "Search", 300);
    ui::button("After", ui::Kind::secondary, 100, true, 36);
  };
  harness.frame(body);
  ui::focus_next_item();
  harness.frame(body);
  for (int step = 0; step < 6; ++step) {
    input.tap(SDL_SCANCODE_TAB, SDLK_TAB, body);
    // id + 2 is taken to be the clear button's ID. This ties the test to how search_box numbers
    // its parts, so the two have to change together.
    EXPECT_NE(GImGui->NavId, id + 2) << "tab " << step;
    input.tap(SDL_SCANCODE_DOWN, SDLK_DOWN, body);
    EXPECT_NE(GImGui->NavId, id + 2) << "down " << step;
  }
  harness.frame(body);
  // Forgets whatever the earlier frames reported, so that only the click counts.
  changed = false;
  // The clear button covers the field's rightmost 34 pixels; the field starts under "Before".
  input.click(10 + 300 - 17, 10 + 36 + 18, body);
  EXPECT_TRUE(changed);
  EXPECT_STREQ(search, "");
  changed = false;
  // The same point again, (293, 64): the middle of the strip from x 276 to 310.
  input.click(10 + 300 - 17, 10 + 36 + 18, body);
  EXPECT_FALSE(changed) << "no clear button over an empty field";
}

TEST(ui_text_inputs, GamepadCancelEndsEditingInBothFields) {
  testsupport::LauncherHarness harness(400, 200);
  ASSERT_TRUE(harness.ok());
  char search[64] = "abc", name[32] = "Player";
  for (bool is_search : {true, false}) {
    SCOPED_TRACE(is_search ? "search box" : "text field");
    bool cancel = false;
    ImGuiID id = 0;
    auto body = [&] {
      // The body sees cancel by reference, so the test switches the button on and off between
      // frames.
      if (cancel) {
        // The pad's cancel button, as the adapter hands it over after the frame began.
        ImGuiIO& io = ImGui::GetIO();
        io.NavInputs[ImGuiNavInput_Cancel] = 1.0f;
        // A down duration of exactly 0 is how Dear ImGui marks an input pressed in this very
        // frame.
        io.NavInputsDownDuration[ImGuiNavInput_Cancel] = 0.0f;
      }
      id = ImGui::GetID(is_search ? "##search" : "##name");
      if (is_search) {
        ui::search_box("##search", search, sizeof(search), "Search", 300);
      } else {
        ui::text_field("##name", name, sizeof(name), "Name", 300);
      }
    };
    harness.frame(body);
    ASSERT_TRUE(start_editing(harness, id, body));
    // Focus from the keyboard has selected the whole text, so "d" replaces it instead of being
    // added to it.
    widgettest::Input(harness).type("d", body);
    cancel = true;
    harness.frame(body);
    cancel = false;
    harness.frame(body);
    EXPECT_NE(GImGui->ActiveId, id);
  }
  EXPECT_STREQ(search, "d") << "leaving keeps what was typed";
  EXPECT_STREQ(name, "d");
}

}  // namespace
