/*
 * Works out each feature's value from the settings file and writes choices back. A feature with
 * choice ids is stored twice, as an id under its key plus "_id" and as a number under the key
 * itself; a known id wins over the number. FeatureValues starts from the preset, lets stored
 * values override it, then applies bounds and exclusivity. SetFeature migrates the file and
 * freezes the values in effect before it changes one.
 */
#include "shared/settings/feature_settings.h"

#include <algorithm>
#include <climits>

namespace recomp {

namespace {

// An optional sign and the leading digits; no digits give 0. Clamped to the int range.
int ReadInt(const std::string& text) {
  size_t i = 0;
  bool negative = false;
  if (i < text.size() && (text[i] == '+' || text[i] == '-')) negative = text[i++] == '-';
  long long v = 0;
  for (; i < text.size() && text[i] >= '0' && text[i] <= '9'; ++i) {
    v = v * 10 + (text[i] - '0');
    // Clamped inside the loop so that the next multiplication cannot overflow; the sign is applied
    // afterwards, so the lowest result is -INT_MAX.
    if (v > INT_MAX) {
      v = INT_MAX;
      break;
    }
  }
  return int(negative ? -v : v);
}

// A stored value: 0 for an off word, else its number with anything below 2 meaning on.
int StoredValue(const std::string& text) {
  if (SettingOff(text)) return 0;
  // "yes" has no digits and "-5" is below 1, so both give 1; "3" stays 3.
  return std::max(ReadInt(text), 1);
}

std::string IdKey(const FeatureInfo& f) { return f.key + "_id"; }

// The chosen choice of a feature with choice ids, or -1 when nothing is chosen.
int StoredChoiceIndex(const Ini& file, const FeatureInfo& f) {
  const std::string id = file.get(kFeaturesSection, IdKey(f));
  if (!id.empty()) {
    if (SettingOff(id)) return 0;
    const int at = ChoiceIndexOf(f, id);
    if (at >= 0) return at;
  }
  const std::string number = file.get(kFeaturesSection, f.key);
  if (!number.empty()) {
    const size_t n = size_t(StoredValue(number));
    const std::vector<std::string>& ids = f.numberIds.empty() ? f.choiceIds : f.numberIds;
    // The number leads to an id and the id to a position: with number ids a, c, b and choice ids
    // a, b, c, a stored 1 means c, which is choice 2. A number without an id gives choice 0.
    if (n >= ids.size() || ids[n].empty()) return 0;
    return std::max(ChoiceIndexOf(f, ids[n]), 0);
  }
  // An unknown id without a number still counts as chosen, so it gives choice 0 and the preset
  // does not apply.
  return id.empty() ? -1 : 0;
}

void StoreValue(Ini& file, const FeatureInfo& f, int value) {
  if (!f.HasChoiceIds()) {
    file.set(kFeaturesSection, f.key, std::to_string(value));
    return;
  }
  const int index = (value >= 0 && size_t(value) < f.choiceIds.size()) ? value : 0;
  const std::string& id = f.choiceIds[size_t(index)];
  const int number = ChoiceNumberOf(f, id);
  SetIfDifferent(file, kFeaturesSection, IdKey(f), id);
  // An id that has no number empties the number, so the previous choice's number does not stay
  // beside the new id.
  SetIfDifferent(file, kFeaturesSection, f.key, number >= 0 ? std::to_string(number) : std::string());
}

bool Chosen(const Ini& file, const FeatureInfo& f) {
  // Either key is enough, and an empty value counts as none; SetPreset relies on this when it
  // empties values.
  if (!file.get(kFeaturesSection, f.key).empty()) return true;
  return f.HasChoiceIds() && !file.get(kFeaturesSection, IdKey(f)).empty();
}

}  // namespace

// Defined with the menu choices; the feature migration ends with it.
bool MigrateMenuChoices(Ini& file, const FeatureInfo& feature);

bool SettingOff(const std::string& text) {
  return text == "0" || text == "no" || text == "off" || text == "false";
}

std::string Preset(const Ini& file) {
  std::string p = file.get(kFeaturesSection, kPresetKey);
  return p.empty() ? "pure" : p;
}

bool SetIfDifferent(Ini& file, const std::string& section, const std::string& key, const std::string& value) {
  // A missing key reads as empty, so storing an empty value for it adds no line.
  if (file.get(section, key) == value) return false;
  return file.set(section, key, value);
}

int ChoiceIndexOf(const FeatureInfo& f, const std::string& id) {
  for (size_t i = 0; i < f.choiceIds.size(); ++i) {
    if (f.choiceIds[i] == id) return int(i);
  }
  return -1;
}

int ChoiceNumberOf(const FeatureInfo& f, const std::string& id) {
  const std::vector<std::string>& ids = f.numberIds.empty() ? f.choiceIds : f.numberIds;
  for (size_t i = 0; i < ids.size(); ++i) {
    if (ids[i] == id) return int(i);
  }
  return -1;
}

std::vector<int> FeatureValues(const Ini& file, const std::vector<FeatureInfo>& features) {
  const bool enhanced = Preset(file) == "enhanced";
  std::vector<int> values(features.size(), 0);
  for (size_t i = 0; i < features.size(); ++i) {
    const FeatureInfo& f = features[i];
    if (f.flags & kFeatureFixed) continue;
    // For a feature with choices, the preset's 1 selects the second choice.
    const int preset = (enhanced && (f.flags & kFeatureEnhanced)) ? 1 : 0;
    int v = preset;
    if (f.HasChoiceIds()) {
      const int stored = StoredChoiceIndex(file, f);
      if (stored >= 0) v = stored;
    } else {
      const std::string text = file.get(kFeaturesSection, f.key);
      if (!text.empty()) v = StoredValue(text);
    }
    if (f.choices.empty()) {
      v = v != 0 ? 1 : 0;
    } else if (v < 0 || size_t(v) >= f.choices.size()) {
      // A value past the end falls back to the first choice, not the last: with 3 choices, 3
      // becomes 0.
      v = 0;
    }
    values[i] = v;
  }
  // The earliest feature that is on wins in each section: exclusive values 1, 0, 1 become 1, 0, 0.
  // This needs a second pass because it compares final, bounded values.
  for (size_t i = 0; i < features.size(); ++i) {
    if (!values[i] || !(features[i].flags & kFeatureExclusive)) continue;
    for (size_t j = 0; j < i; ++j) {
      if (values[j] && (features[j].flags & kFeatureExclusive) && features[j].section == features[i].section) {
        values[i] = 0;
        break;
      }
    }
  }
  return values;
}

bool FeatureChosen(const Ini& file, const FeatureInfo& feature) {
  if (feature.flags & kFeatureFixed) return false;
  return Chosen(file, feature);
}

void SetFeature(Ini& file, const std::vector<FeatureInfo>& features, size_t index, int value) {
  if (index >= features.size() || (features[index].flags & kFeatureFixed)) return;
  MigrateFeatures(file, features);
  if (Preset(file) != "custom") {
    // Taken while the old preset still applies. An enhanced feature without a stored choice is 1
    // here and would drop to 0 once the preset reads "custom", so its 1 is stored first.
    const std::vector<int> values = FeatureValues(file, features);
    for (size_t i = 0; i < features.size(); ++i) {
      if (!(features[i].flags & kFeatureFixed) && !Chosen(file, features[i])) StoreValue(file, features[i], values[i]);
    }
    file.set(kFeaturesSection, kPresetKey, "custom");
  }
  const FeatureInfo& target = features[index];
  StoreValue(file, target, value);
  // Switching a feature off leaves its exclusive sisters alone.
  if (value == 0 || !(target.flags & kFeatureExclusive)) return;
  for (size_t i = 0; i < features.size(); ++i) {
    const FeatureInfo& f = features[i];
    // A fixed feature is never written, not even to switch it off.
    if (i == index || !(f.flags & kFeatureExclusive) || (f.flags & kFeatureFixed) || f.section != target.section) continue;
    // A sister with nothing stored does not count as off and gets an explicit 0; a plain one that
    // holds "no" keeps that word.
    const bool off = f.HasChoiceIds() ? StoredChoiceIndex(file, f) == 0 : SettingOff(file.get(kFeaturesSection, f.key));
    if (!off) StoreValue(file, f, 0);
  }
}

void SetPreset(Ini& file, const std::vector<FeatureInfo>& features, const std::string& preset) {
  file.set(kFeaturesSection, kPresetKey, preset);
  // "custom" has no values of its own, so the stored choices stay.
  if (preset == "custom") return;
  for (const FeatureInfo& f : features) {
    if (!file.get(kFeaturesSection, f.key).empty()) file.set(kFeaturesSection, f.key, "");
    if (f.HasChoiceIds() && !file.get(kFeaturesSection, IdKey(f)).empty()) file.set(kFeaturesSection, IdKey(f), "");
  }
}

bool MigrateFeatures(Ini& file, const std::vector<FeatureInfo>& features) {
  bool changed = false;
  for (const FeatureInfo& f : features) {
    if (!f.HasChoiceIds() || (f.flags & kFeatureFixed)) continue;
    const std::string id = file.get(kFeaturesSection, IdKey(f));
    const std::string number = file.get(kFeaturesSection, f.key);
    // A stored id decides alone: when it is not among the choices, both lines stay as they are,
    // even if a number is present, so the unknown id is not lost.
    const bool known = !id.empty() ? (SettingOff(id) || ChoiceIndexOf(f, id) >= 0) : !number.empty();
    if (known) {
      const int index = std::max(StoredChoiceIndex(file, f), 0);
      const std::string& newId = f.choiceIds[size_t(index)];
      const int n = ChoiceNumberOf(f, newId);
      // Unlike ||, |= evaluates its right side even when changed is already true, so no later
      // write is skipped.
      changed |= SetIfDifferent(file, kFeaturesSection, IdKey(f), newId);
      changed |= SetIfDifferent(file, kFeaturesSection, f.key, n >= 0 ? std::to_string(n) : std::string());
    }
    changed |= MigrateMenuChoices(file, f);
  }
  return changed;
}

}  // namespace recomp
