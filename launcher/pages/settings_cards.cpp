/*
 * Draws the cards whose choices live in the ini's "launcher" section, plus the card for the files
 * folder. Rows read their value from the ini at each draw and write a change straight back through
 * set_and_save, so there is no separate apply step. The armed power button and the last system
 * error are held in StartupState between frames instead. Power requests, sign-in start and the
 * window mode are skipped unless the run is interactive, while the ini choices are saved either
 * way.
 */
#include "launcher/pages/settings_cards.h"

#include <SDL.h>

#include <cstdlib>
#include <utility>
#include <vector>

#include <imgui.h>

#include "launcher/app/data_folder.h"
#include "launcher/app/host_services.h"
#include "launcher/app/language.h"
#include "launcher/pages/card.h"
#include "launcher/pages/folder_cards.h"
#include "launcher/ui/dropdown.h"
#include "launcher/ui/theme.h"
#include "launcher/ui/widgets.h"

namespace fs = std::filesystem;

namespace launcher {
namespace {

void set_and_save(const SettingsParts& parts, const char* key, const std::string& value) {
  parts.settings.ini.set("launcher", key, value);
  save_settings(parts.settings.ini);
}

// Only the exact value "1" counts as on.
bool on(const SettingsParts& parts, const char* key) { return parts.settings.ini.get("launcher", key) == "1"; }

// The two power buttons; a press arms one, a second press on the armed one carries it out.
void power_buttons(const SettingsParts& parts, StartupState& state) {
  // The value from before this frame's presses. Comparing with state.power_armed further down
  // would let the press that arms a button also carry it out in the same pass.
  const int armed = state.power_armed;
  bool keeps = false;
  struct Button {
    int which;
    const char* idle;
    const char* ready;
    Power request;
  } buttons[] = {{1, "Restart###power_restart", "Press again: restart###power_restart", Power::restart},
                 {2, "Shut down###power_shutdown", "Press again: shut down###power_shutdown", Power::shut_down}};
  for (const Button& b : buttons) {
    if (b.which == 2) ImGui::SameLine(0, ui::px(12));
    const bool pressed = ui::button(armed == b.which ? b.ready : b.idle, ui::Kind::danger, 170, true, 36);
    // A mouse click also leaves Dear ImGui's focus on the button; only the focus a keyboard or
    // gamepad user sees keeps it armed.
    if (armed == b.which && (ImGui::IsItemHovered() || (ImGui::IsItemFocused() && ui::focus_shown()))) keeps = true;
    if (!pressed) continue;
    // A press on the armed button disarms it and sends its request; a press on the other one moves
    // the arming there. With 1 armed, pressing Shut down gives 2 and sends nothing.
    state.power_armed = armed == b.which ? 0 : b.which;
    // Outside an interactive run the second press only disarms.
    if (armed == b.which && parts.runs.interactive) {
      state.system_error.clear();
      power(b.request, state.system_error);
    }
  }
  // An armed button stays armed only while the player stays on it.
  if (armed != 0 && state.power_armed == armed && !keeps) state.power_armed = 0;
}

}  // namespace

const std::vector<std::string>& language_labels() {
  static const std::vector<std::string> labels{"The system's", "English", "Português (Brasil)", "Español"};
  return labels;
}

// Entries pair by position with language_labels, so both lists must change together: index 2 is
// "Português (Brasil)" there and "pt-BR" here.
const std::vector<std::string>& language_values() {
  static const std::vector<std::string> values{"", "en", "pt-BR", "es"};
  return values;
}

void language_card(const SettingsParts& parts, float width) {
  card_heading("LANGUAGE", 36);
  Card card = open_card(width, false);
  const std::string current = parts.settings.ini.get("launcher", "language");
  // Index 0 stays chosen when the stored value matches no entry.
  int index = 0;
  for (size_t i = 0; i < language_values().size(); ++i) {
    if (language_values()[i] == current) index = static_cast<int>(i);
  }
  setting_row(card, true, "Language",
              "The launcher's words and the in-game menu's, in every game. The games' own words stay as they are.", 220,
              36, [&](ImVec2) {
                if (ui::dropdown("##language", language_labels(), &index, 220)) {
                  set_and_save(parts, "language", language_values()[static_cast<size_t>(index)]);
                  use_language(parts.settings.ini);
                }
              });
  end_card(card);
}

void startup_card(const SettingsParts& parts, StartupState& state, float width) {
  card_heading("START UP", 36);
  Card card = open_card(width, false);
  bool first = true;
  if (can_start_with_computer()) {
    const bool starts = starts_with_computer();
    setting_row(card, first, "Open with the computer", "Opens the launcher when you sign in to the computer.", 42, 24,
                [&](ImVec2) {
                  if (ui::toggle("##startup_with_computer", starts) && parts.runs.interactive) {
                    state.system_error.clear();
                    set_starts_with_computer(!starts, state.system_error);
                  }
                });
    first = false;
  }
  setting_row(card, first, "Launcher full screen", "Opens the launcher filling the screen.", 42, 24, [&](ImVec2) {
    // The value from before the click, so the saved setting and the window mode both become its
    // opposite.
    const bool full = on(parts, "fullscreen");
    if (!ui::toggle("##startup_fullscreen", full)) return;
    set_and_save(parts, "fullscreen", full ? "0" : "1");
    if (parts.runs.interactive && parts.window) SDL_SetWindowFullscreen(parts.window, full ? 0 : SDL_WINDOW_FULLSCREEN_DESKTOP);
  });

  // Pairs of shown label and stored value. The ini keeps the second one, so a game is found again
  // by its id whatever its title or place in the list.
  std::vector<std::pair<std::string, std::string>> games{{"None", ""}};
  if (parts.settings.library()) {
    games.emplace_back("Random game", "*random");
    games.emplace_back("Random favorite", "*favorite");
    for (const auto& slot : parts.settings.slots) {
      if (slot->has_program()) games.emplace_back(slot->title, slot->id);
    }
  } else {
    games.emplace_back("Play", "1");
  }
  std::vector<std::string> labels;
  // A stored id that is no longer offered, such as a game that now has no program, shows as None.
  // The ini keeps that id until another entry is picked.
  int chosen = 0;
  const std::string start = parts.settings.ini.get("launcher", "start_game");
  for (size_t i = 0; i < games.size(); ++i) {
    labels.push_back(games[i].first);
    if (games[i].second == start) chosen = static_cast<int>(i);
  }
  setting_row(card, false, parts.settings.library() ? "Start a game" : "Start the game",
              parts.settings.library() ? "Starts it full screen as soon as the launcher opens. Quitting it comes back to the "
                            "launcher. Random favorite: one of the games starred in the Library (any game while none "
                            "is)."
                          : "Starts it full screen as soon as the launcher opens. Quitting it comes back to the launcher.",
              220, 36, [&](ImVec2) {
                if (ui::dropdown("##startup_game", labels, &chosen, 220)) {
                  set_and_save(parts, "start_game", games[static_cast<size_t>(chosen)].second);
                }
              });

  setting_row(card, false, "Restart and shut down",
              "Restart and Shut down the computer in the game's menu (its last tab, System, there while this is on) "
              "and here, each asking for a second press.",
              42, 24, [&](ImVec2) {
                const bool power_menu = on(parts, "power_menu");
                if (!ui::toggle("##startup_power", power_menu)) return;
                set_and_save(parts, "power_menu", power_menu ? "0" : "1");
                // Switching the menu either way disarms, so turning it back on can't bring up a
                // button that is one press from acting.
                state.power_armed = 0;
              });
  if (on(parts, "power_menu")) {
    setting_row(card, false, "The computer",
                state.power_armed != 0 ? "Press again to go on, or anything else to stay." : "Quits the launcher too.",
                352, 36, [&](ImVec2) { power_buttons(parts, state); });
  }
  end_card(card);
  if (!state.system_error.empty()) {
    ui::gap(10);
    // The card's width is in screen pixels while ui::text takes design pixels: 900 at scale 1.5
    // becomes 600.
    ui::text(state.system_error.c_str(), ui::Font::regular, 12.5f, ui::palette()->danger, width / ui::scale());
  }
}

void files_card(const SettingsParts& parts, LogMessage& message, float width) {
  const fs::path portable = portable_folder(parts.launcher_folder);
  const char* home = std::getenv("KESTRUNE_HOME");
  // The environment variable wins over a portable folder: when it is set and not empty, the card
  // shows data_home even if a portable folder exists. An empty value counts as unset.
  const bool home_set = home && *home;
  const bool is_portable = !home_set && !portable.empty();
  folder_card(parts, "YOUR FILES", is_portable ? portable : parts.data_home, is_portable, false, width);
  // Slot 0 is the game of the one-game layout; the check on slots keeps log_card from getting an
  // index that isn't there.
  if (!parts.settings.library() && !parts.settings.slots.empty()) log_card(parts, 0, message, width);
}

}  // namespace launcher
