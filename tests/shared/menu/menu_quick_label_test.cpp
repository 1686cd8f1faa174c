// The texts of the tabbed menu's quick-action buttons at each layout level, in both looks.
#include "shared/menu/menu_quick_label.h"

#include <gtest/gtest.h>

namespace {

using recomp::Menu;
using recomp::QuickActionLabel;

// Each row is asked for at levels 0 to 5 in the plain look and at level 0 in the capital one.
// Kinds with no quick-action text, the unknown kind 99 among them, must give an empty string.
TEST(QuickActionLabel, EveryKindAtEveryLevel) {
  Menu menu;
  menu.slot = 4;
  menu.config.speeds = {"1/2", "Full", "2x"};
  menu.speed = 2;
  // The callback holds this variable by reference, so setting it to false further down changes the
  // label without a new menu.
  bool muted = true;
  menu.config.muted = [&] { return muted; };
  recomp::MenuItem leave;
  leave.text = "Leave match";
  // The match item sits at index 1 behind a blank one, so a label taken from the wrong index would
  // show. Index 9 lies past the end of these two and must give an empty text.
  menu.items = {recomp::MenuItem{}, leave};

  const struct {
    uint32_t kind;
    uint64_t index;
    const char* full;      // level 0
    const char* small;     // levels 1 and 2
    const char* smallest;  // levels 3 to 5
    const char* crt;       // the upper-case look, level 0
  } kCases[] = {
      {Menu::kRowSaveState, 0, "Save state", "Save", "Save", "SAVE STATE"},
      {Menu::kRowLoadState, 0, "Load state", "Load", "Load", "LOAD STATE"},
      {Menu::kRowSlot, 0, "Slot  < 4 >", "< 4 >", "< 4 >", "< 4 >"},
      {Menu::kRowSpeed, 0, "Speed 2x", "Speed 2x", "Speed 2x", "SPEED 2X"},
      {Menu::kRowItem, 1, "Leave match", "Leave match", "Leave match", "LEAVE MATCH"},
      {Menu::kRowItem, 9, "", "", "", ""},
      {Menu::kRowQuit, 0, "Quit game", "Quit", "Quit", "QUIT GAME"},
      {Menu::kRowResume, 0, "Resume", "Resume", "Resume", "RESUME"},
      {Menu::kRowBack, 0, "< Back", "< Back", "<", "< BACK"},
      {Menu::kRowMute, 0, "Mute On", "Mute On", "Mute On", "MUTE ON"},
      {Menu::kRowResetGame, 0, "Reset game", "Reset", "Reset", "RESET GAME"},
      {Menu::kRowAction, 0, "", "", "", ""},
      {Menu::kRowPage, 0, "", "", "", ""},
      {Menu::kRowFeature, 0, "", "", "", ""},
      {Menu::kRowFavourites, 0, "", "", "", ""},
      {Menu::kRowResetAll, 0, "", "", "", ""},
      {99, 0, "", "", "", ""},
  };
  for (const auto& c : kCases) {
    EXPECT_EQ(QuickActionLabel(menu, c.kind, c.index, 0, false), c.full) << c.kind;
    for (int level : {1, 2}) EXPECT_EQ(QuickActionLabel(menu, c.kind, c.index, level, false), c.small) << c.kind;
    for (int level : {3, 4, 5}) EXPECT_EQ(QuickActionLabel(menu, c.kind, c.index, level, false), c.smallest) << c.kind;
    EXPECT_EQ(QuickActionLabel(menu, c.kind, c.index, 0, true), c.crt) << c.kind;
  }
  // Shortening and capitals combine: level 1 cuts "Save state" to "Save", which then reads "SAVE".
  EXPECT_EQ(QuickActionLabel(menu, Menu::kRowSaveState, 0, 1, true), "SAVE");
  EXPECT_EQ(QuickActionLabel(menu, Menu::kRowBack, 0, 3, true), "<");
  muted = false;
  EXPECT_EQ(QuickActionLabel(menu, Menu::kRowMute, 0, 0, false), "Mute Off");
}

TEST(QuickActionLabel, CapitalsOfTheLatinLetters) {
  // After a C3 byte, the second byte of a small letter loses 0x20, as A9 to 89, for A0 to BE
  // except B7. AA after C2 stays, and a lone C3 comes back although no byte follows it. The split
  // literals keep the hex escape from taking in the b that follows.
  const struct {
    const char* in;
    const char* out;
  } kCases[] = {
      {"Resume", "RESUME"},
      {"caf\xC3\xA9", "CAF\xC3\x89"},          // é becomes É
      {"\xC3\xA0\xC3\xBE", "\xC3\x80\xC3\x9E"},  // the ends of the small letters
      {"a\xC3\xB7" "b", "A\xC3\xB7" "B"},       // the division sign has no capital
      {"\xC3\xBF\xC3\x9F", "\xC3\xBF\xC3\x9F"},  // beyond the range, and a capital already
      {"\xC2\xAA x", "\xC2\xAA X"},
      {"1/2 speed!", "1/2 SPEED!"},
      {"\xC3", "\xC3"},
  };
  for (const auto& c : kCases) EXPECT_EQ(recomp::UpperCaseLabel(c.in), c.out) << c.in;
}

}  // namespace
