// The launcher-wide choices of how a gamepad drives menus: which buttons open the game's in-game
// menu, whether the shoulder buttons change tabs and which face button confirms. They live in
// launcher.ini and reach the game program through the environment it inherits.
#pragma once

#include "shared/settings/ini.h"

namespace launcher {

// [launcher] menu_button: 0, 1 or 2 by the words "guide-stick", "guide", "chord"; anything else 0.
int menu_button_setting(const recomp::Ini& ini);
// [launcher] menu_tabs: off only for exactly "0".
bool menu_tabs_setting(const recomp::Ini& ini);
// [launcher] menu_confirm: the right face button confirms only for exactly "east".
bool menu_confirm_east(const recomp::Ini& ini);

// Exports RECOMP_MENU_BUTTON, RECOMP_MENU_TABS and RECOMP_MENU_CONFIRM from the three settings.
void use_menu_settings(const recomp::Ini& ini);

class GameSettings;
// The controllers page's IN-GAME MENU card, each change stored in launcher.ini at once.
void menu_buttons_card(GameSettings& settings, float width);

}  // namespace launcher
