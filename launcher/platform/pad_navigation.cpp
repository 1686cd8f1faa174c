/*
 * Turns the readings of several pads into the one array of values that Dear ImGui navigation
 * reads. One function leaves the reserved pad out of the connected list; the other folds the
 * readings of the pads it is given into a single array, every value between 0 and 1. Neither keeps
 * state between calls, so each result depends only on the arguments.
 */
#include "launcher/platform/pad_navigation.h"

#include <algorithm>

namespace launcher::platform {
namespace {

// SDL's suggested dead zone for the sticks.
constexpr int kStickDeadZone = 8000;

using namespace recomp::sdl;

// Maps from to 0 and to to 1, so a push the other way clamps to 0. When to is below from, both
// differences are negative and the signs cancel: from -8000 to -32768, a value of -20384 gives
// -12384 / -24768 = 0.5.
float stick_push(int16_t value, int from, int to) {
  float v = static_cast<float>(value - from) / static_cast<float>(to - from);
  return std::clamp(v, 0.0f, 1.0f);
}

}  // namespace

std::vector<recomp::sdl::JoystickId> navigation_pads(const std::vector<recomp::sdl::JoystickId>& connected,
                                                     recomp::sdl::JoystickId reserved) {
  std::vector<recomp::sdl::JoystickId> pads;
  for (recomp::sdl::JoystickId id : connected) {
    if (id != reserved) pads.push_back(id);
  }
  return pads;
}

NavInputs nav_inputs_from(const std::vector<PadReading>& pads, bool confirm_east) {
  NavInputs in{};
  // Keeping the larger value stops a resting pad from clearing what an earlier pad holds down.
  auto press = [&](ImGuiNavInput input, float value) { in[input] = std::max(in[input], value); };
  for (const PadReading& pad : pads) {
    auto button = [&](int b) { return pad.buttons[b] ? 1.0f : 0.0f; };
    press(ImGuiNavInput_Activate, button(confirm_east ? kGamepadButtonEast : kGamepadButtonSouth));
    press(ImGuiNavInput_Cancel, button(confirm_east ? kGamepadButtonSouth : kGamepadButtonEast));
    press(ImGuiNavInput_Menu, button(kGamepadButtonWest));
    press(ImGuiNavInput_Input, button(kGamepadButtonNorth));
    press(ImGuiNavInput_DpadLeft, button(kGamepadButtonDpadLeft));
    press(ImGuiNavInput_DpadRight, button(kGamepadButtonDpadRight));
    press(ImGuiNavInput_DpadUp, button(kGamepadButtonDpadUp));
    press(ImGuiNavInput_DpadDown, button(kGamepadButtonDpadDown));
    press(ImGuiNavInput_FocusPrev, button(kGamepadButtonLeftShoulder));
    press(ImGuiNavInput_FocusNext, button(kGamepadButtonRightShoulder));
    press(ImGuiNavInput_TweakSlow, button(kGamepadButtonLeftShoulder));
    press(ImGuiNavInput_TweakFast, button(kGamepadButtonRightShoulder));
    int16_t x = pad.axes[recomp::sdl::kGamepadAxisLeftX];
    int16_t y = pad.axes[recomp::sdl::kGamepadAxisLeftY];
    press(ImGuiNavInput_LStickLeft, stick_push(x, -kStickDeadZone, -32768));
    press(ImGuiNavInput_LStickRight, stick_push(x, kStickDeadZone, 32767));
    // The range ends at -32767, and the clamp holds a reading of -32768 at 1.
    press(ImGuiNavInput_LStickUp, stick_push(y, -kStickDeadZone, -32767));
    press(ImGuiNavInput_LStickDown, stick_push(y, kStickDeadZone, 32767));
  }
  return in;
}

}  // namespace launcher::platform
