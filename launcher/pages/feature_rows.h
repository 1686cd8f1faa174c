// The row every page shows a game's feature with, and the searchable list of such rows grouped
// into one card per section. Both act through three actions the caller gives, so that one row can
// write a single game or every game sharing the feature: Set(row, value), Choices(row) -> the
// flags of the choices the in-game menu offers, and SetChoices(row, flags). Each action writes
// and saves at once; the rows keep nothing but the search text, the open editors and the own
// shader presets they list.
#pragma once

#include <algorithm>
#include <chrono>
#include <cstddef>
#include <filesystem>
#include <functional>
#include <string>
#include <vector>

#include <imgui.h>

#include "launcher/app/game_runs.h"
#include "launcher/app/game_settings.h"
#include "launcher/app/library_order.h"
#include "launcher/app/page_state.h"
#include "launcher/library/own_shaders.h"
#include "launcher/pages/card.h"
#include "launcher/ui/dropdown.h"
#include "launcher/ui/theme.h"
#include "launcher/ui/widgets.h"
#include "shared/settings/feature_list.h"
#include "shared/i18n/i18n.h"

namespace launcher {

// One row of a feature list, built by its caller each frame.
struct FeatureRow {
  const recomp::FeatureInfo* info = nullptr;
  int value = 0;       // 0 off or the first choice; else on, or the chosen choice's index
  std::string extra;   // said after the feature's note; mostly empty
  size_t index = 0;    // where the actions find the feature: its game's list, or the shared features
  std::vector<bool> hidden;  // true at a choice the game leaves out; empty for none
};

// A card as wide as width screen pixels, for drawing setting rows outside an opened card.
Card row_card(float width);
// The line between two rows of a card width screen pixels wide.
void row_divider(float width);

// The search text's words: ASCII letters lower-cased, split at white space.
std::vector<std::string> search_words(const char* search);
// Whether every word occurs in the feature's label, note, section, key or a choice (English texts,
// ASCII letters lower-cased).
bool feature_matches(const recomp::FeatureInfo& feature, const std::vector<std::string>& words);
// A section's heading: its ASCII letters upper-cased.
std::string section_heading(const std::string& section);
// The drop-down's choices for a row: every choice not hidden, and the current one always.
std::vector<size_t> listed_choices(const FeatureRow& row);
// The menu-choices block's title for these flags of a feature of choice_count choices.
std::string menu_choices_title(const std::vector<bool>& offered, size_t choice_count);

class FeatureRows;

// What the feature pages and cards draw from.
struct FeatureParts {
  GameSettings& settings;
  const LibraryOrder& listing;
  FeatureRows& rows;
  PageState& ui;
};

// The rows of every page that lists features, with what they keep between frames.
class FeatureRows {
 public:
  // The own shader rows open the shaders folder only once the window is ready (runs.interactive).
  FeatureRows(const Description& description, const GameRuns& runs) : description_(description), runs_(runs) {}

  template <class Set, class Choices, class SetChoices>
  void feature_row(float width, const FeatureRow& row, const Set& set, const Choices& choices,
                   const SetChoices& set_choices);
  template <class Set, class Choices, class SetChoices>
  void feature_list(const std::vector<FeatureRow>& rows, const Set& set, const Choices& choices,
                    const SetChoices& set_choices, float width, const char* empty, bool search_field);
  void feature_search_box(float width);
  // The player's own shader presets (launcher/library/own_shaders.cpp).
  bool own_shader_feature(const recomp::FeatureInfo& feature) const;
  void set_own_shader(const std::string& value);
  void own_shader_rows(float width, const FeatureRow& row, const std::function<void(int)>& change);

  char feature_search[128] = {};
  std::vector<std::string> choices_open;  // keys of the features whose menu-choices editor is open
  std::vector<Slot*> shader_games;        // the games the own shader rows read and write
  std::filesystem::path shaders_folder;   // empty: no own shader rows anywhere
  std::vector<OwnPreset> own_presets;
  std::chrono::steady_clock::time_point own_presets_scanned{};  // the epoch forces a scan

 private:
  const Description& description_;
  const GameRuns& runs_;
};

template <class Set, class Choices, class SetChoices>
void FeatureRows::feature_row(float width, const FeatureRow& row, const Set& set, const Choices& choices,
                      const SetChoices& set_choices) {
  const recomp::FeatureInfo& feature = *row.info;
  ImGui::PushID(feature.key.c_str());
  ImGui::PushID(static_cast<int>(row.index));
  const Card card = row_card(width);
  const bool own_shader = own_shader_feature(feature);
  std::string note = recomp::i18n::Tr(feature.note.c_str());
  if (!row.extra.empty()) note += " " + row.extra;
  if (own_shader) note += std::string(" ") + recomp::i18n::Tr("Your own presets: see Shaders folder below.");

  if (feature.choices.empty()) {
    setting_row(card, true, feature.label.c_str(), note.c_str(), 42, 24, [&](ImVec2 at) {
      ImGui::SetCursorScreenPos(at);
      if (ui::toggle("##on", row.value != 0)) set(row, row.value == 0 ? 1 : 0);
    });
    // An on/off feature has nothing more to offer, whatever its flags say.
    ImGui::PopID();
    ImGui::PopID();
    return;
  }

  const std::vector<size_t> listed = listed_choices(row);
  std::vector<std::string> texts;
  int selected = static_cast<int>(listed.size());
  for (size_t entry = 0; entry < listed.size(); ++entry) {
    texts.push_back(feature.choices[listed[entry]]);
    if (static_cast<int>(listed[entry]) == row.value) selected = static_cast<int>(entry);
  }
  setting_row(card, true, feature.label.c_str(), note.c_str(), 190, 36, [&](ImVec2 at) {
    ImGui::SetCursorScreenPos(at);
    int chosen = selected;
    if (ui::dropdown("##choice", texts, &chosen, 190) && chosen >= 0 && static_cast<size_t>(chosen) < listed.size()) {
      set(row, static_cast<int>(listed[static_cast<size_t>(chosen)]));
    }
  });

  if (own_shader) own_shader_rows(width, row, [&](int value) { set(row, value); });

  if ((feature.flags & recomp::kFeatureMenuSubset) != 0) {
    std::vector<bool> offered = choices(row);
    const size_t count = feature.choices.size();
    offered.resize(std::max(offered.size(), count), false);
    const auto open_at = std::find(choices_open.begin(), choices_open.end(), feature.key);
    const bool open = open_at != choices_open.end();
    const std::string title = menu_choices_title(offered, count);
    ImGui::PushID("menu choices");
    setting_row(card, false, title.c_str(),
                "The ones Left and Right go through in the game's own menu, for a shorter list there. Off always is.",
                120, 36, [&](ImVec2 at) {
                  ImGui::SetCursorScreenPos(at);
                  if (!ui::button(open ? "Done" : "Choose", ui::Kind::secondary, 120, true, 36)) return;
                  if (open) {
                    choices_open.erase(std::find(choices_open.begin(), choices_open.end(), feature.key));
                  } else {
                    choices_open.push_back(feature.key);
                  }
                });
    // The first choice has no switch: the in-game menu always offers it.
    for (size_t choice = 1; open && choice < count; ++choice) {
      ImGui::PushID(static_cast<int>(choice));
      setting_row(card, false, feature.choices[choice].c_str(), nullptr, 42, 24, [&](ImVec2 at) {
        ImGui::SetCursorScreenPos(at);
        if (!ui::toggle("##offered", offered[choice])) return;
        std::vector<bool> flipped = offered;
        flipped[choice] = !flipped[choice];
        set_choices(row, flipped);
      });
      ImGui::PopID();
    }
    ImGui::PopID();
  }
  ImGui::PopID();
  ImGui::PopID();
}

template <class Set, class Choices, class SetChoices>
void FeatureRows::feature_list(const std::vector<FeatureRow>& rows, const Set& set, const Choices& choices,
                       const SetChoices& set_choices, float width, const char* empty, bool search_field) {
  const ui::Palette& colours = *ui::palette();
  if (rows.empty()) {
    ui::text(empty, ui::Font::regular, 14, colours.text_secondary, width / ui::scale());
    return;
  }
  if (search_field) feature_search_box(width);
  const std::vector<std::string> words = search_words(feature_search);
  std::vector<bool> shown(rows.size(), true);
  if (!words.empty()) {
    size_t matching = 0;
    for (size_t i = 0; i < rows.size(); ++i) {
      shown[i] = feature_matches(*rows[i].info, words);
      if (shown[i]) ++matching;
    }
    ui::gap(8);
    const std::string count =
        matching > 0 ? recomp::i18n::TrFormat("{} of {} features", {std::to_string(matching), std::to_string(rows.size())})
                     : std::string(recomp::i18n::Tr("No features match."));
    ui::text(count.c_str(), ui::Font::regular, 12.5f, colours.text_secondary);
  }
  ui::gap(20);

  std::vector<const std::string*> sections;
  for (size_t i = 0; i < rows.size(); ++i) {
    if (!shown[i]) continue;
    const std::string& section = rows[i].info->section;
    const bool known = std::any_of(sections.begin(), sections.end(), [&](const std::string* s) { return *s == section; });
    if (!known) sections.push_back(&section);
  }
  for (const std::string* section : sections) {
    ui::text(section_heading(*section).c_str(), ui::Font::semibold, 12.5f, colours.text_secondary);
    ui::gap(10);
    const Card card = open_card(width, false);
    bool first = true;
    for (size_t i = 0; i < rows.size(); ++i) {
      if (!shown[i] || rows[i].info->section != *section) continue;
      if (!first) row_divider(width);
      first = false;
      feature_row(width, rows[i], set, choices, set_choices);
    }
    end_card(card);
    ui::gap(24);
  }
}

}  // namespace launcher
