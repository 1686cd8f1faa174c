/*
 * Folds the keyboard and the gamepads into one set of menu bits, and decides from a set of choices
 * which button opens the menu. MenuBits ORs together what each source holds at the moment of the
 * call and keeps nothing between calls, so telling a fresh press from a held one is left to the
 * caller.
 */
#include "shared/input/menu_buttons.h"

#include <cstdlib>
#include <cstring>

namespace recomp {

namespace {

// Half of a stick's 16-bit travel; the deflection must go strictly past it, so a resting or
// slightly drifting stick gives no direction.
constexpr int16_t kStickHeld = 16384;

// Only the upper bound is tested, so the scancode must not be negative; KeyboardBits passes named
// constants.
bool KeyDown(const uint8_t* keys, int key_count, int32_t scancode) {
  return keys && scancode < key_count && keys[scancode];
}

uint32_t KeyboardBits(const uint8_t* keys, int key_count) {
  if (!keys) return 0;
  const auto down = [&](int32_t scancode) { return KeyDown(keys, key_count, scancode); };
  // Alt+Return belongs to the window (full screen), not to the menu.
  const bool alt = down(kScancodeLeftAlt) || down(kScancodeRightAlt);
  uint32_t bits = 0;
  if (down(kScancodeUp)) bits |= kMenuUp;
  if (down(kScancodeDown)) bits |= kMenuDown;
  if (down(kScancodeLeft)) bits |= kMenuLeft;
  if (down(kScancodeRight)) bits |= kMenuRight;
  // Alt holds back Return only; Space and Keypad Enter confirm regardless.
  if (down(kScancodeSpace) || down(kScancodeKeypadEnter) || (down(kScancodeReturn) && !alt)) bits |= kMenuConfirm;
  if (down(kScancodeBackspace)) bits |= kMenuBack;
  if (down(kScancodeQ)) bits |= kMenuTabBefore;
  if (down(kScancodeE)) bits |= kMenuTabAfter;
  if (down(kScancodeDelete)) bits |= kMenuThird;
  if (down(kScancodeH)) bits |= kMenuFourth;
  return bits;
}

uint32_t PadBits(const PadState& pad, const MenuButtonChoices& choices) {
  uint32_t bits = 0;
  const int16_t x = pad.Axis(kPadLeftX), y = pad.Axis(kPadLeftY);
  // The vertical axis is negative upwards, hence up lies below minus the threshold.
  if (pad.Held(kPadDpadUp) || y < -kStickHeld) bits |= kMenuUp;
  if (pad.Held(kPadDpadDown) || y > kStickHeld) bits |= kMenuDown;
  if (pad.Held(kPadDpadLeft) || x < -kStickHeld) bits |= kMenuLeft;
  if (pad.Held(kPadDpadRight) || x > kStickHeld) bits |= kMenuRight;
  // The two swap together, so confirm and back never fall on the same button.
  const int32_t confirm = choices.confirm_east ? kPadEast : kPadSouth;
  const int32_t back = choices.confirm_east ? kPadSouth : kPadEast;
  if (pad.Held(confirm)) bits |= kMenuConfirm;
  if (pad.Held(back)) bits |= kMenuBack;
  if (choices.shoulder_tabs && pad.Held(kPadLeftShoulder)) bits |= kMenuTabBefore;
  if (choices.shoulder_tabs && pad.Held(kPadRightShoulder)) bits |= kMenuTabAfter;
  if (pad.Held(kPadWest)) bits |= kMenuThird;
  if (pad.Held(kPadNorth)) bits |= kMenuFourth;
  return bits;
}

}  // namespace

MenuButtonMode MenuButtonModeFrom(std::string_view word) {
  for (const MenuButtonModeRow& row : kMenuButtonModes)
    if (word == row.word) return row.mode;
  return kMenuGuideOrStick;
}

MenuButtonChoices MenuButtonChoicesFrom(const char* button, const char* confirm, const char* tabs) {
  MenuButtonChoices choices;
  choices.mode = MenuButtonModeFrom(button ? button : "");
  choices.confirm_east = confirm && std::strcmp(confirm, "east") == 0;
  // Tabs stay on unless the text is exactly "0"; null or any other word leaves them on.
  choices.shoulder_tabs = !(tabs && std::strcmp(tabs, "0") == 0);
  return choices;
}

const MenuButtonChoices& ProcessMenuButtonChoices() {
  // The environment is read on the first call only, so later changes to it have no effect.
  static const MenuButtonChoices choices = MenuButtonChoicesFrom(
      std::getenv("RECOMP_MENU_BUTTON"), std::getenv("RECOMP_MENU_CONFIRM"), std::getenv("RECOMP_MENU_TABS"));
  return choices;
}

// Under kMenuChord neither button opens the menu; the left stick does so only under
// kMenuGuideOrStick.
bool OpensMenu(int32_t button, const MenuButtonChoices& choices) {
  if (button == kPadGuide) return choices.mode != kMenuChord;
  if (button == kPadLeftStick) return choices.mode == kMenuGuideOrStick;
  return false;
}

bool StartSelectHeld(const PadState& pad) { return pad.Held(kPadStart) && pad.Held(kPadBack); }

uint32_t MenuBits(const uint8_t* keys, int key_count, const PadState* pads, int pad_count,
                  const MenuButtonChoices& choices) {
  uint32_t bits = KeyboardBits(keys, key_count);
  for (int i = 0; pads && i < pad_count; ++i) bits |= PadBits(pads[i], choices);
  return bits;
}

}  // namespace recomp
