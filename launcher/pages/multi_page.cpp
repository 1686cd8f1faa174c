/*
 * Draws the page for playing several games in turn. multi_page shows the run in progress, if there
 * is one, and then a card for each of the library's modes, where multi_card offers its settings,
 * order and games and the Start button. The run itself lives in GameRuns: multi_mode is negative
 * when none is on, and multi_queue, multi_position and multi_started tell how far it has come. The
 * page starts a run through start_multi and ends one by setting multi_mode to -1.
 */
#include "launcher/pages/multi_page.h"

#include <imgui.h>

#include <algorithm>
#include <cctype>

#include "launcher/app/data_folder.h"
#include "launcher/pages/card.h"
#include "launcher/ui/dropdown.h"
#include "launcher/ui/fonts.h"
#include "launcher/ui/key_chips.h"
#include "launcher/ui/theme.h"
#include "launcher/ui/widgets.h"
#include "shared/i18n/i18n.h"

namespace launcher {
namespace {

using ui::px;

constexpr float kKeysWidth = 230;
constexpr float kKeyGap = 8;

// The position of an item is what gets saved as the order, 0 or 1, so the two must keep their
// places.
const std::vector<std::string>& order_items() {
  static const std::vector<std::string> items{"As in the sidebar", "Shuffled"};
  return items;
}

// Whether a setting is offered: it names no other setting of the mode, or that one has its value.
bool setting_shown(const GameRuns& runs, size_t mode, const MultiSetting& setting) {
  if (setting.shown_if.empty()) return true;
  const std::vector<MultiSetting>& all = runs.settings().library()->multi_modes[mode].settings;
  for (size_t i = 0; i < all.size(); ++i) {
    if (all[i].key == setting.shown_if) return runs.multi_value(mode, i) == setting.shown_value;
  }
  // A shown_if that matches no setting of the mode does not hide the row.
  return true;
}

void save_choice(GameSettings& settings, const std::string& section, const std::string& key, const std::string& value) {
  settings.ini.set(section, key, value);
  save_settings(settings.ini);
}

}  // namespace

std::string multi_note(const GameRuns& runs) {
  // Besides giving an empty note when no run is on, this keeps the indexing and the division by n
  // below from meeting an empty queue.
  if (runs.multi_mode < 0 || runs.multi_queue.empty()) return {};
  const size_t n = runs.multi_queue.size();
  const std::string& title = runs.settings().slot(runs.multi_queue[runs.multi_position]).title;
  std::string note =
      recomp::i18n::TrFormat("{}: game {} of {}", {title, std::to_string(runs.multi_position + 1), std::to_string(n)});
  // The round is named only from the second on. With 3 games, the third start adds nothing, the
  // fourth gives (4 - 1) / 3 + 1 = 2 and the seventh gives 3.
  if (static_cast<size_t>(runs.multi_started) > n) {
    const size_t round = static_cast<size_t>(runs.multi_started - 1) / n + 1;
    note += recomp::i18n::TrFormat(" (round {})", {std::to_string(round)});
  }
  note += recomp::i18n::Tr(". Quit the game (its menu's Quit game, or close its window) to stop, or stop after this game.");
  return note;
}

// Works out how far to shift the keys so that they end at the right of a column 230 wide. Two caps
// of the least width, 30, take 68 with the gap of 8, which leaves 162; keys too wide for the
// column start at its left edge. The font, padding and least width have to agree with what
// ui::keycap draws, or the keys will not line up.
float keycaps_offset(const std::vector<std::string>& keys) {
  float total = 0;
  for (const std::string& key : keys) {
    ui::push_font(ui::Font::semibold, 11.5f);
    const float text = ImGui::CalcTextSize(key.c_str()).x;
    ui::pop_font();
    total += std::max(px(30), text + px(14));
  }
  if (keys.size() > 1) total += px(kKeyGap) * static_cast<float>(keys.size() - 1);
  return std::max(px(kKeysWidth) - total, 0.0f);
}

// divider_first is true when these rows follow another row in the same card, as under NOW PLAYING,
// so that the first of them is not treated as the card's top row. Help without keys still gets its
// label and note.
void multi_buttons(const Card& card, const MultiMode& mode, bool divider_first) {
  for (size_t i = 0; i < mode.help.size(); ++i) {
    const MultiHelp& help = mode.help[i];
    setting_row(card, i == 0 && !divider_first, help.label.c_str(), help.note.c_str(), kKeysWidth, 24, [&](ImVec2 at) {
      if (help.keys.empty()) return;
      ImGui::SetCursorScreenPos(ImVec2(at.x + keycaps_offset(help.keys), at.y));
      for (size_t k = 0; k < help.keys.size(); ++k) {
        if (k > 0) ImGui::SameLine(0, px(kKeyGap));
        ui::keycap(help.keys[k].c_str());
      }
    });
  }
}

void multi_card(GameRuns& runs, size_t index, float width) {
  GameSettings& settings = runs.settings();
  const Library* library = settings.library();
  const ui::Palette& p = *ui::palette();
  const MultiMode& mode = library->multi_modes[index];
  const std::string section = "multi." + mode.key;
  std::string heading = mode.label;
  for (char& c : heading) c = static_cast<char>(std::toupper(static_cast<unsigned char>(c)));
  card_heading(heading.c_str(), 0);
  ui::text(mode.about.c_str(), ui::Font::regular, 12.5f, p.text_secondary, width);
  ui::gap(12);

  Card options = open_card(px(width), false);
  // Follows the first row actually drawn, not index 0, since setting_shown may skip settings. If
  // it skips them all, the order row becomes the first.
  bool first = true;
  for (size_t i = 0; i < mode.settings.size(); ++i) {
    const MultiSetting& setting = mode.settings[i];
    if (!setting_shown(runs, index, setting)) continue;
    // The dropdowns share the id "##choice", so the setting's key is what keeps them apart.
    ImGui::PushID(setting.key.c_str());
    int value = runs.multi_value(index, i);
    setting_row(options, first, setting.label.c_str(), setting.note.c_str(), 190, 36, [&](ImVec2) {
      if (ui::dropdown("##choice", setting.choices, &value, 190)) save_choice(settings, section, setting.key, std::to_string(value));
    });
    ImGui::PopID();
    first = false;
  }
  int shuffled = runs.multi_shuffled(index) ? 1 : 0;
  setting_row(options, first, "Order of the games",
              "As the games are in the sidebar (drag them there to change it), or shuffled, anew each time round.", 190,
              36, [&](ImVec2) {
                if (ui::dropdown("##order", order_items(), &shuffled, 190)) {
                  save_choice(settings, section, "order", shuffled == 1 ? "1" : "0");
                }
              });
  end_card(options);

  if (!mode.help.empty()) {
    card_heading("WHILE IT PLAYS", 24);
    Card help = open_card(px(width), false);
    multi_buttons(help, mode, false);
    end_card(help);
  }

  card_heading("GAMES", 24);
  const std::vector<size_t> games = runs.multi_games(index);
  // Gathered from the games' toggles as they are drawn, which is why Start comes after the list.
  // With no game chosen, or with any run on, Start is disabled.
  bool any_on = false;
  if (games.empty()) {
    ui::text("None of your games has it yet: choose the ROM set of a game that does on the Games page.",
             ui::Font::regular, 12.5f, p.text_secondary, width);
  } else {
    Card list = open_card(px(width), false);
    for (size_t k = 0; k < games.size(); ++k) {
      const size_t game = games[k];
      const bool on = runs.multi_chosen(index, game);
      any_on = any_on || on;
      ImGui::PushID(runs.settings().slots[game]->id.c_str());
      setting_row(list, k == 0, runs.settings().slots[game]->title.c_str(), nullptr, 42, 24, [&](ImVec2) {
        if (ui::toggle("##on", on)) runs.set_multi_chosen(index, game, !on);
      });
      ImGui::PopID();
    }
    end_card(list);
  }
  ui::gap(20);
  const bool current = runs.multi_mode == static_cast<int>(index);
  if (ui::button(current ? "Playing…###start" : "Start###start", ui::Kind::primary, 200, runs.multi_mode < 0 && any_on, 48)) {
    runs.start_multi(index);
  }
  ui::gap(36);
}

void multi_page(GameRuns& runs, float width) {
  const Library* library = runs.settings().library();
  const ui::Palette& p = *ui::palette();
  ui::text("Multi game", ui::Font::semibold, 28, p.text);
  if (library && !library->multi_intro.empty()) {
    ui::gap(8);
    ui::text(library->multi_intro.c_str(), ui::Font::regular, 15, p.text_secondary, std::min(620.0f, width));
  }
  ui::gap(26);
  // Without a library the page ends at its title; everything below reads the library's modes.
  if (!library) return;
  if (runs.multi_mode < 0) {
    if (!runs.multi_message.empty()) {
      ui::text(runs.multi_message.c_str(), ui::Font::regular, 12.5f, p.text_secondary, width);
      ui::gap(20);
    }
  } else {
    const MultiMode& mode = library->multi_modes[static_cast<size_t>(runs.multi_mode)];
    card_heading("NOW PLAYING", 0);
    Card card = open_card(px(width), false);
    const std::string note = multi_note(runs);
    setting_row(card, true, mode.label.c_str(), note.c_str(), 200, 36, [&](ImVec2) {
      if (ui::button("Stop after this game", ui::Kind::secondary, 200, true, 36)) {
        // The message is composed for the branch above, which shows it once multi_mode is
        // negative. Nothing here quits the game being played: only the run is ended.
        runs.multi_message = recomp::i18n::TrFormat("Stopped: {} is the last.",
                                               {runs.settings().slots[runs.multi_queue[runs.multi_position]]->title});
        runs.multi_mode = -1;
      }
    });
    // Still drawn in the frame of a click on Stop, since mode was fetched before multi_mode became
    // -1.
    multi_buttons(card, mode, true);
    end_card(card);
    ui::gap(28);
  }
  for (size_t i = 0; i < library->multi_modes.size(); ++i) {
    // The cards repeat ids such as "##order" and "###start", so each needs its own id scope.
    ImGui::PushID(static_cast<int>(i));
    multi_card(runs, i, width);
    ImGui::PopID();
  }
}

}  // namespace launcher
