// Timed words that drive the window without a person at the keyboard (NEMRECOMP_WINDOW_KEYS): each
// entry is a pass number and a word, "120:P,121:P,300:SHOT=/tmp/a.png,400:QUIT".
#pragma once

#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

#include "shared/sdl/compat.h"

namespace port {

struct ScriptedKey {
  uint64_t pass = 0;
  std::string word;
};

// Entries without a ":" are skipped; an unreadable pass number reads as 0, which is never due.
std::vector<ScriptedKey> ParseScriptedKeys(std::string_view text);

// The scancode a key word presses, or recomp::sdl::kScancodeUnknown when the word names no key.
recomp::sdl::Scancode ScriptedKeyScancode(std::string_view word);

// The menu button bit of a MENUKEYS= letter, 0 for any other character.
unsigned ScriptedMenuBit(char letter);

// The x and y after a word's prefix ("%fx%f", 0 where missing).
void ScriptedPoint(const std::string& text, float& x, float& y);

}  // namespace port
