// Reads arbitrary bytes as the settings file's "hotkeys" line.
#include <cstdint>
#include <string>
#include <vector>

#include "port/menu/port_menu.h"
#include "tests/support/fuzz_seeds.h"

// Feeds raw lines to ParseHotkeys and checks that each pair it returns names an action and binds
// something.
std::vector<std::vector<uint8_t>> FuzzSeeds() {
  const std::string line = "reset:key:F2,,back:button:b,odd::,x:key,shot:key:Left Shift,y:button:a:b";
  return {std::vector<uint8_t>(line.begin(), line.end())};
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  const std::string line(reinterpret_cast<const char*>(data), size);
  // Key 0 and button -1 count as unset here; a binding may leave one of them so, but not both.
  for (const auto& [action, binding] : port::Menu::ParseHotkeys(line))
    if (action.empty() || (binding.key == 0 && binding.button == -1)) __builtin_trap();
  return 0;
}
