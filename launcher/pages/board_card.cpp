/*
 * Draws one card with the features that belong to the section a game names as its board's.
 * board_features picks them and returns their indices in the slot's feature list; board_card turns
 * these into rows and draws nothing when there are none. A change goes through GameSettings under
 * the feature's original index.
 */
#include "launcher/pages/board_card.h"

#include <mutex>
#include <string>

#include "launcher/app/game_files.h"
#include "launcher/pages/feature_rows.h"
#include "shared/settings/feature_settings.h"

namespace launcher {

std::vector<size_t> board_features(const GameFiles& files, size_t index) {
  std::vector<size_t> listed;
  if (index >= files.settings().count()) return listed;
  const Slot& slot = files.settings().slot(index);
  const char* board = slot.description->board_section;
  if (!board || !slot.feature_error.empty()) return listed;
  std::string file;
  {
    // The chosen file's name is copied under the lock, so the filter below can run without holding
    // it.
    std::lock_guard<std::mutex> lock(files.result_mutex);
    file = slot.file;
  }
  const auto& filter = slot.description->feature_shown;
  for (size_t i = 0; i < slot.features.size(); ++i) {
    const recomp::FeatureInfo& feature = slot.features[i];
    if (feature.section != board || (feature.flags & recomp::kFeatureFixed) != 0) continue;
    // A description without a filter lets every feature of the section through.
    if (filter && !filter(static_cast<int>(i), file)) continue;
    listed.push_back(i);
  }
  return listed;
}

void board_card(GameFiles& files, FeatureRows& feature_rows, size_t index, float width) {
  const std::vector<size_t> listed = board_features(files, index);
  if (listed.empty()) return;
  GameSettings& settings = files.settings();
  Slot& slot = settings.slot(index);
  const std::vector<int> values = recomp::FeatureValues(slot.settings, slot.features);
  std::vector<FeatureRow> rows;
  // Each row carries its index in slot.features, not its place on the card: with 4 and 7 listed,
  // the second row writes feature 7.
  for (size_t i : listed) rows.push_back({&slot.features[i], values[i], {}, i, settings.hidden_choices(index, i)});
  ui::gap(28);
  feature_rows.shader_games = {&slot};
  auto set = [&](const FeatureRow& row, int value) { settings.set_feature(index, row.index, value); };
  auto choices = [&](const FeatureRow& row) { return recomp::MenuChoices(slot.settings, slot.features[row.index]); };
  auto set_choices = [&](const FeatureRow& row, const std::vector<bool>& flags) {
    settings.set_menu_choices(index, row.index, flags);
  };
  // Every listed feature is of the board's section: one card holds them.
  const Card card = open_card(width, false);
  for (size_t i = 0; i < rows.size(); ++i) {
    if (i > 0) row_divider(width);
    feature_rows.feature_row(width, rows[i], set, choices, set_choices);
  }
  end_card(card);
  ui::gap(24);
}

}  // namespace launcher
