// The stored names must be the platform's own, or the two programs would disagree with a file
// written by an older launcher.
#include <SDL.h>
#include <gtest/gtest.h>

#include "shared/input/input_names.h"

namespace {

TEST(InputNames, AreThePlatformsNames) {
  // Compares each number with SDL itself, so no expected names are listed here.
  for (int32_t s = 0; s < recomp::kScancodeCount; ++s) {
    EXPECT_EQ(recomp::ScancodeName(s), SDL_GetScancodeName(SDL_Scancode(s))) << s;
    // Numbers without a name have nothing to look up.
    if (!recomp::ScancodeName(s).empty()) {
      const std::string name(recomp::ScancodeName(s));
      // Compared with SDL's answer and not with s, because a name shared by two scancodes leads
      // back to only one of them.
      EXPECT_EQ(recomp::ScancodeFromName(name), int32_t(SDL_GetScancodeFromName(name.c_str()))) << name;
    }
  }
  // Runs from -1 to one past the last button; where SDL gives null the table must give an empty
  // name.
  for (int32_t b = -1; b <= SDL_CONTROLLER_BUTTON_MAX; ++b) {
    const char* word = SDL_GameControllerGetStringForButton(SDL_GameControllerButton(b));
    EXPECT_EQ(recomp::PadButtonName(b), word ? word : "") << b;
    if (word) {
      EXPECT_EQ(recomp::PadButtonFromName(word), b);
    }
  }
  for (int32_t a = -1; a <= SDL_CONTROLLER_AXIS_MAX; ++a) {
    const char* word = SDL_GameControllerGetStringForAxis(SDL_GameControllerAxis(a));
    EXPECT_EQ(recomp::PadAxisName(a), word ? word : "") << a;
    if (word) {
      EXPECT_EQ(recomp::PadAxisFromName(word), a);
    }
  }
  // Lookups ignore case, and an unknown name gives 0, SDL's unknown scancode.
  EXPECT_EQ(recomp::ScancodeFromName("return"), recomp::kScancodeReturn);
  EXPECT_EQ(recomp::ScancodeFromName("nothing"), 0);
  EXPECT_EQ(recomp::PadButtonFromName("LeftShoulder"), recomp::kPadLeftShoulder);
}

}  // namespace
