// The keyboard and the gamepads as the input rules see them: gamepad states and identities read
// through SDL, and the menu's held bits and menu button of this process's choices.
#pragma once

#include <SDL.h>

#include <cstdint>
#include <string>
#include <vector>

#include "shared/input/bindings.h"
#include "shared/input/pad_state.h"

namespace recomp::sdl {

struct Gamepad;

// Face buttons by their place (south, east, west, north), never by the letters printed on them, so a
// binding means the same button on every make of pad. Call before the gamepad subsystem starts.
void UsePositionalFaceButtons();

// The pad's buttons and axes now; an empty state for null.
PadState ReadPad(SDL_GameController* pad);

// The identities (GamepadIdentity) of open gamepads, in the order given.
std::vector<std::string> PadIdentities(SDL_GameController* const* pads, int count);

// The menu bits held on the keyboard state (or null) and on every gamepad given.
uint32_t MenuHeld(const uint8_t* keys, SDL_GameController* const* pads, int count);
// The same over the layer's own gamepads.
uint32_t MenuHeld(const uint8_t* keys, Gamepad* const* pads, int count);

// Whether this gamepad button opens or closes the menu under this process's choice.
bool MenuButton(int button);

// BindingHeld over SDL's gamepads: pads holds kMaxPlayers places (null for a player without one), or
// is null to test only keys.
bool BindingHeld(const BindTable& table, const Bindings& list, int input, const uint8_t* keys, int key_count,
                 SDL_GameController* const* pads);
// The same over the layer's own gamepads, kMaxPlayers places or null.
bool BindingHeld(const BindTable& table, const Bindings& list, int input, const uint8_t* keys, int key_count,
                 Gamepad* const* pads);

}  // namespace recomp::sdl
