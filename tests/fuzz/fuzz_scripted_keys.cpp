// Reads arbitrary bytes as the scripted keys of the window's environment, and each word's point.
#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

#include "port/window/scripted_keys.h"
#include "tests/support/fuzz_seeds.h"

std::vector<std::vector<uint8_t>> FuzzSeeds() {
  // Mixes whole entries with an empty one, a bare number, a word without a number and a word
  // holding a second "=".
  const std::string seed = ",5,:QUIT,120:P,121:P,5:CLICK=320x240,10:FEATURE=display_shader=3,30:SHOT=/tmp/a.png,7:MENUKEYS=ddda";
  return {std::vector<uint8_t>(seed.begin(), seed.end())};
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  const std::string_view text(reinterpret_cast<const char*>(data), size);
  size_t words = 0;
  for (const port::ScriptedKey& key : port::ParseScriptedKeys(text)) {
    // Each word is charged one byte more for its comma. The last has none, hence size + 1 below:
    // words "ab" and "cd" count 6 against the 5 bytes of "ab,cd".
    words += key.word.size() + 1;
    float x = 0, y = 0;
    port::ScriptedPoint(key.word, x, y);
    port::ScriptedKeyScancode(key.word);
    for (char c : key.word) port::ScriptedMenuBit(c);
  }
  if (words > size + 1) __builtin_trap();
  return 0;
}
