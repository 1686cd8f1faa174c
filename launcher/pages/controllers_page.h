// The controllers page: the connected gamepads and their players, every button's key and gamepad
// input for each player, a live test of one gamepad, the in-game menu's buttons and the notes.
#pragma once

#include <string>
#include <vector>

#include "launcher/app/controllers.h"
#include "launcher/pages/feature_rows.h"
#include "shared/input/bindings.h"
#include "shared/sdl/compat.h"

namespace launcher {

// What the controllers page draws from: the controls, and for its controller features card and its
// in-game menu card the feature parts.
struct ControllersParts {
  Controllers& controls;
  const FeatureParts& features;
};

// The page, width in design pixels.
void controllers_page(const ControllersParts& parts, float width);
// The library's choice of the game whose layout BUTTONS edits; true when that game has none of
// its own, so that nothing more is drawn for it.
bool layout_buttons_card(const ControllersParts& parts, float width);
// The player buttons and every button's key and gamepad chips.
void buttons_card(const ControllersParts& parts, float width, const std::vector<recomp::sdl::JoystickId>& pads,
                  const int assignment[4]);

// The English text naming a gamepad input for a gamepad of this type.
std::string pad_button_name(recomp::PadInput input, int gamepad_type);

}  // namespace launcher
