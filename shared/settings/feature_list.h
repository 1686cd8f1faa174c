// A game's features as both programs see them, and the tab-separated text through which the game
// program tells the launcher its feature list (printed for --list-features, parsed by the launcher).
#pragma once

#include <cstdint>
#include <string>
#include <vector>

namespace recomp {

// Bits of FeatureInfo::flags.
inline constexpr uint32_t kFeatureEnhanced = 0x2;         // on under the "enhanced" preset
inline constexpr uint32_t kFeatureExclusive = 0x4;        // at most one of a section is on
inline constexpr uint32_t kFeatureFixed = 0x8;            // never listed, stored or on
inline constexpr uint32_t kFeatureLauncherSwitch = 0x10;  // the launcher switches it; not printed
inline constexpr uint32_t kFeatureMenuSubset = 0x80;      // the in-game menu offers a chosen subset
inline constexpr uint32_t kFeatureLauncherWide = 0x100000;

struct FeatureInfo {
  std::string key;      // also its key in the settings file
  std::string section;  // the menu page; exclusivity works within one section
  std::string label;
  std::string note;
  uint32_t flags = 0;
  std::vector<std::string> choices;    // value 0 first; empty for an on/off feature
  std::vector<std::string> choiceIds;  // counts only with exactly as many items as choices
  std::vector<std::string> numberIds;  // the choice id that stored number n stands for

  bool HasChoiceIds() const { return !choiceIds.empty() && choiceIds.size() == choices.size(); }
  bool operator==(const FeatureInfo&) const = default;
};

// One line per feature (fixed ones left out), fields separated by tabs.
std::string FeatureListText(const std::vector<FeatureInfo>& features);
// The records of every line with at least 5 fields, in order.
std::vector<FeatureInfo> ParseFeatureList(const std::string& text);

// The optional "!note" line of a list, and the note a list carries (empty when none).
std::string FeatureListNote(const std::string& text);
std::string ParseFeatureListNote(const std::string& text);

// Splits at every separator; a separator at the very end adds no empty item.
std::vector<std::string> SplitItems(const std::string& text, char separator);
std::string JoinItems(const std::vector<std::string>& items, char separator);

}  // namespace recomp
