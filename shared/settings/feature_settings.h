// The player's feature choices in a game's settings file: section "features" holds the preset and
// one value per feature, section "menu" which choices the in-game menu offers. Both programs read
// and write the file through these rules; none of them saves the file, the caller does.
#pragma once

#include <string>
#include <vector>

#include "shared/settings/feature_list.h"
#include "shared/settings/ini.h"

namespace recomp {

inline constexpr const char* kFeaturesSection = "features";
inline constexpr const char* kMenuSection = "menu";
inline constexpr const char* kPresetKey = "preset";
inline constexpr const char* kHotkeysKey = "hotkeys";  // in "menu"

// True for exactly "0", "no", "off" and "false".
bool SettingOff(const std::string& text);

// "preset" of section "features", or "pure" when it is missing or empty.
std::string Preset(const Ini& file);

// Every feature's value in list order: presets, stored choices, bounds and exclusivity applied.
std::vector<int> FeatureValues(const Ini& file, const std::vector<FeatureInfo>& features);

// Whether the player chose a value for the feature.
bool FeatureChosen(const Ini& file, const FeatureInfo& feature);

// Stores one feature's value so that every other feature keeps what the player saw (the preset is
// frozen into "custom"), switching off the feature's exclusive sisters.
void SetFeature(Ini& file, const std::vector<FeatureInfo>& features, size_t index, int value);

// Chooses a preset; for any preset but "custom" every stored choice is emptied.
void SetPreset(Ini& file, const std::vector<FeatureInfo>& features, const std::string& preset);

// Brings older files into the current form; true when a line changed.
bool MigrateFeatures(Ini& file, const std::vector<FeatureInfo>& features);

// Which choices the in-game menu offers, one flag per choice.
std::vector<bool> MenuChoices(const Ini& file, const FeatureInfo& feature);
void SetMenuChoices(Ini& file, const FeatureInfo& feature, const std::vector<bool>& offered);

// Helpers the two sections share.
// Writes the value only when it differs from what get() reads; true when it wrote.
bool SetIfDifferent(Ini& file, const std::string& section, const std::string& key, const std::string& value);
// Position of an id among the choice ids, or -1.
int ChoiceIndexOf(const FeatureInfo& feature, const std::string& id);
// The number an id is stored as (its position in the number ids, or in the choice ids when there
// are none), or -1 when it has none.
int ChoiceNumberOf(const FeatureInfo& feature, const std::string& id);

}  // namespace recomp
