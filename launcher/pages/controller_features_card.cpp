/*
 * Draws the settings that concern controllers, picked by a list of keys in the launcher's
 * description, with one card per section. Outside a library they are the current game's. In a
 * library a first card chooses between every game and a single one, and the rows below then edit
 * either the shared features or that game's own. Each branch builds FeatureRow entries and hands
 * section_cards the callbacks that store a change, so the meaning of a row's index depends on the
 * branch that made it.
 */
#include "launcher/pages/controller_features_card.h"

#include <algorithm>
#include <string>

#include "launcher/pages/feature_rows.h"
#include "shared/settings/feature_settings.h"

namespace launcher {

namespace {

// The rows in one card per section, in the order the sections first come; no headings.
template <class Set, class Choices, class SetChoices>
void section_cards(FeatureRows& feature_rows, const std::vector<FeatureRow>& rows, float width, const Set& set,
                   const Choices& choices, const SetChoices& set_choices) {
  // Holds pointers to the names inside the features, so those must stay in place until the cards
  // are drawn. Sections coming as A, B, A give two cards, with both A rows on the first.
  std::vector<const std::string*> sections;
  for (const FeatureRow& row : rows) {
    const std::string& section = row.info->section;
    if (std::none_of(sections.begin(), sections.end(), [&](const std::string* s) { return *s == section; })) {
      sections.push_back(&section);
    }
  }
  for (const std::string* section : sections) {
    const Card card = open_card(width, false);
    bool first = true;
    for (const FeatureRow& row : rows) {
      if (row.info->section != *section) continue;
      if (!first) row_divider(width);
      first = false;
      feature_rows.feature_row(width, row, set, choices, set_choices);
    }
    end_card(card);
    ui::gap(24);
  }
}

std::vector<FeatureRow> game_rows(const GameSettings& settings, size_t game) {
  const Slot& slot = settings.slot(game);
  std::vector<FeatureRow> rows;
  // One value per feature of the slot, in the same order, so i serves for the feature, its value
  // and the index kept in the row.
  const std::vector<int> values = recomp::FeatureValues(slot.settings, slot.features);
  for (size_t i = 0; i < slot.features.size(); ++i) {
    if (is_controller_feature(settings.description().controller_features, slot.features[i])) {
      rows.push_back({&slot.features[i], values[i], {}, i, {}});
    }
  }
  return rows;
}

}  // namespace

bool is_controller_feature(const std::vector<const char*>& keys, const recomp::FeatureInfo& feature) {
  // Null keys in the list are passed over; the rest are compared by their text.
  return std::any_of(keys.begin(), keys.end(), [&](const char* key) { return key && feature.key == key; });
}

void controller_features_card(const FeatureParts& parts, float width) {
  GameSettings& settings = parts.settings;
  if (settings.description().controller_features.empty() || settings.slots.empty()) return;
  // Builds the choices callback for one game. The inner function copies the game's index, which it
  // needs after this call has returned, but refers to the settings.
  auto choices_of = [&](size_t game) {
    return [&settings, game](const FeatureRow& row) {
      return recomp::MenuChoices(settings.slots[game]->settings, settings.slots[game]->features[row.index]);
    };
  };

  if (!settings.library()) {
    // A current game past the end falls back to the last slot; the check above has ruled out an
    // empty list, so the subtraction can't wrap.
    const size_t game = std::min(parts.ui.current_game, settings.slots.size() - 1);
    const std::vector<FeatureRow> rows = game_rows(settings, game);
    if (rows.empty()) return;
    parts.rows.shader_games = {settings.slots[game].get()};
    section_cards(
        parts.rows, rows, width, [&](const FeatureRow& row, int value) { settings.set_feature(game, row.index, value); },
        choices_of(game),
        [&](const FeatureRow& row, const std::vector<bool>& flags) { settings.set_menu_choices(game, row.index, flags); });
    return;
  }

  // WHICH GAMES: every game at once, or one game that keeps its own values.
  const size_t every = settings.slots.size();
  std::vector<std::string> entries{"Every game"};
  std::vector<size_t> entry_games{every};
  for (size_t game : parts.listing.titled()) {
    // Games without any controller feature aren't offered. Each one added goes into both lists, so
    // a position in the dropdown leads to its game.
    if (game_rows(settings, game).empty()) continue;
    const std::string& title = settings.slots[game]->title;
    entries.push_back(settings.own_controls(game, "") ? recomp::i18n::TrFormat("{} (its own)", {title}) : title);
    entry_games.push_back(game);
  }
  // The remembered choice may no longer be listed, and then goes back to every game. The search
  // for the dropdown's entry relies on this, as it expects to find the choice.
  if (std::find(entry_games.begin(), entry_games.end(), parts.ui.controls_for) == entry_games.end()) parts.ui.controls_for = every;
  card_heading("WHICH GAMES", 0);
  const Card which = open_card(width, false);
  setting_row(which, true, "Set for",
              "Every game, or one game that keeps its own: autofire off in one game, say, where holding the button "
              "does something of its own.",
              300, 36, [&](ImVec2 at) {
                ImGui::SetCursorScreenPos(at);
                int entry = static_cast<int>(std::find(entry_games.begin(), entry_games.end(), parts.ui.controls_for) -
                                             entry_games.begin());
                if (ui::dropdown("##controls-for", entries, &entry, 300) && entry >= 0 &&
                    static_cast<size_t>(entry) < entry_games.size()) {
                  parts.ui.controls_for = entry_games[static_cast<size_t>(entry)];
                }
              });
  // Read after the dropdown has been drawn: setting_row runs the control at once, so a new choice
  // already decides the rest of this draw.
  const size_t game = parts.ui.controls_for;
  if (game != every) {
    const bool own = settings.own_controls(game, "");
    setting_row(which, false, "Its own",
                own ? "This game keeps these below, whatever is set for every game. Off: back to every game's."
                    : "Off: this game has every game's. Changing one below gives it its own.",
                42, 24, [&](ImVec2 at) {
                  ImGui::SetCursorScreenPos(at);
                  if (ui::toggle("##controls-own", own)) settings.set_own_controls(game, !own);
                });
  }
  end_card(which);
  ui::gap(24);

  if (game != every) {
    // Collected after the switch above was drawn, so values changed by it are the ones read here.
    const std::vector<FeatureRow> rows = game_rows(settings, game);
    parts.rows.shader_games = {settings.slots[game].get()};
    section_cards(
        parts.rows, rows, width,
        [&](const FeatureRow& row, int value) {
          // A change of one game's value makes that game keep its own from now on.
          if (!settings.own_controls(game, "")) settings.set_own_controls(game, true);
          settings.set_feature(game, row.index, value);
        },
        choices_of(game),
        [&](const FeatureRow& row, const std::vector<bool>& flags) { settings.set_menu_choices(game, row.index, flags); });
    return;
  }

  std::vector<FeatureRow> rows;
  parts.rows.shader_games.clear();
  for (size_t entry = 0; entry < settings.shared.size(); ++entry) {
    const SharedFeature& feature = settings.shared[entry];
    // A shared feature without games is skipped, which is what allows front() to be used here and
    // in the choices callback below.
    if (!is_controller_feature(settings.description().controller_features, feature.info) || feature.games.empty()) continue;
    const auto [first, index] = feature.games.front();
    // The first game that has the feature stands for all of them: its value is the one shown.
    const int value = recomp::FeatureValues(settings.slots[first]->settings, settings.slots[first]->features)[index];
    // The index kept here is the entry in settings.shared, not a place in one game's feature list,
    // so these rows are stored with set_shared and not set_feature.
    rows.push_back({&feature.info, value, {}, entry, {}});
    for (const auto& member : feature.games) parts.rows.shader_games.push_back(settings.slots[member.first].get());
  }
  section_cards(
      parts.rows, rows, width, [&](const FeatureRow& row, int value) { settings.set_shared(row.index, value); },
      [&](const FeatureRow& row) {
        const auto [first, index] = settings.shared[row.index].games.front();
        return recomp::MenuChoices(settings.slots[first]->settings, settings.slots[first]->features[index]);
      },
      [&](const FeatureRow& row, const std::vector<bool>& flags) {
        // The same feature can sit at different places in different games, say 3 in one and 5 in
        // another, so each game is written with its own index.
        for (const auto& [member, index] : settings.shared[row.index].games) settings.set_menu_choices(member, index, flags);
      });
}

}  // namespace launcher
