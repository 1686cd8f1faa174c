/*
 * Checks the path from three launcher settings to what a button press does in the menu.
 * MenuButtonChoicesFrom turns the words into choices, OpensMenu and StartSelectHeld decide what
 * brings the menu up, and MenuBits merges keyboard and gamepads into one set of action bits under
 * those choices. ProcessMenuButtonChoices takes the words from the environment, so it is tried in
 * child processes, while the other functions are called directly.
 */
#include "shared/input/menu_buttons.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <vector>

namespace {

using recomp::MenuButtonChoices;

// Words must match exactly, including case: "East" and "Guide" fall back to the defaults, as null
// does. Shoulder tabs are on unless the word is exactly "0", so "00" and "no" leave them on.
TEST(MenuButtonChoices, FromTheLaunchersWords) {
  const struct {
    const char* button;
    const char* confirm;
    const char* tabs;
    MenuButtonChoices expected;
  } kCases[] = {
      {nullptr, nullptr, nullptr, {recomp::kMenuGuideOrStick, false, true}},
      {"guide-stick", "south", "1", {recomp::kMenuGuideOrStick, false, true}},
      {"guide", "east", "0", {recomp::kMenuGuide, true, false}},
      {"chord", "East", "00", {recomp::kMenuChord, false, true}},
      {"Guide", "", "no", {recomp::kMenuGuideOrStick, false, true}},
  };
  for (const auto& c : kCases) {
    SCOPED_TRACE(std::string(c.button ? c.button : "-") + " " + (c.confirm ? c.confirm : "-") + " " +
                 (c.tabs ? c.tabs : "-"));
    EXPECT_EQ(recomp::MenuButtonChoicesFrom(c.button, c.confirm, c.tabs), c.expected);
  }
  EXPECT_STREQ(recomp::kMenuButtonModes[2].label, "Start+Select only");
}

TEST(MenuButtonChoices, WhichButtonsOpenTheMenu) {
  const struct {
    recomp::MenuButtonMode mode;
    bool guide, stick;
  } kCases[] = {{recomp::kMenuGuideOrStick, true, true}, {recomp::kMenuGuide, true, false},
                {recomp::kMenuChord, false, false}};
  for (const auto& c : kCases) {
    const MenuButtonChoices choices{c.mode, false, true};
    EXPECT_EQ(recomp::OpensMenu(recomp::kPadGuide, choices), c.guide) << c.mode;
    EXPECT_EQ(recomp::OpensMenu(recomp::kPadLeftStick, choices), c.stick) << c.mode;
    // Start and the right stick open nothing in any mode; Start counts only together with Back,
    // through StartSelectHeld.
    EXPECT_FALSE(recomp::OpensMenu(recomp::kPadStart, choices));
    EXPECT_FALSE(recomp::OpensMenu(recomp::kPadRightStick, choices));
  }
  recomp::PadState pad;
  pad.buttons[recomp::kPadStart] = true;
  EXPECT_FALSE(recomp::StartSelectHeld(pad));
  pad.buttons[recomp::kPadBack] = true;
  EXPECT_TRUE(recomp::StartSelectHeld(pad));
}

// The variables are read once per process, so each reading runs in a child of its own, which says
// in its exit code what the buttons did there.
int WhatTheButtonsDo() {
  const MenuButtonChoices& choices = recomp::ProcessMenuButtonChoices();
  recomp::PadState east, shoulder;
  east.buttons[recomp::kPadEast] = true;
  shoulder.buttons[recomp::kPadRightShoulder] = true;
  // Each answer has its own bit, so one exit code carries all four. The last two compare for
  // equality, so an extra action bit from the same button also clears them.
  return (recomp::OpensMenu(recomp::kPadGuide, choices) ? 1 : 0) |
         (recomp::OpensMenu(recomp::kPadLeftStick, choices) ? 2 : 0) |
         (recomp::MenuBits(nullptr, 0, &east, 1, choices) == recomp::kMenuConfirm ? 4 : 0) |
         (recomp::MenuBits(nullptr, 0, &shoulder, 1, choices) == recomp::kMenuTabAfter ? 8 : 0);
}

TEST(MenuButtonChoicesDeathTest, TheEnvironmentChangesWhatTheButtonsDo) {
  // The threadsafe style starts the test program afresh for each child, so no choices read earlier
  // in the parent are inherited. The variables are set inside the child's statement, which leaves
  // the parent's environment alone.
  GTEST_FLAG_SET(death_test_style, "threadsafe");
  const struct {
    const char* button;
    const char* confirm;
    const char* tabs;
    int code;
  } kCases[] = {{nullptr, nullptr, nullptr, 1 | 2 | 8},
                {"chord", "east", "0", 4},
                {"guide", "south", "1", 1 | 8},
                {"guide-stick", "east", "00", 1 | 2 | 4 | 8}};
  for (const auto& c : kCases) {
    EXPECT_EXIT(
        {
          const auto put = [](const char* name, const char* value) {
            // Removing the variable for a null case matters, because the child would otherwise see
            // a value set in the shell that started the tests.
            if (value) ::setenv(name, value, 1); else ::unsetenv(name);
          };
          put("RECOMP_MENU_BUTTON", c.button);
          put("RECOMP_MENU_CONFIRM", c.confirm);
          put("RECOMP_MENU_TABS", c.tabs);
          std::exit(WhatTheButtonsDo());
        },
        ::testing::ExitedWithCode(c.code), "")
        << (c.button ? c.button : "-");
  }
}

struct Held {
  std::vector<int32_t> keys;
  std::vector<int32_t> buttons;
  int16_t stick_x = 0, stick_y = 0;
};

// The held buttons go on the second of two pads while the first stays idle, so a MenuBits that
// read only the first pad would fail. Without a pad the same array is passed with a count of 0.
uint32_t Bits(const Held& held, const MenuButtonChoices& choices, bool with_pad = true) {
  std::vector<uint8_t> keys(recomp::kScancodeCount, 0);
  for (int32_t k : held.keys) keys[size_t(k)] = 1;
  recomp::PadState pads[2];
  for (int32_t b : held.buttons) pads[1].buttons[b] = true;
  pads[1].axes[recomp::kPadLeftX] = held.stick_x;
  pads[1].axes[recomp::kPadLeftY] = held.stick_y;
  return recomp::MenuBits(keys.data(), int(keys.size()), pads, with_pad ? 2 : 0, choices);
}

// The stick counts only beyond 16384 in either direction: -16385 and 16385 give left and down,
// while exactly 16384 and -16384 give nothing. Alt cancels Return but not Space, and switching the
// shoulder tabs off leaves Q and E working.
TEST(MenuBits, KeysAndEveryGamepad) {
  using namespace recomp;
  const MenuButtonChoices plain{}, east{kMenuGuideOrStick, true, true}, no_tabs{kMenuGuideOrStick, false, false};
  const struct {
    const char* what;
    Held held;
    MenuButtonChoices choices;
    uint32_t bits;
  } kCases[] = {
      {"arrows", {{kScancodeUp, kScancodeRight}, {}}, plain, kMenuUp | kMenuRight},
      {"return confirms", {{kScancodeReturn}, {}}, plain, kMenuConfirm},
      {"alt+return does not", {{kScancodeReturn, kScancodeRightAlt}, {}}, plain, 0},
      {"alt does not stop space", {{kScancodeSpace, kScancodeLeftAlt}, {}}, plain, kMenuConfirm},
      {"keypad enter, backspace", {{kScancodeKeypadEnter, kScancodeBackspace}, {}}, plain, kMenuConfirm | kMenuBack},
      {"q and e change tabs even without shoulder tabs", {{kScancodeQ, kScancodeE}, {}}, no_tabs,
       kMenuTabBefore | kMenuTabAfter},
      {"delete and h", {{kScancodeDelete, kScancodeH}, {}}, plain, kMenuThird | kMenuFourth},
      {"south confirms", {{}, {kPadSouth}}, plain, kMenuConfirm},
      {"east goes back", {{}, {kPadEast}}, plain, kMenuBack},
      {"east confirms with east", {{}, {kPadEast}}, east, kMenuConfirm},
      {"south goes back with east", {{}, {kPadSouth}}, east, kMenuBack},
      {"shoulders change tabs", {{}, {kPadLeftShoulder, kPadRightShoulder}}, plain, kMenuTabBefore | kMenuTabAfter},
      {"shoulders without shoulder tabs", {{}, {kPadLeftShoulder, kPadRightShoulder}}, no_tabs, 0},
      {"west and north", {{}, {kPadWest, kPadNorth}}, plain, kMenuThird | kMenuFourth},
      {"d-pad", {{}, {kPadDpadDown, kPadDpadLeft}}, plain, kMenuDown | kMenuLeft},
      {"stick past half", {{}, {}, -16385, 16385}, plain, kMenuLeft | kMenuDown},
      {"stick at half", {{}, {}, 16384, -16384}, plain, 0},
      {"keys and pad together", {{kScancodeUp}, {kPadSouth}}, plain, kMenuUp | kMenuConfirm},
  };
  for (const auto& c : kCases) EXPECT_EQ(Bits(c.held, c.choices), c.bits) << c.what;
  // South is still pressed in the array here, so a result of 0 shows that the count is respected.
  EXPECT_EQ(Bits({{}, {kPadSouth}}, plain, false), 0u);
  // Null pointers are accepted when their counts are 0.
  EXPECT_EQ(recomp::MenuBits(nullptr, 0, nullptr, 0, plain), 0u);
}

}  // namespace
