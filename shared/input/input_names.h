// The names by which keys and gamepad inputs are stored in settings files. They are the platform
// layer's own names (its scancode names and gamepad words), held here so that both programs read and
// write them without the platform: the numbers behind a name differ between its versions, the names
// do not.
#pragma once

#include <cstdint>
#include <string_view>

namespace recomp {

// Keyboard states are indexed by scancode; this many places cover every scancode.
inline constexpr int kScancodeCount = 512;

inline constexpr int32_t kScancodeA = 4;
inline constexpr int32_t kScancodeC = 6;
inline constexpr int32_t kScancodeD = 7;
inline constexpr int32_t kScancodeE = 8;
inline constexpr int32_t kScancodeH = 11;
inline constexpr int32_t kScancodeQ = 20;
inline constexpr int32_t kScancodeS = 22;
inline constexpr int32_t kScancodeX = 27;
inline constexpr int32_t kScancodeZ = 29;
inline constexpr int32_t kScancodeReturn = 40;
inline constexpr int32_t kScancodeBackspace = 42;
inline constexpr int32_t kScancodeSpace = 44;
inline constexpr int32_t kScancodeDelete = 76;
inline constexpr int32_t kScancodeRight = 79;
inline constexpr int32_t kScancodeLeft = 80;
inline constexpr int32_t kScancodeDown = 81;
inline constexpr int32_t kScancodeUp = 82;
inline constexpr int32_t kScancodeKeypadEnter = 88;
inline constexpr int32_t kScancodeLeftAlt = 226;
inline constexpr int32_t kScancodeRightAlt = 230;

// Gamepad buttons by position (south, east, west, north for the face buttons), numbered as the
// platform numbers them.
enum PadButton : int32_t {
  kPadSouth = 0,
  kPadEast = 1,
  kPadWest = 2,
  kPadNorth = 3,
  kPadBack = 4,
  kPadGuide = 5,
  kPadStart = 6,
  kPadLeftStick = 7,
  kPadRightStick = 8,
  kPadLeftShoulder = 9,
  kPadRightShoulder = 10,
  kPadDpadUp = 11,
  kPadDpadDown = 12,
  kPadDpadLeft = 13,
  kPadDpadRight = 14,
  kPadButtonCount = 21,
};

enum PadAxis : int32_t {
  kPadLeftX = 0,
  kPadLeftY = 1,
  kPadRightX = 2,
  kPadRightY = 3,
  kPadLeftTrigger = 4,
  kPadRightTrigger = 5,
  kPadAxisCount = 6,
};

// The scancode's name ("Up", "Return", "Left Shift"); empty for 0 and for scancodes without one.
std::string_view ScancodeName(int32_t scancode);
// The first scancode with this name, letter case ignored; 0 when no scancode has it.
int32_t ScancodeFromName(std::string_view name);

// The button's word ("a", "dpup", "leftshoulder"); empty for numbers that are no button.
std::string_view PadButtonName(int32_t button);
// The button with this word, letter case ignored; -1 when none.
int32_t PadButtonFromName(std::string_view name);

// The axis's word ("leftx", "lefttrigger"); empty for numbers that are no axis.
std::string_view PadAxisName(int32_t axis);
int32_t PadAxisFromName(std::string_view name);

}  // namespace recomp
