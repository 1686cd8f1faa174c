#include "shared/input/bindings.h"

#include <cstdio>

#include "shared/input/input_names.h"

namespace recomp {

namespace {

struct Warner {
  const Ini& settings;
  std::vector<std::string>* warnings;
  int skipped = 0;
  void operator()(const std::string& section, const std::string& key, const std::string& why) {
    BindingWarning(warnings, "bindings: " + settings.path().string() + ": [" + section + "] " + key + ": " + why +
                                 ", line skipped");
    ++skipped;
  }
};

// Falls back to the earlier binding (false) when the name is unknown.
bool ReadKey(const std::string& value, int32_t& key) {
  if (value == "none") {
    key = 0;
    return true;
  }
  const int32_t scancode = ScancodeFromName(value);
  if (scancode == 0) return false;
  key = scancode;
  return true;
}

// Only the triggers count as axes: a stick's axis is never a button press. A known word that is no
// button and no trigger clears the binding; an unknown word keeps it.
bool ReadPad(const std::string& value, PadInput& input) {
  if (value == "none") {
    input = PadInput{};
    return true;
  }
  const int32_t button = PadButtonFromName(value);
  if (button >= 0) {
    input = PadInput{button, -1};
    return true;
  }
  const int32_t axis = PadAxisFromName(value);
  if (axis < 0) return false;
  input = axis == kPadLeftTrigger || axis == kPadRightTrigger ? PadInput{-1, axis} : PadInput{};
  return true;
}

bool TooLong(const std::string& key, const std::string& value) {
  return key.size() + 1 + value.size() > kMaxBindingLine;
}

int Players(const Bindings& list) { return list.players < kMaxPlayers ? list.players : kMaxPlayers; }
int Inputs(const Bindings& list) { return list.count < kMaxInputs ? list.count : kMaxInputs; }

}  // namespace

void BindingWarning(std::vector<std::string>* warnings, const std::string& line) {
  if (warnings) {
    warnings->push_back(line);
  } else {
    std::fprintf(stderr, "%s\n", line.c_str());
  }
}

std::string KeyboardSection(int player) { return "keyboard" + std::to_string(player + 1); }
std::string GamepadSection(int player) { return "gamepad" + std::to_string(player + 1); }

std::string KeyWord(int32_t scancode) {
  const std::string_view name = ScancodeName(scancode);
  return name.empty() ? "none" : std::string(name);
}

std::string PadWord(PadInput input) {
  std::string_view word;
  if (input.button >= 0) {
    word = PadButtonName(input.button);
  } else if (input.axis >= 0) {
    word = PadAxisName(input.axis);
  }
  return word.empty() ? "none" : std::string(word);
}

BindTable bind_table_from(const Bindings& list) {
  BindTable table;
  for (int p = 0; p < Players(list); ++p) {
    for (int i = 0; i < Inputs(list); ++i) {
      table.keys[p][i] = list.buttons[i].default_keys[p];
      table.pads[p][i] = list.buttons[i].default_pads[p];
    }
  }
  return table;
}

int read_bind_table(const Ini& settings, BindTable& table, const Bindings& list,
                    std::vector<std::string>* warnings) {
  // Looked up through the same rules the writer stores by, so what was written reads back even in a
  // file that repeats a section or a key.
  Warner warn{settings, warnings};
  for (int p = 0; p < Players(list); ++p) {
    const std::string keyboard = KeyboardSection(p);
    const std::string gamepad = GamepadSection(p);
    for (int i = 0; i < Inputs(list); ++i) {
      const std::string name = list.buttons[i].name;
      if (settings.has(keyboard, name)) {
        const std::string value = settings.get(keyboard, name);
        if (TooLong(name, value)) {
          warn(keyboard, name, "over-long line");
        } else if (!ReadKey(value, table.keys[p][i])) {
          warn(keyboard, name, "no key is named \"" + value + "\"");
        }
      }
      if (settings.has(gamepad, name)) {
        const std::string value = settings.get(gamepad, name);
        if (TooLong(name, value)) {
          warn(gamepad, name, "over-long line");
        } else if (!ReadPad(value, table.pads[p][i])) {
          warn(gamepad, name, "no gamepad input is named \"" + value + "\"");
        }
      }
    }
  }
  return warn.skipped;
}

int read_bind_table(const std::string& settings_path, BindTable& table, const Bindings& list) {
  Ini settings(settings_path);
  settings.load();
  return read_bind_table(settings, table, list);
}

void write_bind_table(Ini& settings, const Bindings& list, const BindTable& table) {
  const auto store = [&settings](const std::string& section, const std::string& key, const std::string& value) {
    if (!settings.has(section, key) || settings.get(section, key) != value) settings.set(section, key, value);
  };
  // A section at a time: the file places a setting new to a section after the section's last line,
  // blank ones included, so alternating between two new sections would scatter blank lines.
  for (int p = 0; p < Players(list); ++p) {
    for (int i = 0; i < Inputs(list); ++i)
      store(KeyboardSection(p), list.buttons[i].name, KeyWord(table.keys[p][i]));
    for (int i = 0; i < Inputs(list); ++i)
      store(GamepadSection(p), list.buttons[i].name, PadWord(table.pads[p][i]));
  }
}

}  // namespace recomp
