// The player's key and gamepad bindings: the game's input list, the flat table the game reads every
// frame, and the sections "keyboard1", "gamepad1", "keyboard2", ... of a game's settings file, which
// the launcher writes and the game program reads with these same rules.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "shared/settings/ini.h"

namespace recomp {

inline constexpr int kMaxPlayers = 4;
inline constexpr int kMaxInputs = 32;

// One gamepad input: a button (axis -1), a trigger (button -1, axis 4 or 5), or none (both -1).
struct PadInput {
  int32_t button = -1;
  int32_t axis = -1;
  friend bool operator==(const PadInput&, const PadInput&) = default;
};

// One input of a game's list, with its defaults for every player.
struct BindButton {
  const char* name;       // the key in the settings file
  const char* label;      // what the controllers page shows
  uint16_t pad_bits;      // console pad bits it presses; 0 for an action of the program's own
  int32_t default_keys[kMaxPlayers];  // scancodes, 0 for none
  PadInput default_pads[kMaxPlayers];
};

// A game's input list: the records are owned elsewhere and outlive the view.
struct Bindings {
  const BindButton* buttons = nullptr;
  int count = 0;    // at most kMaxInputs
  int players = 0;  // at most kMaxPlayers
};

// The bindings of every player, by player and input index. Unused places hold key 0 and no input.
struct BindTable {
  int32_t keys[kMaxPlayers][kMaxInputs] = {};
  PadInput pads[kMaxPlayers][kMaxInputs] = {};
  friend bool operator==(const BindTable&, const BindTable&) = default;
};

// Lines longer than this are no binding anyone wrote; they are skipped whole.
inline constexpr size_t kMaxBindingLine = 256;

// The table of the list's defaults.
BindTable bind_table_from(const Bindings& list);

// Overwrites the table with the bindings stored in the settings file; a missing file changes
// nothing. "none" clears a binding; an unknown key or gamepad name, or an over-long line, is skipped
// with one warning and leaves the binding as it was. Warnings go to `warnings` when given, else to
// stderr. Returns the number of lines skipped.
int read_bind_table(const std::string& settings_path, BindTable& table, const Bindings& list);
int read_bind_table(const Ini& settings, BindTable& table, const Bindings& list,
                    std::vector<std::string>* warnings = nullptr);

// Hands a reader's warning line to the list, or to stderr without one.
void BindingWarning(std::vector<std::string>* warnings, const std::string& line);

// Stores every player's bindings in the file's sections (new sections at the end, in the order
// keyboard1, gamepad1, keyboard2, ...); a setting that already reads the same is left untouched, so
// its spacing survives. The caller saves the file.
void write_bind_table(Ini& settings, const Bindings& list, const BindTable& table);

// The stored words: a scancode's name and a gamepad input's word, "none" for none.
std::string KeyWord(int32_t scancode);
std::string PadWord(PadInput input);

// The section of a player's keys or gamepad inputs: "keyboard1", "gamepad2" (player from 0).
std::string KeyboardSection(int player);
std::string GamepadSection(int player);

}  // namespace recomp
