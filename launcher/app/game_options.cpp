// The operations through which the pages read and change a game's options: its display toggles in
// the launcher's settings, which features and choices its pages list, whether it keeps its own
// controller settings, the feature setters, and why it cannot start while another game is online.
#include "launcher/app/game_options.h"

#include <cstring>
#include <sstream>

#include "launcher/app/game_settings.h"
#include "launcher/app/data_folder.h"
#include "shared/settings/feature_settings.h"
#include "shared/i18n/i18n.h"

namespace launcher {

namespace {

// Picks the section of launcher.ini a toggle lives in. The shared name is static because the
// function returns a reference, which must outlive the call.
const std::string& section_of(const Toggle& toggle, const std::string& video_section) {
  static const std::string kShared = "video";
  return toggle.global ? kShared : video_section;
}

// A null key matches nothing, not even another null, so toggles that need no other toggle are
// never taken for dependents.
bool same_key(const char* a, const char* b) { return a && b && std::strcmp(a, b) == 0; }

}  // namespace

// Reads the file into a second Ini, so values held in `ini` but not yet saved survive unless a
// toggle on disk replaces them.
bool reread_toggles(recomp::Ini& ini, const std::vector<Toggle>& toggles, const std::string& section) {
  recomp::Ini disk(ini.path());
  disk.load();
  bool changed = false;
  for (const Toggle& toggle : toggles) {
    if (!toggle.key) continue;
    const std::string& where = section_of(toggle, section);
    const std::string value = disk.get(where, toggle.key);
    // An empty value counts as absent from the file and leaves the held one alone.
    if (value.empty() || value == ini.get(where, toggle.key)) continue;
    changed = ini.set(where, toggle.key, value) || changed;
  }
  return changed;
}

// A toggle counts as on only when its own stored value is on and the toggle it needs is on too,
// checked recursively. If C needs B and B needs A, switching A off makes all three read as off,
// whatever is stored for B and C.
bool GameSettings::toggle_on(size_t index, const Toggle& toggle) const {
  const Slot& slot = *slots[index];
  if (toggle.needs) {
    for (const Toggle& other : slot.description->toggles) {
      // A toggle that needs itself would never end the walk; it counts as its own value.
      if (same_key(other.key, toggle.needs) && !same_key(other.key, toggle.key) && !toggle_on(index, other)) {
        return false;
      }
    }
  }
  return toggle_value(ini, section_of(toggle, slot.video_section), toggle);
}

// Keeps dependent toggles consistent when one changes. If B needs A, turning B on also writes "1"
// for A, and turning A off also writes "0" for B. Only direct neighbours are written; toggle_on
// follows longer chains when it reads.
void GameSettings::set_toggle(size_t index, const Toggle& toggle, bool on) {
  const Slot& slot = *slots[index];
  const std::vector<Toggle>& toggles = slot.description->toggles;
  // This must come before the writes below: a running game may have changed toggles on disk, and
  // saving the held values would undo that.
  reread_toggles(ini, toggles, slot.video_section);
  ini.set(section_of(toggle, slot.video_section), toggle.key, on ? "1" : "0");
  for (const Toggle& other : toggles) {
    if (on && toggle.needs && same_key(other.key, toggle.needs)) {
      ini.set(section_of(other, slot.video_section), other.key, "1");
    }
    if (!on && same_key(other.needs, toggle.key)) ini.set(section_of(other, slot.video_section), other.key, "0");
  }
  save_settings(ini);
}

bool GameSettings::in_launcher(const recomp::FeatureInfo& feature) const {
  return !description_->launcher_features_only || (feature.flags & recomp::kFeatureLauncherWide) != 0;
}

// A feature passes two gates: the launcher-wide flag where the description asks for it, then the
// description's own filter, if it has one. That filter receives an empty path when no file can be
// judged.
bool GameSettings::feature_shown(size_t index, size_t feature) const {
  const Slot& slot = *slots[index];
  if (feature >= slot.features.size()) return false;
  if (slot.description->launcher_features_only &&
      (slot.features[feature].flags & recomp::kFeatureLauncherWide) == 0) {
    return false;
  }
  if (!slot.description->feature_shown) return true;
  return slot.description->feature_shown(static_cast<int>(feature), (judged_file_ ? judged_file_(slot) : std::string()));
}

// Returns one flag per choice, true for hidden, or an empty vector when nothing is hidden. Choice
// 0 always stays visible, so a feature never loses its whole list.
std::vector<bool> GameSettings::hidden_choices(size_t index, size_t feature) const {
  const Slot& slot = *slots[index];
  if (!slot.description->hidden_choices || feature >= slot.features.size()) return {};
  const size_t count = slot.features[feature].choices.size();
  if (count < 2) return {};
  const std::string path = (judged_file_ ? judged_file_(slot) : std::string());
  // The filter answers for every choice at once; its answer for choice 0 is not heeded.
  const std::vector<bool> allowed = slot.description->hidden_choices(static_cast<int>(feature), path);
  std::vector<bool> hidden(count, false);
  bool any = false;
  for (size_t choice = 1; choice < count; ++choice) {
    // Choices beyond the end of the filter's answer stay visible. With four choices and an answer
    // of {no, yes, no}, only choice 2 is hidden.
    hidden[choice] = choice < allowed.size() && !allowed[choice];
    any = any || hidden[choice];
  }
  return any ? hidden : std::vector<bool>{};
}

// Moves a game in or out of the list of games that keep their own controller settings. The id is
// first dropped from the space-separated list and then appended if wanted, so it never appears
// twice.
void GameSettings::set_own_controls(size_t index, bool on) {
  Slot& slot = *slots[index];
  std::istringstream words(ini.get("games", "own_controls"));
  std::string list;
  for (std::string word; words >> word;) {
    if (word == slot.id) continue;
    list += (list.empty() ? "" : " ") + word;
  }
  if (on) list += (list.empty() ? "" : " ") + slot.id;
  // A game that gives up its own settings first takes over the values the sharing games use, read
  // from the first game of each entry. `shared` still describes the grouping from before this
  // change.
  if (!on) {
    bool changed = false;
    for (const SharedFeature& entry : shared) {
      if (!controller_feature(entry.info.key) || entry.games.empty()) continue;
      const auto [first_slot, first_feature] = entry.games.front();
      const Slot& first = *slots[first_slot];
      const int value = recomp::FeatureValues(first.settings, first.features)[first_feature];
      for (size_t f = 0; f < slot.features.size(); ++f) {
        // The choices must match as well as the key, because the value is stored by its place
        // among them.
        if (slot.features[f].key != entry.info.key || slot.features[f].choices != entry.info.choices) continue;
        recomp::SetFeature(slot.settings, slot.features, f, value);
        changed = true;
      }
    }
    if (changed) save_settings(slot.settings);
  }
  ini.set("games", "own_controls", list);
  save_settings(ini);
  // Comes after the list is stored, because find_shared reads it through own_controls to decide
  // which games take part.
  find_shared();
}

// Stores the value and saves the game's settings file at once; an index past the feature list is
// ignored.
void GameSettings::set_feature(size_t index, size_t feature, int value) {
  Slot& slot = *slots[index];
  if (feature >= slot.features.size()) return;
  recomp::SetFeature(slot.settings, slot.features, feature, value);
  save_settings(slot.settings);
}

// Outside the library layout the preset reaches only the slots that use the first slot's
// description; in a library it reaches every slot.
void GameSettings::set_preset(const std::string& name) {
  for (const auto& slot : slots) {
    if (!library_ && slot->description != slots.front()->description) continue;
    recomp::SetPreset(slot->settings, slot->features, name);
    save_settings(slot->settings);
  }
}

void GameSettings::set_menu_choices(size_t index, size_t feature, const std::vector<bool>& choices) {
  Slot& slot = *slots[index];
  if (feature >= slot.features.size()) return;
  recomp::SetMenuChoices(slot.settings, slot.features[feature], choices);
  save_settings(slot.settings);
}

// Writes one value to every game in the entry. Each pair holds a slot and that game's own feature
// index, since the same feature can stand at different places in different lists.
void GameSettings::set_shared(size_t entry, int value) {
  if (entry >= shared.size()) return;
  for (const auto& [s, f] : shared[entry].games) {
    Slot& slot = *slots[s];
    recomp::SetFeature(slot.settings, slot.features, f, value);
    save_settings(slot.settings);
  }
}

bool GameSettings::any_running() const {
  for (const auto& slot : slots) {
    if (slot->process.running()) return true;
  }
  return false;
}

// Returns the slot of another game that is running online, or -1 for none. The asked game itself
// is skipped, so its own run does not count.
long GameSettings::online_elsewhere(size_t index) const {
  for (size_t i = 0; i < slots.size(); ++i) {
    if (i != index && slots[i]->online_kind != 0 && slots[i]->process.running()) return static_cast<long>(i);
  }
  return -1;
}

// Here `index` is the game that is in the way, as online_elsewhere returns it, so it must be a
// real slot and not -1. The title is translated before it goes into the sentence.
std::string GameSettings::online_busy(size_t index) const {
  const Slot& slot = *slots[index];
  const std::string title = recomp::i18n::Tr(slot.title.c_str());
  if (slot.online_kind == 1) {
    return recomp::i18n::TrFormat(
        "{} is already hosting a match. A computer hosts one match at a time (a second one is never reached), so "
        "close it first. To play while you wait for someone, host one game with Arcade while waiting on.",
        {title});
  }
  return recomp::i18n::TrFormat("{} is in an online match: close it first.", {title});
}

}  // namespace launcher
