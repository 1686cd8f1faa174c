/*
 * Finds the player's shader presets on disk and draws the two rows that choose one and open their
 * folder. own_shader_rows scans with find_own_presets at intervals, turns the result into parallel
 * lists of texts and stored values with own_preset_choices, and writes the pick to the settings of
 * every game in shader_games through set_own_shader. A stored value is a path relative to the
 * shaders folder, and an empty one stands for the first preset found.
 */
#include "launcher/library/own_shaders.h"

#include <algorithm>
#include <system_error>

#include "launcher/app/data_folder.h"
#include "launcher/library/log_report.h"
#include "launcher/pages/card.h"
#include "launcher/pages/feature_rows.h"
#include "launcher/ui/dropdown.h"
#include "launcher/ui/widgets.h"
#include "shared/i18n/i18n.h"
#include "shared/sdl/compat.h"
#include "shared/service/percent_encoding.h"

namespace launcher {
namespace fs = std::filesystem;

namespace {

constexpr const char* kShaderSection = "shader";
constexpr const char* kOwnKey = "own";
constexpr const char* kEnding = ".slangp";
// Must stay the length of kEnding, as ends_with_slangp indexes it by this count.
constexpr size_t kEndingLength = 7;
constexpr auto kRescanAfter = std::chrono::seconds(2);

// Folds ASCII letters only, so the bytes of other characters in a UTF-8 name pass through
// unchanged.
char lower(char c) { return c >= 'A' && c <= 'Z' ? static_cast<char>(c - 'A' + 'a') : c; }

bool ends_with_slangp(const std::string& text) {
  if (text.size() < kEndingLength) return false;
  for (size_t i = 0; i < kEndingLength; ++i) {
    if (lower(text[text.size() - kEndingLength + i]) != kEnding[i]) return false;
  }
  return true;
}

bool name_before(const std::string& a, const std::string& b) {
  const bool folded = std::lexicographical_compare(a.begin(), a.end(), b.begin(), b.end(),
                                                   [](char x, char y) { return lower(x) < lower(y); });
  const bool folded_after = std::lexicographical_compare(b.begin(), b.end(), a.begin(), a.end(),
                                                         [](char x, char y) { return lower(x) < lower(y); });
  // When neither name comes first with case ignored, they differ at most in case and the bytes
  // decide: "A.slangp" (65) goes before "a.slangp" (97). Two different names therefore never tie,
  // and the sorted list comes out the same on each scan.
  if (folded || folded_after) return folded;
  return std::lexicographical_compare(a.begin(), a.end(), b.begin(), b.end(), [](char x, char y) {
    return static_cast<unsigned char>(x) < static_cast<unsigned char>(y);
  });
}

}  // namespace

std::vector<OwnPreset> find_own_presets(const fs::path& folder) {
  std::vector<OwnPreset> found;
  std::error_code ec;
  if (folder.empty() || !fs::is_directory(folder, ec) || ec) return found;
  fs::recursive_directory_iterator walk(folder, fs::directory_options::skip_permission_denied, ec);
  // An error ends the walk but keeps what was found so far. The count limit applies in the order
  // the disk gives, before the sort.
  for (; !ec && walk != fs::recursive_directory_iterator() && found.size() < kMostOwnPresets; walk.increment(ec)) {
    const fs::directory_entry& entry = *walk;
    std::error_code kind_ec;
    if (entry.is_directory(kind_ec) && !entry.is_symlink(kind_ec)) {
      // Entries directly in the folder have depth 0. A folder at depth 9 holds files at depth 10,
      // one past the limit, so the walk doesn't enter it.
      if (walk.depth() + 1 > kDeepestOwnPreset) walk.disable_recursion_pending();
      continue;
    }
    // The extension is the file name's last dot onwards: "x.slangp.txt" is not a preset.
    if (!ends_with_slangp(entry.path().filename().string()) || !entry.is_regular_file(kind_ec)) continue;
    // A file crt.slangp in a subfolder pack becomes "pack/crt.slangp", whatever the system's own
    // separator is.
    std::string name = entry.path().lexically_relative(folder).generic_string();
    // A settings line cannot hold a line break, so such a name could never be stored as the choice.
    if (name.empty() || name.find_first_of("\r\n") != std::string::npos) continue;
    found.push_back({std::move(name)});
  }
  std::sort(found.begin(), found.end(), [](const OwnPreset& a, const OwnPreset& b) { return name_before(a.name, b.name); });
  return found;
}

std::string own_shader_label(const OwnPreset& preset) {
  if (!ends_with_slangp(preset.name)) return preset.name;
  return preset.name.substr(0, preset.name.size() - kEndingLength);
}

OwnPresetChoices own_preset_choices(const std::vector<OwnPreset>& presets, const std::string& current) {
  OwnPresetChoices choices;
  choices.labels.push_back("The first one found");
  choices.ids.emplace_back();
  bool listed = false;
  for (const OwnPreset& preset : presets) {
    choices.labels.push_back(own_shader_label(preset));
    choices.ids.push_back(preset.name);
    listed = listed || preset.name == current;
  }
  // A stored preset whose file is gone keeps an entry of its own, so the drop-down still shows
  // what is set instead of falling back to the first entry.
  if (!current.empty() && !listed) {
    choices.labels.push_back(recomp::i18n::TrFormat("{} (not found)", {current}));
    choices.ids.push_back(current);
  }
  return choices;
}

bool FeatureRows::own_shader_feature(const recomp::FeatureInfo& feature) const {
  const char* key = description_.shader_feature;
  const int choice = description_.own_shader_choice;
  // The rows belong to the shader feature alone, and only when the choice that turns the player's
  // preset on is a valid index above 0 among its choices.
  return key && !shaders_folder.empty() && feature.key == key && choice > 0 &&
         static_cast<size_t>(choice) < feature.choices.size();
}

void FeatureRows::set_own_shader(const std::string& value) {
  for (Slot* slot : shader_games) {
    slot->settings.set(kShaderSection, kOwnKey, value);
    save_settings(slot->settings);
  }
}

void FeatureRows::own_shader_rows(float width, const FeatureRow& row, const std::function<void(int)>& change) {
  const auto now = std::chrono::steady_clock::now();
  // Walking the folder for every frame would be slow, so the last result is reused for two
  // seconds. An empty time stamp, as after a pick, forces a scan.
  if (own_presets_scanned == std::chrono::steady_clock::time_point{} || now - own_presets_scanned > kRescanAfter) {
    own_presets = find_own_presets(shaders_folder);
    own_presets_scanned = now;
  }
  // The first game's value is the one shown; mixed tells whether another game differs from it.
  const std::string current = shader_games.empty() ? std::string() : shader_games.front()->settings.get(kShaderSection, kOwnKey);
  bool mixed = false;
  for (const Slot* slot : shader_games) mixed = mixed || slot->settings.get(kShaderSection, kOwnKey) != current;
  const OwnPresetChoices choices = own_preset_choices(own_presets, current);
  int selected = 0;
  // Index 0 is passed over because its id is empty; it stays selected when nothing is stored.
  for (size_t i = 1; i < choices.ids.size(); ++i) {
    if (choices.ids[i] == current) {
      selected = static_cast<int>(i);
      break;
    }
  }

  ImGui::PushID("own shaders");
  const Card card = row_card(width);
  std::string note = recomp::i18n::Tr(
      own_presets.empty()
          ? "None yet. Put a .slangp preset in the shaders folder below with the files it uses beside it (a RetroArch "
            "shader pack can go in whole, in a folder of its own), and choose it here. Until then, Your own draws "
            "without one."
          : "What Your own draws with: a .slangp preset in the shaders folder below or a folder in it. Choosing one "
            "chooses Your own. A game's own shaders folder, beside its settings, comes first in its menu, and its "
            "preset of the same name is used instead.");
  if (mixed) note += std::string(" ") + recomp::i18n::Tr("Not the same in every game yet: what you choose here is.");
  setting_row(card, false, "Your own preset", note.c_str(), 190, 36, [&](ImVec2 at) {
    ImGui::SetCursorScreenPos(at);
    int chosen = selected;
    if (!ui::dropdown("##own preset", choices.labels, &chosen, 190)) return;
    const bool listed = chosen > 0 && static_cast<size_t>(chosen) < choices.ids.size();
    set_own_shader(listed ? choices.ids[static_cast<size_t>(chosen)] : std::string());
    // Choosing a preset is choosing Your own.
    if (description_.own_shader_choice != row.value) change(description_.own_shader_choice);
    // Emptying the stamp makes the next drawing of the rows scan the folder again.
    own_presets_scanned = {};
  });
  const std::string where =
      recomp::i18n::TrFormat("{}. One folder for every game, left alone by updates.", {shaders_folder.string()});
  setting_row(card, false, "Shaders folder", where.c_str(), 190, 36, [&](ImVec2 at) {
    ImGui::SetCursorScreenPos(at);
    // The button comes first in the test so that it is drawn in either case; without interactive a
    // press does nothing.
    if (!ui::button("Open shaders folder", ui::Kind::secondary, 190, true, 36) || !runs_.interactive) return;
    std::error_code ec;
    // The player may not have made the folder yet, and the file manager needs one to show.
    fs::create_directories(shaders_folder, ec);
    recomp::sdl::OpenUrl(file_url(shaders_folder).c_str());
  });
  ImGui::PopID();
}

}  // namespace launcher
