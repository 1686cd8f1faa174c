// The menu's hotkeys: the "hotkeys" line of the settings file's "menu" section, read each time the
// normal menu is configured. The window's own fixed keys do the work in this program, so no event
// reaches the bindings yet.

#include "port/menu/port_menu.h"
#include "shared/settings/feature_settings.h"
#include "shared/settings/ini.h"
#include "shared/input/input_names.h"
#include "shared/sdl/compat.h"

namespace port {

std::map<std::string, recomp::Hotkey> Menu::ParseHotkeys(const std::string& line) {
  std::map<std::string, recomp::Hotkey> bindings;
  size_t start = 0;
  while (start <= line.size()) {
    size_t comma = line.find(',', start);
    if (comma == std::string::npos) comma = line.size();
    const std::string item = line.substr(start, comma - start);
    start = comma + 1;
    if (item.empty()) continue;
    const size_t first = item.find(':');
    if (first == std::string::npos || first + 1 >= item.size()) continue;
    const size_t second = item.find(':', first + 1);
    if (second == std::string::npos) continue;
    const std::string action = item.substr(0, first);
    const std::string kind = item.substr(first + 1, second - first - 1);
    const std::string name = item.substr(second + 1);
    recomp::Hotkey binding;
    if (kind == "key") {
      binding.key = recomp::ScancodeFromName(name);
    } else if (kind == "button") {
      binding.button = recomp::PadButtonFromName(name);
    }
    if (!action.empty() && (binding.key != 0 || binding.button != -1)) bindings[action] = binding;
  }
  return bindings;
}

void Menu::LoadHotkeys() {
  hotkeysLoaded = true;
  if (settingsPath.empty()) return;
  recomp::Ini file{settingsPath};
  file.load();
  hotkeys = ParseHotkeys(file.get(recomp::kMenuSection, recomp::kHotkeysKey));
}

bool Menu::HotkeyListen(const recomp::sdl::Event&, const std::function<std::string(recomp::Hotkey)>&) { return false; }

std::string Menu::HotkeyPress(const recomp::sdl::Event&) { return {}; }

}  // namespace port
