// The process-wide feature switches: one integer per feature key, loaded from the player's settings
// file, changed by the menu and online play, and read everywhere (cheaply: the window asks several
// of them every pass).
#pragma once

#include <string>
#include <string_view>
#include <vector>

#include "console/game_side/game_definition.h"
#include "shared/settings/feature_list.h"

namespace nemrecomp {

// One record per feature of the game definition, in order, as the settings rules and the menus
// see it.
std::vector<recomp::FeatureInfo> FeatureList();
// The list the game program prints for the launcher: features the launcher switches itself left
// out, and the display features that hold for the whole launcher marked so.
std::vector<recomp::FeatureInfo> ListedFeatures();

// Loads every feature's value from the settings file (its path is remembered for later writes),
// then applies the comma-separated overrides of this run: "key=number", "-key" (0) or "key" (1).
void LoadFeatures(const std::string& settingsPath, const std::string& overrides);

// The effective value: 0 for an unknown key, and 0 for a training aid while the game forbids them.
int FeatureValue(std::string_view key);
bool FeatureOn(std::string_view key);
// The stored value without the training-aid gate.
int FeatureSetting(std::string_view key);

// Sets a value for good: exclusive page-mates go off, and the settings file (and launcher.ini for
// launcher-wide features) are written when a settings path is known.
void SetFeatureValue(std::string_view key, int value);
void SetFeature(std::string_view key, bool on);
// Sets a value for this run only (online play's agreed values); no file is written.
void SetFeatureForNow(std::string_view key, int value);
// Back to the "enhanced" preset, in memory and in the files.
void ResetFeatures();

// A feature this run cannot give (the routine it rests on does not run on this disc), with the
// sentence that tells the player why; an empty reason gives it back. The menu shows it locked.
void SetFeatureUnavailable(std::string_view key, const std::string& reason);
// Why the feature cannot be had in this run; empty when it can.
std::string FeatureUnavailable(std::string_view key);

// Marks the game's features with these keys as training aids.
void TrainingAids(const std::vector<std::string>& keys);

// A file beside the settings file; empty when no settings file is in use.
std::string DataFilePath(const std::string& name);

// Set while hidden frames run (run-ahead, online re-simulation).
bool RunningAhead();
void SetRunningAhead(bool on);

}  // namespace nemrecomp
