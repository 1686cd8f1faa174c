#include "launcher/online/online_feature_rows.h"

#include <vector>

#include "launcher/app/app.h"
#include "launcher/pages/feature_rows.h"
#include "shared/settings/feature_settings.h"

namespace launcher {

bool host_feature(const std::string& key, const std::string& host_keys) {
  return ("," + host_keys + ",").find("," + key + ",") != std::string::npos;
}

std::vector<App::FeatureRow> App::online_feature_rows() const {
  std::vector<FeatureRow> rows;
  if (!library || library->online_section.empty()) return rows;
  for (size_t i = 0; i < shared.size(); ++i) {
    const SharedFeature& entry = shared[i];
    if (entry.info.section != library->online_section || entry.games.empty()) continue;
    if (!in_launcher(entry.info)) continue;
    const auto& [slot, feature] = entry.games.front();
    FeatureRow row;
    row.info = &entry.info;
    const std::vector<int> values = recomp::FeatureValues(slots[slot]->settings, slots[slot]->features);
    row.value = feature < values.size() ? values[feature] : 0;
    row.index = i;
    rows.push_back(std::move(row));
  }
  return rows;
}

void App::online_feature_row(float width, const FeatureRow& row) {
  // Every game carrying the feature gets each change, written and saved at once.
  auto set = [this](const FeatureRow& r, int value) { set_shared(r.index, value); };
  auto choices = [this](const FeatureRow& r) {
    const auto& [slot, feature] = shared[r.index].games.front();
    return recomp::MenuChoices(slots[slot]->settings, slots[slot]->features[feature]);
  };
  auto set_choices = [this](const FeatureRow& r, const std::vector<bool>& offered) {
    for (const auto& [slot, feature] : shared[r.index].games) set_menu_choices(slot, feature, offered);
  };
  feature_row(width, row, set, choices, set_choices);
}

}  // namespace launcher
