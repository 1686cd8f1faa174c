// Gamepads named by instance id, as the event records name them.
#include "shared/sdl/compat.h"
#include "shared/input/controller_slots.h"

namespace recomp::sdl {

namespace {

// `Gamepad` is SDL's controller pointer under another type, so only pointers that came from
// OpenGamepad may be passed here.
SDL_GameController* Native(Gamepad* pad) { return reinterpret_cast<SDL_GameController*>(pad); }

// The device's place in the system's list; -1 when no gamepad has the id.
int IndexOf(JoystickId id) {
  // Places shift as devices come and go, while ids stay. The place is therefore looked up for each
  // call and never stored.
  const int count = SDL_NumJoysticks();
  for (int i = 0; i < count; ++i) {
    if (SDL_IsGameController(i) && SDL_JoystickGetDeviceInstanceID(i) == id) return i;
  }
  return -1;
}

std::string GuidText(SDL_JoystickGUID guid) {
  // A GUID is written as 32 hex digits, plus the terminator.
  char text[33] = {};
  SDL_JoystickGetGUIDString(guid, text, sizeof(text));
  return text;
}

}  // namespace

std::vector<JoystickId> Gamepads() {
  std::vector<JoystickId> ids;
  const int count = SDL_NumJoysticks();
  for (int i = 0; i < count; ++i) {
    if (!SDL_IsGameController(i)) continue;
    const JoystickId id = SDL_JoystickGetDeviceInstanceID(i);
    // A negative id means the device went away while the list was being read.
    if (id >= 0) ids.push_back(id);
  }
  return ids;
}

Gamepad* OpenGamepad(JoystickId id) {
  const int index = IndexOf(id);
  // Sets SDL's error text, which LastError returns, and then yields null.
  if (index < 0) return SDL_SetError("no gamepad %d", int(id)), nullptr;
  // SDL counts how often a controller is opened, so each successful open needs its own
  // CloseGamepad.
  return reinterpret_cast<Gamepad*>(SDL_GameControllerOpen(index));
}

void CloseGamepad(Gamepad* pad) {
  if (pad) SDL_GameControllerClose(Native(pad));
}

JoystickId GamepadId(Gamepad* pad) {
  return pad ? SDL_JoystickInstanceID(SDL_GameControllerGetJoystick(Native(pad))) : -1;
}

bool GamepadButton(Gamepad* pad, int button) {
  // The range is checked before the cast, so SDL never sees a number outside the known buttons.
  if (!pad || button < 0 || button >= kGamepadButtonCount) return false;
  return SDL_GameControllerGetButton(Native(pad), SDL_GameControllerButton(button)) != 0;
}

int16_t GamepadAxis(Gamepad* pad, int axis) {
  if (!pad || axis < 0 || axis >= kGamepadAxisCount) return 0;
  return SDL_GameControllerGetAxis(Native(pad), SDL_GameControllerAxis(axis));
}

std::string GamepadGuidText(JoystickId id) {
  const int index = IndexOf(id);
  return index < 0 ? std::string() : GuidText(SDL_JoystickGetDeviceGUID(index));
}

// Gathers the GUIDs in list order up to and including the asked gamepad, whose place is then the
// last one. With ids 4, 7 and 9, asking for 7 passes the GUIDs of 4 and 7 and place 1; gamepads
// later in the list have no influence. An id that is not listed gives empty text.
std::string GamepadIdentity(JoystickId id) {
  std::vector<std::string> guids;
  for (JoystickId other : Gamepads()) {
    guids.push_back(GamepadGuidText(other));
    if (other == id) return recomp::PadIdentity(guids, guids.size() - 1);
  }
  return {};
}

std::string GamepadNameForId(JoystickId id) {
  const int index = IndexOf(id);
  const char* name = index < 0 ? nullptr : SDL_GameControllerNameForIndex(index);
  return name ? name : "";
}

int GamepadButtonFromString(const char* name) {
  const int button = name ? int(SDL_GameControllerGetButtonFromString(name)) : kGamepadButtonInvalid;
  // SDL's answer for an unknown name and a button beyond this layer's count both end up as
  // invalid.
  return button >= 0 && button < kGamepadButtonCount ? button : kGamepadButtonInvalid;
}

int GamepadAxisFromString(const char* name) {
  const int axis = name ? int(SDL_GameControllerGetAxisFromString(name)) : kGamepadAxisInvalid;
  return axis >= 0 && axis < kGamepadAxisCount ? axis : kGamepadAxisInvalid;
}

const char* GamepadButtonName(int button) {
  if (button < 0 || button >= kGamepadButtonCount) return nullptr;
  return SDL_GameControllerGetStringForButton(SDL_GameControllerButton(button));
}

const char* GamepadAxisName(int axis) {
  if (axis < 0 || axis >= kGamepadAxisCount) return nullptr;
  return SDL_GameControllerGetStringForAxis(SDL_GameControllerAxis(axis));
}

}  // namespace recomp::sdl
