/*
 * Keeps the key and gamepad bindings in memory, as one shared table and one table per game slot,
 * and copies every change into the slots' settings files. read_bindings fills the tables and must
 * run before the rest, as it also gives game_bindings its size. bind edits whichever table
 * layout_game selects, then save_bindings writes it to the game with its own layout or to all the
 * games that share one. bindings_after_game goes the other way, taking up what a game's settings
 * file holds after it was played. Which gamepad plays which player is kept apart in pad_players
 * and written to every slot.
 */
#include "launcher/pages/bindings.h"

#include <algorithm>
#include <cstdio>

#include "launcher/app/controllers.h"

namespace launcher {

// The view points at the descriptor's rows and doesn't copy them, so the controls must outlive it.
// Counts are cut to the input and player limits because the loops here index the tables up to
// them, and a missing row table gets a count of 0 so that no loop reads it.
recomp::Bindings buttons_of(const Controls& controls) {
  recomp::Bindings view;
  view.buttons = controls.rows;
  view.count = std::clamp(controls.count, 0, recomp::kMaxInputs);
  view.players = std::clamp(controls.players, 0, recomp::kMaxPlayers);
  if (!view.buttons) view.count = 0;
  return view;
}

std::string pad_key(recomp::sdl::JoystickId id) { return recomp::sdl::GamepadIdentity(id); }

recomp::Bindings Controllers::shared_buttons() const { return buttons_of(settings_.shared_table()); }

recomp::Bindings Controllers::own_buttons(size_t slot) const {
  if (slot >= settings_.slots.size()) return {};
  return buttons_of(settings_.slots[slot]->description->controls);
}

// Tells whether the game's descriptor brings buttons for a layout of its own, not whether that
// layout is in use; settings_.own_layout answers the latter.
bool Controllers::has_own_layout(size_t slot) const { return settings_.library() && slot < settings_.slots.size() && own_buttons(slot).count > 0; }

recomp::Bindings Controllers::bind_buttons() const {
  if (layout_game >= 0 && settings_.own_layout(static_cast<size_t>(layout_game))) return own_buttons(static_cast<size_t>(layout_game));
  return shared_buttons();
}

// Uses the same test as bind_buttons, so a row number from one fits the table from the other. The
// reference points into the live tables, and read_bindings rebuilds game_bindings, so it must not
// be held across that call.
recomp::BindTable& Controllers::bind_layout() {
  if (layout_game >= 0 && settings_.own_layout(static_cast<size_t>(layout_game))) {
    return game_bindings[static_cast<size_t>(layout_game)];
  }
  return shared_bindings;
}

void Controllers::read_bindings() {
  size_t first = 0;
  // The shared layout and the gamepads' players are read from a single slot: the first that has a
  // program, or slot 0 when none has.
  for (size_t i = 0; i < settings_.slots.size(); ++i) {
    if (settings_.slots[i]->has_program()) {
      first = i;
      break;
    }
  }
  const recomp::Bindings shared = shared_buttons();
  shared_bindings = recomp::bind_table_from(shared);
  // Done before the early return, so there is one table for each slot whatever follows. Slots
  // without their own layout keep an empty table, which bind_layout doesn't hand out.
  game_bindings.assign(settings_.slots.size(), recomp::BindTable{});
  if (settings_.slots.empty()) return;
  recomp::read_bind_table(settings_.slots[first]->settings, shared_bindings, shared);
  pad_players = recomp::ReadControllerSlots(settings_.slots[first]->settings);
  for (size_t i = 0; i < settings_.slots.size(); ++i) {
    if (!settings_.own_layout(i)) continue;
    const recomp::Bindings own = own_buttons(i);
    game_bindings[i] = recomp::bind_table_from(own);
    recomp::read_bind_table(settings_.slots[i]->settings, game_bindings[i], own);
  }
}

void Controllers::bindings_after_game(size_t index) {
  if (index >= settings_.slots.size()) return;
  Slot& slot = *settings_.slots[index];
  // Loaded again from disk first, since the comparison below is between what the file holds now
  // and the table in memory.
  slot.settings.load();
  if (settings_.own_layout(index)) {
    const recomp::Bindings own = own_buttons(index);
    game_bindings[index] = recomp::bind_table_from(own);
    recomp::read_bind_table(slot.settings, game_bindings[index], own);
    return;
  }
  const recomp::Bindings shared = shared_buttons();
  recomp::BindTable read = recomp::bind_table_from(shared);
  recomp::read_bind_table(slot.settings, read, shared);
  bool differs = false;
  // Only the shared buttons and players are compared, and one difference is enough: the game's
  // whole table then replaces the shared one.
  for (int p = 0; p < shared.players && !differs; ++p) {
    for (int i = 0; i < shared.count; ++i) {
      if (read.keys[p][i] != shared_bindings.keys[p][i] || !(read.pads[p][i] == shared_bindings.pads[p][i])) {
        differs = true;
        break;
      }
    }
  }
  if (!differs) return;
  shared_bindings = read;
  for (size_t i = 0; i < settings_.slots.size(); ++i) {
    // The played game is skipped because its file is where these bindings came from. Games with
    // their own layout are left alone.
    if (i != index && !settings_.own_layout(i)) write_bindings(*settings_.slots[i], shared, shared_bindings);
  }
}

void Controllers::write_bindings(Slot& slot, const recomp::Bindings& buttons, const recomp::BindTable& layout) {
  const recomp::Bindings shared = shared_buttons();
  // The pointers are compared, not the contents: a different row table means the game is being
  // written with its own buttons.
  if (settings_.library() && buttons.buttons != shared.buttons) {
    // No button of the shared layout may linger in a game with its own, with a value gone stale.
    for (int p = 0; p < shared.players; ++p) {
      for (int i = 0; i < shared.count; ++i) {
        slot.settings.set(recomp::KeyboardSection(p), shared.buttons[i].name, "none");
        slot.settings.set(recomp::GamepadSection(p), shared.buttons[i].name, "none");
      }
    }
  }
  // Must come after the loop above: a button name found in both tables has just been set to "none"
  // and gets its real binding back here.
  recomp::write_bind_table(slot.settings, buttons, layout);
  // A failed save keeps the change in memory; the path is added to the list of errors and the
  // caller carries on with the remaining slots.
  if (!slot.settings.save()) {
    std::fprintf(stderr, "controllers: the bindings could not be saved in %s\n", slot.settings.path().c_str());
    binding_save_errors.push_back(slot.settings.path().string());
  }
}

void Controllers::save_bindings() {
  if (layout_game >= 0 && settings_.own_layout(static_cast<size_t>(layout_game))) {
    const size_t game = static_cast<size_t>(layout_game);
    write_bindings(*settings_.slots[game], own_buttons(game), game_bindings[game]);
    return;
  }
  const recomp::Bindings shared = shared_buttons();
  for (size_t i = 0; i < settings_.slots.size(); ++i) {
    if (!settings_.own_layout(i)) write_bindings(*settings_.slots[i], shared, shared_bindings);
  }
}

void Controllers::bind(int player, bool pad, int row, SDL_Scancode key, recomp::PadInput input) {
  const recomp::Bindings buttons = bind_buttons();
  if (player < 0 || player >= recomp::kMaxPlayers || row < 0 || row >= buttons.count) return;
  recomp::BindTable& layout = bind_layout();
  if (pad) {
    // An input with neither a button nor an axis clears the binding. It skips the search for
    // clashes, which would otherwise match the other unbound rows and give them this row's old
    // input.
    const bool none = input.button < 0 && input.axis < 0;
    if (!none) {
      // Each player has a gamepad of their own: a clash is only ever with the same player's buttons.
      for (int i = 0; i < buttons.count; ++i) {
        // The clash is settled by a swap: if row 2 has A and row 5 has B, giving B to row 2 leaves
        // A on row 5. The loop has to run before the assignment below, while the row still holds
        // its old input.
        if (i != row && layout.pads[player][i] == input) layout.pads[player][i] = layout.pads[player][row];
      }
    }
    layout.pads[player][row] = none ? recomp::PadInput{} : input;
  } else {
    const int32_t code = static_cast<int32_t>(key);
    if (code != 0) {
      // One keyboard serves every player: a key belongs to one button of one player.
      for (int p = 0; p < buttons.players; ++p) {
        for (int i = 0; i < buttons.count; ++i) {
          if ((p == player && i == row) || layout.keys[p][i] != code) continue;
          // The same player's other button takes over the old key, but another player's button is
          // left unbound with 0. Swapping across players would hand one player's old key to the
          // other.
          layout.keys[p][i] = p == player ? layout.keys[player][row] : 0;
        }
      }
    }
    layout.keys[player][row] = code;
  }
  save_bindings();
}

void Controllers::set_own_layout(size_t index, bool own) {
  if (!settings_.library() || index >= settings_.slots.size() || own_buttons(index).count == 0 || own == settings_.own_layout(index)) return;
  Slot& slot = *settings_.slots[index];
  settings_.ini.set("controls", slot.section, own ? "own" : "");
  settings_.ini.save();
  const recomp::Bindings shared = shared_buttons();
  // Back to the shared layout: the game's file is overwritten with it at once. The game's own
  // table isn't kept for later, as switching on again rebuilds it below.
  if (!own) {
    write_bindings(slot, shared, shared_bindings);
    return;
  }
  const recomp::Bindings mine = own_buttons(index);
  recomp::BindTable& table = game_bindings[index];
  table = recomp::bind_table_from(mine);
  const int players = std::min(mine.players, shared.players);
  for (int b = 0; b < mine.count; ++b) {
    for (int s = 0; s < shared.count; ++s) {
      // The two tables may list their buttons in different orders, so they are matched by the text
      // of the name. If a name is row 3 of the shared table and row 0 here, the shared row 3 is
      // copied to row 0; a button without a shared namesake keeps what bind_table_from gave it.
      if (std::string(mine.buttons[b].name) != shared.buttons[s].name) continue;
      for (int p = 0; p < players; ++p) {
        table.keys[p][b] = shared_bindings.keys[p][s];
        table.pads[p][b] = shared_bindings.pads[p][s];
      }
    }
  }
  write_bindings(slot, mine, table);
}

void Controllers::choose_pad_player(const std::string& key, int player) {
  if (player >= 0) {
    for (auto& [other, chosen] : pad_players) {
      // A player has one chosen gamepad at most: whichever held this player before goes back to
      // any player. A negative choice skips this, so several gamepads can share it.
      if (other != key && chosen == player) chosen = recomp::kSlotAnyPlayer;
    }
  }
  pad_players[key] = player;
  for (auto& slot : settings_.slots) {
    recomp::WriteControllerSlots(slot->settings, pad_players);
    if (!slot->settings.save()) {
      std::fprintf(stderr, "controllers: the controllers could not be saved in %s\n", slot->settings.path().c_str());
      binding_save_errors.push_back(slot->settings.path().string());
    }
  }
}

}  // namespace launcher
