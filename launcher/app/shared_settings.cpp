// Each game's feature list, learnt from its program, and in the library layout the display
// choices and features that several games keep in step.
#include <sstream>

#include "launcher/app/app.h"
#include "launcher/app/data_folder.h"
#include "shared/settings/feature_settings.h"

namespace launcher {
namespace fs = std::filesystem;

namespace {

// Compares whole words split at white space: "a1 b2" holds "a1" but not "a". An empty word never
// matches.
bool is_word_of(const std::string& words, const std::string& word) {
  std::istringstream in(words);
  std::string w;
  while (in >> w) {
    if (w == word) return true;
  }
  return false;
}

}  // namespace

// Old results are cleared first, so a game without its program is left with an empty list and an
// error. The shared list refers to features by position, so find_shared has to run again after a
// reload.
void App::load_features(size_t index) {
  Slot& slot = *slots[index];
  slot.features.clear();
  slot.feature_note.clear();
  slot.feature_error.clear();
  if (!slot.has_program()) {
    slot.feature_error = "The game program wasn't found next to the launcher.";
    return;
  }
  std::string text;
  // The swap empties the prefetched text, so it serves one load; a later one runs the program
  // again.
  if (index < prefetched.size() && !prefetched[index].empty()) {
    text.swap(prefetched[index]);
  } else {
    text = GameProcess::output_of(slot.program(), {"--list-features"});
  }
  slot.features = recomp::ParseFeatureList(text);
  slot.feature_note = recomp::ParseFeatureListNote(text);
  if (recomp::MigrateFeatures(slot.settings, slot.features)) save_settings(slot.settings);
}

std::vector<Toggle> App::global_toggles() const {
  std::vector<Toggle> out;
  for (const auto& slot : slots) {
    for (const Toggle& t : slot->description->toggles) {
      if (!t.global) continue;
      bool known = false;
      for (const Toggle& o : out) known = known || std::string(o.key) == t.key;
      if (!known) out.push_back(t);
    }
  }
  return out;
}

void App::migrate_global_display() {
  if (!library) return;
  bool changed = false;
  for (const Toggle& toggle : global_toggles()) {
    if (!ini.get("video", toggle.key).empty()) continue;
    std::string value;
    bool have = false;
    fs::file_time_type newest = fs::file_time_type::min();
    for (const auto& slot : slots) {
      for (const Toggle& t : slot->description->toggles) {
        if (!t.global || std::string(t.key) != toggle.key) continue;
        const std::string own = ini.get(slot->video_section, t.key);
        if (own.empty()) continue;
        std::error_code ec;
        fs::file_time_type when = fs::last_write_time(slot->folder / "logs" / "game.log", ec);
        if (ec) when = fs::file_time_type::min();
        // The test of have lets in the first value even without a log, whose minimum time is never
        // newer; on a tie the earlier slot's value stays.
        if (!have || when > newest) {
          have = true;
          newest = when;
          value = own;
        }
      }
    }
    if (have) {
      ini.set("video", toggle.key, value);
      changed = true;
    }
  }
  if (changed) save_settings(ini);
}

bool App::controller_feature(const std::string& key) const {
  for (const char* k : description->controller_features) {
    if (k && key == k) return true;
  }
  return false;
}

// An empty key asks about the game alone; any other key must also be a controller feature.
bool App::own_controls(size_t index, const std::string& key) const {
  if (!library || index >= slots.size()) return false;
  if (!key.empty() && !controller_feature(key)) return false;
  return is_word_of(ini.get("games", "own_controls"), slots[index]->id);
}

bool App::own_layout(size_t index) const {
  if (!library || index >= slots.size()) return false;
  const Slot& slot = *slots[index];
  return slot.description->controls.count > 0 && ini.get("controls", slot.section) == "own";
}

// Groups features by key and choices together, so the same key with different choices makes
// separate entries. Games with their own controls are left out of the controller features. Each
// entry stores slot and feature positions, which hold only while those lists stay as they are.
void App::find_shared() {
  shared.clear();
  if (!library) return;
  for (size_t s = 0; s < slots.size(); ++s) {
    const auto& features = slots[s]->features;
    for (size_t f = 0; f < features.size(); ++f) {
      const recomp::FeatureInfo& feature = features[f];
      if ((feature.flags & 0x40) != 0 || own_controls(s, feature.key)) continue;
      SharedFeature* match = nullptr;
      for (SharedFeature& known : shared) {
        if (known.info.key == feature.key && known.info.choices == feature.choices) {
          match = &known;
          break;
        }
      }
      if (!match) {
        shared.push_back({feature, {}});
        // The pointer is taken after push_back, which may move the elements.
        match = &shared.back();
      }
      match->games.emplace_back(s, f);
    }
  }
  std::vector<SharedFeature> kept;
  for (SharedFeature& feature : shared) {
    // A feature found in one game only is dropped, unless it is a controller feature.
    if (feature.games.size() >= 2 || (!feature.games.empty() && controller_feature(feature.info.key))) {
      kept.push_back(std::move(feature));
    }
  }
  shared = std::move(kept);
}

// Passes a choice on to the games that made none, provided the games that did choose agree. With 2
// chosen in two games and a third unchosen at 0, the third is set to 2; with 2 and 1 chosen,
// nothing changes. It works on the list find_shared built, so that has to be current.
void App::give_shared() {
  for (const SharedFeature& feature : shared) {
    bool have = false, differ = false;
    int value = 0;
    for (const auto& [s, f] : feature.games) {
      const Slot& slot = *slots[s];
      if (!recomp::FeatureChosen(slot.settings, slot.features[f])) continue;
      const int own = recomp::FeatureValues(slot.settings, slot.features)[f];
      if (have && own != value) differ = true;
      have = true;
      value = own;
    }
    if (!have || differ) continue;
    for (const auto& [s, f] : feature.games) {
      Slot& slot = *slots[s];
      if (recomp::FeatureChosen(slot.settings, slot.features[f])) continue;
      if (recomp::FeatureValues(slot.settings, slot.features)[f] == value) continue;
      recomp::SetFeature(slot.settings, slot.features, f, value);
      save_settings(slot.settings);
    }
  }
}

Controls App::shared_table() const {
  // The rows point into library->table rather than a copy, so the result is valid only until that
  // table changes or goes away.
  if (library && !library->table.empty()) {
    Controls table = description->controls;
    table.rows = library->table.data();
    table.count = static_cast<int32_t>(library->table.size());
    return table;
  }
  return description->controls;
}

}  // namespace launcher
