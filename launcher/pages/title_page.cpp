/*
 * Draws one game's page from top to bottom: title, Play, the file, display and play cards, its
 * place in the list, its folder and log, then the features that are its own. The feature rows are
 * built anew at each draw from the slot's settings, and changes go back through GameSettings by
 * feature index. The page ends in one of two ways: with launcher_features_only the rows follow a
 * hint, otherwise they get their own heading, or the slot's feature_error in their place.
 */
#include "launcher/pages/title_page.h"

#include <imgui.h>

#include <algorithm>

#include "launcher/app/data_folder.h"
#include "launcher/pages/board_card.h"
#include "launcher/pages/card.h"
#include "launcher/pages/file_card.h"
#include "launcher/pages/feature_rows.h"
#include "launcher/pages/folder_cards.h"
#include "launcher/ui/theme.h"
#include "launcher/ui/widgets.h"
#include "shared/settings/feature_settings.h"
#include "shared/i18n/i18n.h"

namespace launcher {
namespace {

using ui::px;

// Draws nothing where a move would have no meaning: in library style 1, in a list of fewer than
// two entries, or for a game that has a mod parent.
void place_card(const LibraryOrder& listing, const PageActions& actions, size_t game, float width) {
  bool in_series = false;
  const std::vector<size_t> list = place_list(listing, game, &in_series);
  if (listing.settings().description().library_style == 1 || list.size() < 2 || listing.mod_parent(game) != -1) return;
  // place_list can return unit fronts that don't include this game. The search then gives the end,
  // place equals the size and no card is drawn.
  const size_t place = static_cast<size_t>(std::find(list.begin(), list.end(), game) - list.begin());
  if (place >= list.size()) return;
  const std::string count = std::to_string(list.size()), at = std::to_string(place + 1);
  const std::string note =
      in_series ? recomp::i18n::TrFormat("{} of {} in {}. Its row there can be dragged up or down among them too.",
                                         {at, count, listing.settings().slot(game).series})
                : recomp::i18n::TrFormat("{} of {} in the sidebar. Its row there can be dragged up or down too.",
                                         {at, count});
  card_heading("YOUR GAMES", 36);
  Card card = open_card(px(width), false);
  setting_row(card, true, "Its place in the list", note.c_str(), 230, 36, [&](ImVec2) {
    const int here = static_cast<int>(place);
    // Shown positions count from 1 and moves from 0: the third of five reads "3 of 5" and can move
    // to 1 or 3. The disabled ends keep the target within the list.
    if (ui::button("Move up", ui::Kind::secondary, 110, place > 0, 36)) actions.move_game(game, here - 1);
    ImGui::SameLine(0, px(10));
    if (ui::button("Move down", ui::Kind::secondary, 110, place + 1 < list.size(), 36)) actions.move_game(game, here + 1);
  });
  end_card(card);
}

}  // namespace

std::vector<size_t> place_list(const LibraryOrder& listing, size_t game, bool* in_series) {
  const std::vector<std::vector<size_t>> units = listing.units();
  *in_series = false;
  for (const auto& unit : units) {
    // A game is placed within its unit only if the listing calls that unit grouped; otherwise the
    // search falls through to the list of unit fronts.
    if (!listing.grouped(unit) || std::find(unit.begin(), unit.end(), game) == unit.end()) continue;
    *in_series = true;
    return unit;
  }
  std::vector<size_t> firsts;
  for (const auto& unit : units) firsts.push_back(unit.front());
  return firsts;
}

void title_page(const TitleParts& parts, size_t game, float width) {
  GameSettings& settings = parts.features.settings;
  if (game >= settings.count()) return;
  const Description* description = &settings.description();
  const ui::Palette& p = *ui::palette();
  Slot& slot = settings.slot(game);
  if (description->library_style == 1) {
    if (ui::button("< Library", ui::Kind::quiet, 120, true, 36)) {
      // The library gets this game's index as its entry along with the switch to page 0.
      parts.features.ui.library_entry = static_cast<long>(game);
      parts.features.ui.page = 0;
    }
    ui::gap(12);
  }
  ui::text(slot.title.c_str(), ui::Font::semibold, 28, p.text);
  if (description->file_help) {
    ui::gap(8);
    ui::text(description->file_help, ui::Font::regular, 15, p.text_secondary, std::min(620.0f, width));
  }
  ui::gap(26);
  // play_cards needs this answer further down, so Play has to be drawn before it.
  const bool can_start = play_button(parts.play, game, px(width));
  ui::gap(28);
  file_card(parts.play.files, game, px(width));
  display_cards(parts.play, game, px(width));
  play_cards(parts.play, game, px(width), can_start);

  place_card(parts.features.listing, parts.play.actions, game, width);

  const bool portable = !portable_folder(parts.host.launcher_folder).empty();
  folder_card(parts.host, "THIS GAME'S FILES", slot.folder, portable, true, px(width));
  if (!parts.log_message) parts.log_message = std::make_shared<LogMessage>();
  log_card(parts.host, game, *parts.log_message, px(width));
  board_card(parts.play.files, parts.features.rows, game, px(width));

  // The features the games share are set for all of them on the Features page.
  std::vector<bool> shared_here(slot.features.size(), false);
  for (const SharedFeature& feature : settings.shared) {
    for (const auto& [member, index] : feature.games) {
      // feature.games pairs a game with that game's own feature index, so one shared feature may
      // be index 0 in one game and 4 in another. The bounds check skips an index past this slot's
      // list.
      if (member == game && index < shared_here.size()) shared_here[index] = true;
    }
  }
  const std::vector<int> values = recomp::FeatureValues(slot.settings, slot.features);
  std::vector<FeatureRow> rows;
  for (size_t i = 0; i < slot.features.size(); ++i) {
    if (shared_here[i] || !settings.feature_shown(game, i)) continue;
    // The row carries i because skipped features shift the rows: with features 0 and 1 shared, the
    // first row stands for feature 2, and set_feature must be given 2.
    rows.push_back({&slot.features[i], values[i], {}, i, settings.hidden_choices(game, i)});
  }
  // Both endings of the page draw the rows through this. It captures locals by reference, so it
  // must not be kept beyond this call.
  auto list = [&] {
    parts.features.rows.shader_games = {&slot};
    parts.features.rows.feature_list(
        rows, [&](const FeatureRow& row, int value) { settings.set_feature(game, row.index, value); },
        [&](const FeatureRow& row) { return recomp::MenuChoices(slot.settings, slot.features[row.index]); },
        [&](const FeatureRow& row, const std::vector<bool>& flags) { settings.set_menu_choices(game, row.index, flags); },
        px(width), "No optional features yet.", true);
  };

  if (description->launcher_features_only) {
    ui::gap(28);
    ui::text("Training, cheats, stages, the modes and every other option are in the game's own menu while playing: "
             "Esc, or the menu button on a gamepad.",
             ui::Font::regular, 12.5f, p.text_secondary, width);
    if (!rows.empty()) {
      ui::gap(18);
      list();
    }
    return;
  }
  ui::gap(36);
  ui::text("THIS GAME'S FEATURES", ui::Font::semibold, 12.5f, p.text_secondary);
  ui::gap(6);
  ui::text("What only this game has. What the games share is on the Features page, set for all of them.",
           ui::Font::regular, 12.5f, p.text_secondary, width);
  ui::gap(18);
  // In this layout the error replaces the rows, so no feature can be changed here while it is set.
  if (!slot.feature_error.empty()) {
    ui::text(slot.feature_error.c_str(), ui::Font::regular, 14, p.danger, width);
    return;
  }
  list();
}

}  // namespace launcher
