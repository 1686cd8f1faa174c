// Gamepad navigation for Dear ImGui from the launcher's own list of pads: every connected pad but
// the one the controllers page has reserved, with the face buttons that confirm and cancel
// swappable for players used to confirming with the east button.
#pragma once

#include <array>
#include <cstdint>
#include <vector>

#include <imgui.h>

#include "shared/sdl/compat.h"

namespace launcher::platform {

// One pad's buttons (recomp::sdl numbering) and axes at this frame.
struct PadReading {
  std::array<bool, recomp::sdl::kGamepadButtonCount> buttons{};
  std::array<int16_t, recomp::sdl::kGamepadAxisCount> axes{};
};

using NavInputs = std::array<float, ImGuiNavInput_COUNT>;

// The pads that navigate: all connected ones except reserved (kNoJoystick reserves none).
std::vector<recomp::sdl::JoystickId> navigation_pads(const std::vector<recomp::sdl::JoystickId>& connected,
                                                     recomp::sdl::JoystickId reserved);

// Dear ImGui's navigation inputs from every navigating pad at once (the strongest wins). With
// confirm_east the east button activates and the south one cancels.
NavInputs nav_inputs_from(const std::vector<PadReading>& pads, bool confirm_east);

}  // namespace launcher::platform
