// Gamepad navigation from the launcher's pad list: the reserved pad stays out, the face buttons
// that confirm and cancel can swap, and several pads navigate together.
#include <gtest/gtest.h>

#include "launcher/platform/gui.h"
#include "launcher/platform/pad_navigation.h"

namespace {

using launcher::platform::PadReading;

// The pads that remain keep their order. Reserving a pad that is not connected, such as 5 beside 3
// and 9, removes nothing.
TEST(pad_navigation, ReservedPadIsLeftOut) {
  using launcher::platform::navigation_pads;
  // One row holds the connected pads, the reserved one and the pads expected to navigate.
  struct Case {
    std::vector<recomp::sdl::JoystickId> connected;
    recomp::sdl::JoystickId reserved;
    std::vector<recomp::sdl::JoystickId> navigating;
  } cases[] = {
      {{3, 7, 9}, recomp::sdl::kNoJoystick, {3, 7, 9}},
      {{3, 7, 9}, 7, {3, 9}},
      {{3}, 3, {}},
      {{3, 9}, 5, {3, 9}},
      {{}, recomp::sdl::kNoJoystick, {}},
      // The platform's first joystick is number 0: reserving none keeps it, reserving it leaves it out.
      {{0, 3}, recomp::sdl::kNoJoystick, {0, 3}},
      {{0, 3}, 0, {3}},
  };
  for (const Case& c : cases) EXPECT_EQ(navigation_pads(c.connected, c.reserved), c.navigating) << c.reserved;
}

TEST(pad_navigation, FaceButtonsSwapAndPadsCombine) {
  // Each reading sets only a few inputs, so an expected 1 can be traced to one pad.
  PadReading south, east, stick;
  south.buttons[recomp::sdl::kGamepadButtonSouth] = true;
  east.buttons[recomp::sdl::kGamepadButtonEast] = true;
  east.buttons[recomp::sdl::kGamepadButtonDpadDown] = true;
  // This is the far left end of the signed 16-bit axis, which must come out as a full 1.0.
  stick.axes[recomp::sdl::kGamepadAxisLeftX] = -32768;
  stick.axes[recomp::sdl::kGamepadAxisLeftY] = 4000;  // inside the dead zone

  // The same south button is read with and without the swap: it must move from Activate to Cancel
  // and not count as both.
  auto usual = launcher::platform::nav_inputs_from({south}, false);
  EXPECT_EQ(usual[ImGuiNavInput_Activate], 1.0f);
  EXPECT_EQ(usual[ImGuiNavInput_Cancel], 0.0f);
  auto swapped = launcher::platform::nav_inputs_from({south}, true);
  EXPECT_EQ(swapped[ImGuiNavInput_Activate], 0.0f);
  EXPECT_EQ(swapped[ImGuiNavInput_Cancel], 1.0f);

  // Inputs are joined across pads: south gives Activate, east gives Cancel and DpadDown, the stick
  // gives LStickLeft. An idle pad does not weaken another's press, so the values stay at 1.
  auto together = launcher::platform::nav_inputs_from({south, east, stick}, false);
  EXPECT_EQ(together[ImGuiNavInput_Activate], 1.0f);
  EXPECT_EQ(together[ImGuiNavInput_Cancel], 1.0f);
  EXPECT_EQ(together[ImGuiNavInput_DpadDown], 1.0f);
  EXPECT_EQ(together[ImGuiNavInput_LStickLeft], 1.0f);
  EXPECT_EQ(together[ImGuiNavInput_LStickRight], 0.0f);
  // The vertical axis at 4000 must give exactly zero, not a small value.
  EXPECT_EQ(together[ImGuiNavInput_LStickDown], 0.0f);
  // With no pads the result equals a value-initialised NavInputs.
  EXPECT_EQ(launcher::platform::nav_inputs_from({}, false), launcher::platform::NavInputs{});
}

// The event is rewritten in place. Scancode and keycode must both change, since a reader may look
// at either; a key other than Back keeps its scancode.
TEST(pad_navigation, BackKeyActsAsEscape) {
  recomp::sdl::Event back;
  back.type = recomp::sdl::kEventKeyDown;
  back.key.scancode = SDL_SCANCODE_AC_BACK;
  launcher::platform::back_key_as_escape(back);
  EXPECT_EQ(back.key.scancode, SDL_SCANCODE_ESCAPE);
  EXPECT_EQ(back.key.keycode, SDLK_ESCAPE);
  recomp::sdl::Event other;
  other.type = recomp::sdl::kEventKeyDown;
  other.key.scancode = SDL_SCANCODE_A;
  launcher::platform::back_key_as_escape(other);
  EXPECT_EQ(other.key.scancode, SDL_SCANCODE_A);
}

}  // namespace
