// Which keys and gamepad buttons drive the in-game menu. The launcher chooses how a gamepad opens
// the menu, whether its shoulder buttons change tabs and which face button confirms, and hands the
// choices to the game program in RECOMP_MENU_BUTTON, RECOMP_MENU_TABS and RECOMP_MENU_CONFIRM.
#pragma once

#include <cstdint>
#include <string_view>

#include "shared/input/pad_state.h"

namespace recomp {

// The menu's held bits; the menu's own repeat turns them into presses.
inline constexpr uint32_t kMenuUp = 0x001;
inline constexpr uint32_t kMenuDown = 0x002;
inline constexpr uint32_t kMenuLeft = 0x004;
inline constexpr uint32_t kMenuRight = 0x008;
inline constexpr uint32_t kMenuConfirm = 0x010;
inline constexpr uint32_t kMenuBack = 0x020;
inline constexpr uint32_t kMenuTabBefore = 0x040;
inline constexpr uint32_t kMenuTabAfter = 0x080;
inline constexpr uint32_t kMenuThird = 0x100;
inline constexpr uint32_t kMenuFourth = 0x200;

// How a gamepad opens the menu. Start and Select together open it in every mode.
enum MenuButtonMode : int { kMenuGuideOrStick = 0, kMenuGuide = 1, kMenuChord = 2 };

struct MenuButtonModeRow {
  MenuButtonMode mode;
  const char* word;   // the launcher's setting and the variable's value
  const char* label;  // what the launcher shows
};
inline constexpr MenuButtonModeRow kMenuButtonModes[] = {
    {kMenuGuideOrStick, "guide-stick", "Guide, left-stick click or Start+Select"},
    {kMenuGuide, "guide", "Guide or Start+Select"},
    {kMenuChord, "chord", "Start+Select only"},
};

// The mode whose word is exactly this; any other text is the first mode.
MenuButtonMode MenuButtonModeFrom(std::string_view word);

struct MenuButtonChoices {
  MenuButtonMode mode = kMenuGuideOrStick;
  bool confirm_east = false;  // east confirms and south goes back, else the other way round
  bool shoulder_tabs = true;  // the shoulder buttons change tabs
  friend bool operator==(const MenuButtonChoices&, const MenuButtonChoices&) = default;
};

// The choices from the variables' values (null for a variable that is not set).
MenuButtonChoices MenuButtonChoicesFrom(const char* button, const char* confirm, const char* tabs);

// The choices of this process's environment, read on first use and kept.
const MenuButtonChoices& ProcessMenuButtonChoices();

// Whether the button opens or closes the menu (Start with Select is tested apart).
bool OpensMenu(int32_t button, const MenuButtonChoices& choices);

// Start and Select (back) held together.
bool StartSelectHeld(const PadState& pad);

// The menu bits held on the keyboard (a state indexed by scancode, or null) and the gamepads given.
uint32_t MenuBits(const uint8_t* keys, int key_count, const PadState* pads, int pad_count,
                  const MenuButtonChoices& choices);

}  // namespace recomp
