// The Dear ImGui adapter: Escape keeps the focused item unless a popup or an edit takes it, Enter
// and Tab work on every item, arrows leave a field at its ends, the focus ring comes back at the
// first key after the mouse, and a new scale rebakes the fonts.
#include <gtest/gtest.h>

#include <imgui.h>
#include <imgui_internal.h>

#include "launcher/platform/gui.h"
#include "launcher/ui/fonts.h"
#include "launcher/ui/widgets.h"
#include "tests/launcher/ui/widget_input.h"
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

// Three buttons in a column, with the id of each and how often each was pressed.
struct Column {
  ImGuiID ids[3] = {};
  ImRect rects[3];
  int presses[3] = {};
  bool focus_first = true;
  void operator()() {
    const char* const labels[] = {"First", "Second", "Third"};
    for (int i = 0; i < 3; ++i) {
      if (ui::button(labels[i], ui::Kind::secondary, 120, true, 30)) ++presses[i];
      ids[i] = GImGui->LastItemData.ID;
      rects[i] = GImGui->LastItemData.Rect;
    }
    if (focus_first) ImGui::SetFocusID(ids[0], ImGui::GetCurrentWindow());
    focus_first = false;
  }
};

TEST(launcher_gui, EnterEitherOneAndSpacePressTheFocusedItemOnceTheRingShows) {
  const struct {
    SDL_Scancode scancode;
    SDL_Keycode keycode;
  } keys[] = {{SDL_SCANCODE_RETURN, SDLK_RETURN}, {SDL_SCANCODE_KP_ENTER, SDLK_KP_ENTER}, {SDL_SCANCODE_SPACE, SDLK_SPACE}};
  for (const auto& key : keys) {
    testsupport::LauncherHarness harness(320, 200);
    ASSERT_TRUE(harness.ok());
    widgettest::Input input(harness);
    Column column;
    auto body = [&] { column(); };
    harness.frame(body);
    harness.frame(body);
    ASSERT_EQ(GImGui->NavId, column.ids[0]);
    ASSERT_TRUE(GImGui->NavDisableHighlight);  // no key yet: no ring
    // The first key brings the ring back and presses nothing; the next one presses.
    input.tap(key.scancode, key.keycode, body);
    EXPECT_FALSE(GImGui->NavDisableHighlight) << key.scancode;
    EXPECT_EQ(column.presses[0], 0) << key.scancode;
    input.tap(key.scancode, key.keycode, body);
    EXPECT_EQ(column.presses[0], 1) << key.scancode;
    EXPECT_EQ(column.presses[1] + column.presses[2], 0) << key.scancode;
  }
}

TEST(launcher_gui, TabAndShiftTabMoveTheFocusAndTheRingComesBackAfterTheMouse) {
  testsupport::LauncherHarness harness(320, 200);
  ASSERT_TRUE(harness.ok());
  widgettest::Input input(harness);
  Column column;
  auto body = [&] { column(); };
  harness.frame(body);
  harness.frame(body);
  GImGui->NavDisableHighlight = false;
  auto tab = [&] {
    input.tap(SDL_SCANCODE_TAB, SDLK_TAB, body);
    harness.frame(body);
  };
  tab();
  EXPECT_EQ(GImGui->NavId, column.ids[1]);
  tab();
  EXPECT_EQ(GImGui->NavId, column.ids[2]);
  recomp::sdl::Event shift;
  shift.type = recomp::sdl::kEventKeyDown;
  shift.key.scancode = SDL_SCANCODE_LSHIFT;
  shift.key.keycode = SDLK_LSHIFT;
  shift.key.down = true;
  harness.gui().process_event(shift);
  tab();
  shift.type = recomp::sdl::kEventKeyUp;
  shift.key.down = false;
  harness.gui().process_event(shift);
  EXPECT_EQ(GImGui->NavId, column.ids[1]);

  // A click on the third hides the ring; the first key shows it on the third again without moving.
  const ImVec2 third = column.rects[2].GetCenter();
  input.click(third.x, third.y, body);
  EXPECT_EQ(column.presses[2], 1);
  EXPECT_TRUE(GImGui->NavDisableHighlight);
  input.tap(SDL_SCANCODE_TAB, SDLK_TAB, body);
  EXPECT_FALSE(GImGui->NavDisableHighlight);
  EXPECT_EQ(GImGui->NavId, column.ids[2]);
  EXPECT_EQ(column.presses[2], 1);
}

TEST(launcher_gui, AnArrowPastAFieldsEndLeavesTheField) {
  testsupport::LauncherHarness harness(320, 200);
  ASSERT_TRUE(harness.ok());
  widgettest::Input input(harness);
  char text[32] = "";
  ImGuiID field = 0, below = 0;
  bool start_editing = true;
  auto body = [&] {
    if (start_editing) ImGui::SetKeyboardFocusHere();
    start_editing = false;
    ImGui::InputText("##search", text, sizeof text);
    field = GImGui->LastItemData.ID;
    ui::button("Below", ui::Kind::secondary, 120, true, 30);
    below = GImGui->LastItemData.ID;
  };
  harness.frame(body);
  harness.frame(body);
  ASSERT_EQ(GImGui->ActiveId, field);
  input.type("ab", body);
  ASSERT_STREQ(text, "ab");
  // Left moves through the text and leaves it only from its start.
  input.tap(SDL_SCANCODE_LEFT, SDLK_LEFT, body);
  input.tap(SDL_SCANCODE_LEFT, SDLK_LEFT, body);
  EXPECT_EQ(GImGui->ActiveId, field);
  input.tap(SDL_SCANCODE_LEFT, SDLK_LEFT, body);
  EXPECT_NE(GImGui->ActiveId, field);
  EXPECT_STREQ(text, "ab");

  // Down leaves a one-line field at once, for the item below.
  start_editing = true;
  harness.frame(body);
  harness.frame(body);
  ASSERT_EQ(GImGui->ActiveId, field);
  input.tap(SDL_SCANCODE_DOWN, SDLK_DOWN, body);
  harness.frame(body);
  EXPECT_NE(GImGui->ActiveId, field);
  EXPECT_EQ(GImGui->NavId, below);
}

// A gamepad of SDL's own making: its face buttons in SDL's order (south, east, west, north).
struct VirtualPad {
  VirtualPad() {
    recomp::sdl::VirtualJoystickDesc desc;
    desc.buttons = 15;
    desc.axes = 6;
    desc.gamepad = true;
    desc.name = "Navigation Pad";
    id = recomp::sdl::AttachVirtualJoystick(desc);
    if (id >= 0) stick = recomp::sdl::OpenJoystick(id);
  }
  ~VirtualPad() {
    if (stick) recomp::sdl::CloseJoystick(stick);
    if (id >= 0) recomp::sdl::DetachVirtualJoystick(id);
  }
  void set(int button, bool down) {
    recomp::sdl::SetVirtualButton(stick, button, down);
    SDL_JoystickUpdate();
    SDL_GameControllerUpdate();
  }
  recomp::sdl::JoystickId id = recomp::sdl::kNoJoystick;
  recomp::sdl::Joystick* stick = nullptr;
};

// The player's confirm button presses the focused item, and the other face button is the pages'
// Back rather than Dear ImGui's cancel, which would drop the focus.
TEST(launcher_gui, ThePadsConfirmButtonFollowsTheSwapAndItsCancelIsBack) {
  // The harness's window never has the focus, which would otherwise keep the pad's input away.
  SDL_SetHint(SDL_HINT_JOYSTICK_ALLOW_BACKGROUND_EVENTS, "1");
  ASSERT_EQ(SDL_InitSubSystem(SDL_INIT_GAMECONTROLLER), 0) << SDL_GetError();
  {
    testsupport::LauncherHarness harness(320, 200);
    ASSERT_TRUE(harness.ok());
    VirtualPad pad;
    ASSERT_NE(pad.stick, nullptr) << SDL_GetError();
    for (const bool east : {false, true}) {
      harness.gui().set_confirm_east(east);
      Column column;
      bool back = false;
      auto body = [&] {
        column();
        back = back || launcher::platform::pad_back_pressed();
      };
      harness.frame(body);
      harness.frame(body);
      GImGui->NavDisableHighlight = false;
      const int confirm = east ? SDL_CONTROLLER_BUTTON_B : SDL_CONTROLLER_BUTTON_A;
      const int cancel = east ? SDL_CONTROLLER_BUTTON_A : SDL_CONTROLLER_BUTTON_B;
      auto tap = [&](int button) {
        pad.set(button, true);
        harness.frame(body);
        pad.set(button, false);
        harness.frame(body);
      };
      tap(cancel);
      EXPECT_TRUE(back) << east;
      EXPECT_EQ(column.presses[0], 0) << east;
      EXPECT_EQ(GImGui->NavId, column.ids[0]) << "the focus stays: " << east;
      back = false;
      tap(confirm);
      EXPECT_EQ(column.presses[0], 1) << east;
      EXPECT_FALSE(back) << east;
    }
  }
  SDL_QuitSubSystem(SDL_INIT_GAMECONTROLLER);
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
