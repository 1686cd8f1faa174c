/*
 * Turns SDL game controllers into plain PadState values and passes them to the shared input rules.
 * Each query reads its pads afresh, so nothing is remembered between calls. The overloads for the
 * layer's own gamepads only convert the pointers and forward to the SDL ones.
 */
#include "shared/sdl/pad_input.h"

#include "shared/input/binding_held.h"
#include "shared/input/controller_slots.h"
#include "shared/input/menu_buttons.h"
#include "shared/sdl/compat.h"

namespace recomp::sdl {

void UsePositionalFaceButtons() { SDL_SetHint(SDL_HINT_GAMECONTROLLER_USE_BUTTON_LABELS, "0"); }

PadState ReadPad(SDL_GameController* pad) {
  PadState state;
  if (!pad) return state;
  // Both loops stop at the smaller of the two counts, so neither PadState's arrays nor SDL's
  // enumerations are overrun.
  for (int b = 0; b < kPadButtonCount && b < SDL_CONTROLLER_BUTTON_MAX; ++b)
    state.buttons[b] = SDL_GameControllerGetButton(pad, SDL_GameControllerButton(b)) != 0;
  for (int a = 0; a < kPadAxisCount && a < SDL_CONTROLLER_AXIS_MAX; ++a)
    state.axes[a] = SDL_GameControllerGetAxis(pad, SDL_GameControllerAxis(a));
  return state;
}

std::vector<std::string> PadIdentities(SDL_GameController* const* pads, int count) {
  std::vector<std::string> identities;
  for (int i = 0; i < count; ++i) {
    SDL_Joystick* joystick = pads[i] ? SDL_GameControllerGetJoystick(pads[i]) : nullptr;
    // A null pad still adds an empty string, so identity i belongs to pads[i].
    identities.push_back(joystick ? GamepadIdentity(SDL_JoystickInstanceID(joystick)) : std::string());
  }
  return identities;
}

uint32_t MenuHeld(const uint8_t* keys, SDL_GameController* const* pads, int count) {
  std::vector<PadState> states;
  // Null pads are left out, so a state's index is not its pad's; BindingHeld keeps the places
  // instead.
  for (int i = 0; pads && i < count; ++i)
    if (pads[i]) states.push_back(ReadPad(pads[i]));
  return MenuBits(keys, keys ? SDL_NUM_SCANCODES : 0, states.data(), int(states.size()),
                  ProcessMenuButtonChoices());
}

// The layer's gamepad is SDL's game controller under another name (gamepad.cpp).
uint32_t MenuHeld(const uint8_t* keys, Gamepad* const* pads, int count) {
  std::vector<SDL_GameController*> native;
  for (int i = 0; pads && i < count; ++i) native.push_back(reinterpret_cast<SDL_GameController*>(pads[i]));
  return MenuHeld(keys, native.data(), int(native.size()));
}

bool MenuButton(int button) { return OpensMenu(button, ProcessMenuButtonChoices()); }

bool BindingHeld(const BindTable& table, const Bindings& list, int input, const uint8_t* keys, int key_count,
                 SDL_GameController* const* pads) {
  if (!pads) return recomp::BindingHeld(table, list, input, keys, key_count, nullptr);
  PadState states[kMaxPlayers];
  // Place p stays player p, null without a pad. The pointers lead into states, which must live
  // until the call returns.
  const PadState* held[kMaxPlayers] = {};
  for (int p = 0; p < kMaxPlayers; ++p) {
    if (!pads[p]) continue;
    states[p] = ReadPad(pads[p]);
    held[p] = &states[p];
  }
  return recomp::BindingHeld(table, list, input, keys, key_count, held);
}

bool BindingHeld(const BindTable& table, const Bindings& list, int input, const uint8_t* keys, int key_count,
                 Gamepad* const* pads) {
  // The typed null picks the SDL overload; a bare nullptr would fit both pointer types and be
  // ambiguous.
  SDL_GameController* const* none = nullptr;
  if (!pads) return BindingHeld(table, list, input, keys, key_count, none);
  SDL_GameController* native[kMaxPlayers];
  for (int p = 0; p < kMaxPlayers; ++p) native[p] = reinterpret_cast<SDL_GameController*>(pads[p]);
  return BindingHeld(table, list, input, keys, key_count, native);
}

}  // namespace recomp::sdl
