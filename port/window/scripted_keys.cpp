/*
 * Turns a script text into timed words, and the words into what the window feeds on: scancodes,
 * menu bits and points. ParseScriptedKeys comes first and only splits; the other functions read
 * one word or a part of it. Malformed input gives a neutral value rather than an error.
 */
#include "port/window/scripted_keys.h"

#include <cstdio>
#include <cstdlib>

namespace port {

namespace {

struct KeyName {
  const char* name;
  int scancode;
};

constexpr KeyName kKeyNames[] = {
    {"P", 19},      {"O", 18},      {"ESC", 41},    {"MINUS", 45},  {"EQUALS", 46},    {"F1", 58},
    {"F2", 59},     {"F3", 60},     {"F4", 61},     {"F5", 62},     {"F6", 63},        {"F7", 64},
    {"F8", 65},     {"F9", 66},     {"F10", 67},    {"F11", 68},    {"F12", 69},       {"UP", 82},
    {"DOWN", 81},   {"LEFT", 80},   {"RIGHT", 79},  {"RETURN", 40}, {"BACKSPACE", 42}, {"Q", 20},
    {"E", 8},
};

}  // namespace

std::vector<ScriptedKey> ParseScriptedKeys(std::string_view text) {
  std::vector<ScriptedKey> keys;
  size_t start = 0;
  while (start < text.size()) {
    size_t end = text.find(',', start);
    if (end == std::string_view::npos) end = text.size();
    const std::string_view entry = text.substr(start, end - start);
    const size_t colon = entry.find(':');
    if (colon != std::string_view::npos) {
      const std::string number(entry.substr(0, colon));
      ScriptedKey key;
      key.pass = std::strtoull(number.c_str(), nullptr, 10);
      // The entry is split at its first colon, so the word may hold more: "5:A=b:c" gives pass 5
      // and "A=b:c". A comma cannot be part of a word.
      key.word = std::string(entry.substr(colon + 1));
      keys.push_back(std::move(key));
    }
    // After the last entry this is one past the size, which ends the loop.
    start = end + 1;
  }
  return keys;
}

recomp::sdl::Scancode ScriptedKeyScancode(std::string_view word) {
  for (const KeyName& k : kKeyNames)
    if (word == k.name) return recomp::sdl::Scancode(k.scancode);
  return recomp::sdl::kScancodeUnknown;
}

unsigned ScriptedMenuBit(char letter) {
  switch (letter) {
    case 'u': return 0x001;
    case 'd': return 0x002;
    case 'l': return 0x004;
    case 'r': return 0x008;
    case 'a': return 0x010;
    case 'b': return 0x020;
    case 'q': return 0x040;
    case 'e': return 0x080;
    default: return 0;
  }
}

void ScriptedPoint(const std::string& text, float& x, float& y) {
  x = y = 0;
  // A part that does not parse keeps its 0: "12" gives x 12 and y 0.
  std::sscanf(text.c_str(), "%fx%f", &x, &y);
}

}  // namespace port
