// The player's own shader presets: the .slangp files in the shaders folder that every game shares,
// how they are labelled, and the choices of the "Your own preset" drop-down. The rows that show
// them are the App's (own_shader_rows).
#pragma once

#include <cstddef>
#include <filesystem>
#include <string>
#include <vector>

namespace launcher {

// One preset file, by its path below the shaders folder with "/" between folders.
struct OwnPreset {
  std::string name;
  bool operator==(const OwnPreset&) const = default;
};

// The most presets a scan keeps, and how deep it looks: files in folders down to this depth
// below the shaders folder (0 = directly inside) are found.
inline constexpr size_t kMostOwnPresets = 4000;
inline constexpr int kDeepestOwnPreset = 9;

// The presets below folder, sorted by name ignoring ASCII case, then byte by byte; empty when the
// folder is not a directory. Symbolic links to folders are not followed.
std::vector<OwnPreset> find_own_presets(const std::filesystem::path& folder);

// Its name without a ".slangp" ending of any case.
std::string own_shader_label(const OwnPreset& preset);

// The drop-down's texts and the values stored for them, one each: "The first one found" (stored
// empty), every preset, and a stored choice no longer found.
struct OwnPresetChoices {
  std::vector<std::string> labels;
  std::vector<std::string> ids;
};
OwnPresetChoices own_preset_choices(const std::vector<OwnPreset>& presets, const std::string& current);

}  // namespace launcher
