// The game's speeds, from an eighth of the console's rate to eight times it, as the window, the HUD
// and run-ahead read and step them; and the slot line the window's HUD shows.
#include <algorithm>

#include "port/menu/port_menu.h"

namespace port {

const Menu::Speed Menu::kSpeeds[Menu::kSpeedCount] = {
    {"1/8", 1, 8}, {"1/6", 1, 6}, {"1/4", 1, 4}, {"1/3", 1, 3}, {"1/2", 1, 2}, {"3/4", 3, 4}, {"Full", 1, 1},
    {"1.5x", 3, 2}, {"2x", 2, 1}, {"3x", 3, 1}, {"4x", 4, 1}, {"6x", 6, 1}, {"8x", 8, 1},
};

Menu::Speed Menu::Rate() const {
  if (matchMode) return kSpeeds[kFullSpeed];
  const int s = menu.speed;
  return kSpeeds[s < 0 ? kFullSpeed : std::min(s, kSpeedCount - 1)];
}

void Menu::Faster(int steps) {
  if (matchMode) return;
  if (!configured) Configure(true);
  menu.SetSpeed(menu.speed + steps);
}

void Menu::SetFullSpeed() {
  if (!configured) Configure(true);
  menu.SetSpeed(kFullSpeed);
}

void Menu::ConfigureSpeeds() {
  if (!configured) Configure(true);
}

std::string Menu::SlotLine(int slot) {
  if (!configured) Configure(withStates);
  return menu.SlotLine(slot);
}

}  // namespace port
