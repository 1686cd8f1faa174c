// Joysticks by instance id, gamepad mappings, and joysticks made by the program itself.
#include <cstring>

#include "shared/sdl/compat.h"

namespace recomp::sdl {

namespace {

SDL_Joystick* Native(Joystick* joystick) { return reinterpret_cast<SDL_Joystick*>(joystick); }

// The device's place in the system's list; -1 when no joystick has the id.
int JoystickIndexOf(JoystickId id) {
  // Unlike the lookup for gamepads, this takes a device whether or not it has a gamepad mapping.
  // The place holds only until the list changes, so it is used at once and not kept.
  const int count = SDL_NumJoysticks();
  for (int i = 0; i < count; ++i) {
    if (SDL_JoystickGetDeviceInstanceID(i) == id) return i;
  }
  return -1;
}

GamepadType TypeFrom(SDL_GameControllerType type) {
  switch (type) {
    case SDL_CONTROLLER_TYPE_XBOX360: return kGamepadTypeXbox360;
    case SDL_CONTROLLER_TYPE_XBOXONE: return kGamepadTypeXboxOne;
    case SDL_CONTROLLER_TYPE_PS3: return kGamepadTypePs3;
    case SDL_CONTROLLER_TYPE_PS4: return kGamepadTypePs4;
    case SDL_CONTROLLER_TYPE_PS5: return kGamepadTypePs5;
    case SDL_CONTROLLER_TYPE_NINTENDO_SWITCH_PRO: return kGamepadTypeSwitchPro;
    case SDL_CONTROLLER_TYPE_NINTENDO_SWITCH_JOYCON_LEFT: return kGamepadTypeJoyConLeft;
    case SDL_CONTROLLER_TYPE_NINTENDO_SWITCH_JOYCON_RIGHT: return kGamepadTypeJoyConRight;
    case SDL_CONTROLLER_TYPE_NINTENDO_SWITCH_JOYCON_PAIR: return kGamepadTypeJoyConPair;
    case SDL_CONTROLLER_TYPE_UNKNOWN: return kGamepadTypeUnknown;
    // A controller SDL recognises but that has no kind of its own here counts as a standard
    // gamepad; unknown stays apart in the case above.
    default: return kGamepadTypeStandard;
  }
}

}  // namespace

// Lists gamepads as well, since SDL treats each of them as a joystick too; IsGamepad tells them
// apart.
std::vector<JoystickId> Joysticks() {
  std::vector<JoystickId> ids;
  const int count = SDL_NumJoysticks();
  for (int i = 0; i < count; ++i) {
    const JoystickId id = SDL_JoystickGetDeviceInstanceID(i);
    if (id >= 0) ids.push_back(id);
  }
  return ids;
}

Joystick* OpenJoystick(JoystickId id) {
  const int index = JoystickIndexOf(id);
  if (index < 0) return SDL_SetError("no joystick %d", int(id)), nullptr;
  // Opens are counted by SDL, so each one needs a matching CloseJoystick.
  return reinterpret_cast<Joystick*>(SDL_JoystickOpen(index));
}

void CloseJoystick(Joystick* joystick) {
  if (joystick) SDL_JoystickClose(Native(joystick));
}

// Finds a joystick that is already open and gives null otherwise. It does not add to the open
// count, so its result calls for no CloseJoystick of its own.
Joystick* JoystickFromId(JoystickId id) { return reinterpret_cast<Joystick*>(SDL_JoystickFromInstanceID(id)); }

JoystickId JoystickIdOf(Joystick* joystick) { return joystick ? SDL_JoystickInstanceID(Native(joystick)) : 0; }

int JoystickButtonCount(Joystick* joystick) { return joystick ? SDL_JoystickNumButtons(Native(joystick)) : 0; }
int JoystickAxisCount(Joystick* joystick) { return joystick ? SDL_JoystickNumAxes(Native(joystick)) : 0; }
int JoystickHatCount(Joystick* joystick) { return joystick ? SDL_JoystickNumHats(Native(joystick)) : 0; }

int16_t JoystickAxis(Joystick* joystick, int axis) {
  return joystick ? SDL_JoystickGetAxis(Native(joystick), axis) : 0;
}

// An axis can truly start at 0, so a missing value is told by an empty optional and not by a
// number. It is empty for a null joystick, for an axis that does not exist and while SDL has no
// first value for the axis.
std::optional<int16_t> JoystickAxisInitialState(Joystick* joystick, int axis) {
  Sint16 value = 0;
  if (!joystick || !SDL_JoystickGetAxisInitialState(Native(joystick), axis, &value)) return std::nullopt;
  return value;
}

std::string JoystickGuidText(JoystickId id) {
  const int index = JoystickIndexOf(id);
  if (index < 0) return {};
  char text[33] = {};
  SDL_JoystickGetGUIDString(SDL_JoystickGetDeviceGUID(index), text, sizeof(text));
  return text;
}

std::string JoystickNameForId(JoystickId id) {
  const int index = JoystickIndexOf(id);
  const char* name = index < 0 ? nullptr : SDL_JoystickNameForIndex(index);
  return name ? name : "";
}

bool IsGamepad(JoystickId id) {
  const int index = JoystickIndexOf(id);
  return index >= 0 && SDL_IsGameController(index);
}

// SDL allocates the mapping string, so it is copied and then freed. An unknown id and a device
// without a mapping both give empty text.
std::string GamepadMappingForId(JoystickId id) {
  const int index = JoystickIndexOf(id);
  char* mapping = index < 0 ? nullptr : SDL_GameControllerMappingForDeviceIndex(index);
  if (!mapping) return {};
  std::string text = mapping;
  SDL_free(mapping);
  return text;
}

GamepadType GamepadTypeForId(JoystickId id) {
  const int index = JoystickIndexOf(id);
  // The type is asked for only when a mapping makes the device a gamepad; a plain joystick is
  // reported as unknown.
  if (index < 0 || !SDL_IsGameController(index)) return kGamepadTypeUnknown;
  return TypeFrom(SDL_GameControllerTypeForIndex(index));
}

// Gives 1 for a new mapping, 0 when an existing one was updated and -1 on failure, so 0 is not an
// error.
int AddGamepadMapping(const std::string& line) { return SDL_GameControllerAddMapping(line.c_str()); }

// Gives the number of mappings added, or -1 when the file could not be read.
int AddGamepadMappingsFromFile(const std::string& path) { return SDL_GameControllerAddMappingsFromFile(path.c_str()); }

std::string Platform() { return SDL_GetPlatform(); }

// SDL does not clear this text when a later call succeeds, so it says something only right after a
// call that failed.
std::string LastError() { return SDL_GetError(); }

// Makes a joystick the program drives itself and returns its id, or -1. To feed it, open the id
// with OpenJoystick, set values with the SetVirtual functions and let UpdateJoysticks or the event
// loop apply them.
JoystickId AttachVirtualJoystick(const VirtualJoystickDesc& desc) {
  SDL_VirtualJoystickDesc native;
  // Zeroing leaves the callbacks and the fields not set below empty. The version must be filled
  // in, since SDL checks it to know the layout of the record.
  std::memset(&native, 0, sizeof(native));
  native.version = SDL_VIRTUAL_JOYSTICK_DESC_VERSION;
  native.type = desc.gamepad ? SDL_JOYSTICK_TYPE_GAMECONTROLLER : SDL_JOYSTICK_TYPE_UNKNOWN;
  native.naxes = static_cast<Uint16>(desc.axes);
  native.nbuttons = static_cast<Uint16>(desc.buttons);
  native.nhats = static_cast<Uint16>(desc.hats);
  native.vendor_id = desc.vendor;
  native.product_id = desc.product;
  // With a null name SDL picks one of its own.
  native.name = desc.name.empty() ? nullptr : desc.name.c_str();
  const int index = SDL_JoystickAttachVirtualEx(&native);
  // SDL answers with a place in the list, which is turned into the id at once because places
  // shift.
  return index < 0 ? -1 : SDL_JoystickGetDeviceInstanceID(index);
}

bool DetachVirtualJoystick(JoystickId id) {
  const int index = JoystickIndexOf(id);
  return index >= 0 && SDL_JoystickDetachVirtual(index) == 0;
}

// The new state is held back until the next joystick update, so reading the button straight away
// still gives the old one. The same goes for axes and hats.
bool SetVirtualButton(Joystick* joystick, int button, bool down) {
  return joystick && SDL_JoystickSetVirtualButton(Native(joystick), button, down ? SDL_PRESSED : SDL_RELEASED) == 0;
}

bool SetVirtualAxis(Joystick* joystick, int axis, int16_t value) {
  return joystick && SDL_JoystickSetVirtualAxis(Native(joystick), axis, value) == 0;
}

// `bits` combines SDL's hat directions: up 1, right 2, down 4, left 8, and 0 for centred.
bool SetVirtualHat(Joystick* joystick, int hat, int bits) {
  return joystick && SDL_JoystickSetVirtualHat(Native(joystick), hat, static_cast<Uint8>(bits)) == 0;
}

// Applies pending virtual input and refreshes the open joysticks, for programs that read states
// without running the event loop.
void UpdateJoysticks() { SDL_JoystickUpdate(); }

}  // namespace recomp::sdl
