/*
 * Reads three gamepad choices from the [launcher] section, exports them as environment variables
 * and draws the card that changes them. The readers keep no state and go back to the Ini on each
 * call, so a change shows the next time a row is drawn. The card writes a change to the Ini, then
 * saves it and exports all three again, so that a game started afterwards inherits what the file
 * says.
 */
#include "launcher/pages/menu_buttons.h"

#include <imgui.h>

#include <vector>

#include "launcher/app/game_settings.h"
#include "launcher/app/data_folder.h"
#include "shared/service/environment.h"
#include "launcher/pages/card.h"
#include "launcher/ui/dropdown.h"
#include "launcher/ui/widgets.h"
#include "shared/input/menu_buttons.h"

namespace launcher {

namespace {

constexpr const char* kSection = "launcher";
// Taken from the table itself, so the loop, the range checks and the dropdown follow when a row is
// added.
constexpr int kModes = static_cast<int>(sizeof(recomp::kMenuButtonModes) / sizeof(recomp::kMenuButtonModes[0]));

}  // namespace

// Compares whole words and returns the matching row's mode, not its position. A missing or unknown
// word gives kMenuGuideOrStick.
int menu_button_setting(const recomp::Ini& ini) {
  const std::string value = ini.get(kSection, "menu_button");
  for (int i = 0; i < kModes; ++i) {
    if (value == recomp::kMenuButtonModes[i].word) return recomp::kMenuButtonModes[i].mode;
  }
  return recomp::kMenuGuideOrStick;
}

bool menu_tabs_setting(const recomp::Ini& ini) { return ini.get(kSection, "menu_tabs") != "0"; }

bool menu_confirm_east(const recomp::Ini& ini) { return ini.get(kSection, "menu_confirm") == "east"; }

void use_menu_settings(const recomp::Ini& ini) {
  const int mode = menu_button_setting(ini);
  // The mode is used as a position in the table, here and as the dropdown's index, so each row has
  // to stand at the position its mode names. A mode outside the table takes row 0.
  set_variable("RECOMP_MENU_BUTTON", recomp::kMenuButtonModes[mode >= 0 && mode < kModes ? mode : 0].word);
  set_variable("RECOMP_MENU_TABS", menu_tabs_setting(ini) ? "1" : "0");
  set_variable("RECOMP_MENU_CONFIRM", menu_confirm_east(ini) ? "east" : "south");
}

void menu_buttons_card(GameSettings& settings, float width) {
  recomp::Ini& ini = settings.ini;
  card_heading("IN-GAME MENU", 0);
  Card card = open_card(width, false);
  // Set by the rows' callbacks, so that the saving and exporting are done in one place after the
  // last row.
  bool changed = false;
  setting_row(card, true, "Menu button",
              "The gamepad buttons that open the in-game menu. Start and Select together always do; Esc and F1 on "
              "the keyboard too.",
              300, 36, [&](ImVec2 at) {
                ImGui::SetCursorScreenPos(at);
                std::vector<std::string> labels;
                for (const auto& row : recomp::kMenuButtonModes) labels.push_back(row.label);
                int index = menu_button_setting(ini);
                if (ui::dropdown("##menu-button", labels, &index, 300) && index >= 0 && index < kModes) {
                  ini.set(kSection, "menu_button", recomp::kMenuButtonModes[index].word);
                  changed = true;
                }
              });
  setting_row(card, false, "Shoulder buttons change tabs",
              "LB and RB go to the tab before or after, here and in the in-game menu. Switch it off if your stick "
              "or cabinet has game buttons wired as LB and RB. Q and E on the keyboard always do.",
              42, 24, [&](ImVec2 at) {
                ImGui::SetCursorScreenPos(at);
                const bool on = menu_tabs_setting(ini);
                // The toggle reports a click, not a new state, so the opposite of the value just
                // read is stored.
                if (ui::toggle("##menu-tabs", on)) {
                  ini.set(kSection, "menu_tabs", on ? "0" : "1");
                  changed = true;
                }
              });
  setting_row(card, false, "Right face button confirms",
              "In the menus (here and in the game) the right face button chooses and the bottom one goes back, as "
              "in Nintendo's games. Off: the bottom one chooses, as on Xbox and PlayStation. The game's own buttons "
              "are set above.",
              42, 24, [&](ImVec2 at) {
                ImGui::SetCursorScreenPos(at);
                const bool on = menu_confirm_east(ini);
                if (ui::toggle("##menu-confirm", on)) {
                  ini.set(kSection, "menu_confirm", on ? "south" : "east");
                  changed = true;
                }
              });
  if (changed) {
    save_settings(ini);
    // Without this the launcher's environment would keep the old values, and a game started next
    // would inherit them.
    use_menu_settings(ini);
  }
  end_card(card);
  ui::gap(24);
}

}  // namespace launcher
