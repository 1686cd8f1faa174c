// Reads arbitrary bytes as a settings file and as a printed feature list, and runs the feature
// rules over them.
#include <unistd.h>

#include <cstdint>
#include <cstdio>
#include <optional>
#include <string>
#include <vector>

#include "shared/settings/feature_settings.h"
#include "tests/support/fuzz_seeds.h"

namespace {

// Checks the settings index against a plain scan of the same lines, then runs the feature rules on
// top of it. Each input is written to a file, loaded and looked up; the feature calls then edit
// the settings in memory, and the lookups are repeated on the result. The same bytes are finally
// parsed as a printed feature list, which needs nothing from the settings.
const std::vector<recomp::FeatureInfo>& Features() {
  static const std::vector<recomp::FeatureInfo> list = {
      {"a", "s", "A", "", 0x2 | 0x4, {}, {}, {}},
      {"b", "s", "B", "", 0x4, {}, {}, {}},
      {"level", "t", "Level", "", 0x80, {"off", "low", "high"}, {}, {}},
      {"colour", "t", "Colour", "", 0x80 | 0x4, {"Red", "Green", "Blue"}, {"red", "green", "blue"}, {"blue", "red", ""}},
      {"fixed", "s", "F", "", 0x8, {"x"}, {"x"}, {}},
  };
  return list;
}

std::string Path() {
  // The process id keeps fuzzers running side by side from overwriting each other's file.
  static const std::string p = "/tmp/fuzz_ini_" + std::to_string(::getpid()) + ".ini";
  return p;
}

// The first value of key in section by reading every line, as the index must answer.
std::optional<std::string> ScanLines(const std::vector<std::string>& lines, const std::string& section,
                                     const std::string& key) {
  // Keys above the first header belong to the section with the empty name.
  std::string current;
  for (const std::string& raw : lines) {
    const std::string t = recomp::TrimIni(raw);
    if (t.size() >= 2 && t.front() == '[' && t.back() == ']') {
      // A header seen again reopens its section: in the first seed, level of "features" is found
      // only under the second [features] line.
      current = recomp::TrimIni(t.substr(1, t.size() - 2));
    } else if (!t.empty() && t[0] != '#' && t[0] != ';' && t.find('=') != std::string::npos && current == section &&
               recomp::TrimIni(t.substr(0, t.find('='))) == key) {
      // Returning at once makes the first of several equal keys win.
      return recomp::TrimIni(t.substr(t.find('=') + 1));
    }
  }
  return std::nullopt;
}

// Every section and key the lines name, plus one nobody names, looked up through the index.
void CheckIndex(const recomp::Ini& ini) {
  // Sections and keys share this list, so each name is tried in both roles.
  std::vector<std::string> names = {"", "features", "preset"};
  std::string current;
  for (const std::string& raw : ini.lines()) {
    const std::string t = recomp::TrimIni(raw);
    if (t.size() >= 2 && t.front() == '[' && t.back() == ']') names.push_back(recomp::TrimIni(t.substr(1, t.size() - 2)));
    else if (t.find('=') != std::string::npos) names.push_back(recomp::TrimIni(t.substr(0, t.find('='))));
    // Stops at 65 names, because each pair costs a scan of the lines: 65 * 65 is already 4,225
    // lookups.
    if (names.size() > 64) break;
  }
  for (const std::string& section : names) {
    for (const std::string& key : names) {
      const std::optional<std::string> expected = ScanLines(ini.lines(), section, key);
      // Both calls are needed: get gives an empty string for a missing key and for "a=" alike, and
      // only has tells them apart.
      if (ini.has(section, key) != expected.has_value() || ini.get(section, key) != expected.value_or(""))
        __builtin_trap();
    }
  }
}

}  // namespace

std::vector<std::vector<uint8_t>> FuzzSeeds() {
  const std::string a =
      "; comment\n[features]\npreset = enhanced\na=1\n b = no \ncolour_id=green\ncolour=2\n\n[menu]\n"
      "level= 2,1x\ncolour_id=blue,red\n[features]\nlevel=5\r\n";
  const std::string b = "colour\tt\t132\tColour\tN\tRed|Green|Blue\tred|green|blue\tblue|red|\n!note\tx\n";
  return {std::vector<uint8_t>(a.begin(), a.end()), std::vector<uint8_t>(b.begin(), b.end())};
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  const std::string text(reinterpret_cast<const char*>(data), size);
  if (FILE* f = std::fopen(Path().c_str(), "wb")) {
    std::fwrite(data, 1, size, f);
    std::fclose(f);
  }
  recomp::Ini ini(Path());
  ini.load();
  ::unlink(Path().c_str());
  CheckIndex(ini);
  const auto& list = Features();
  const std::vector<int> values = recomp::FeatureValues(ini, list);
  for (size_t i = 0; i < list.size(); ++i) {
    const size_t choices = list[i].choices.size();
    // A feature without choices is a switch with values 0 and 1; one with three choices allows 0
    // to 2.
    if (values[i] < 0 || size_t(values[i]) > (choices ? choices - 1 : 1)) __builtin_trap();
    recomp::MenuChoices(ini, list[i]);
  }
  recomp::MigrateFeatures(ini, list);
  // The input's size picks feature and value, and the value may be out of range: size 3 gives
  // feature 3, "colour", the value 3, one past its last choice.
  recomp::SetFeature(ini, list, size % list.size(), int(size % 4));
  if (!ini.set("features", "preset", "custom") || ini.get("features", "preset") != "custom") __builtin_trap();
  recomp::SetPreset(ini, list, "enhanced");
  // The edits above changed the lines, so the index must still agree with a fresh scan.
  CheckIndex(ini);

  const auto parsed = recomp::ParseFeatureList(text);
  recomp::ParseFeatureListNote(text);
  (void)recomp::ParseFeatureList(recomp::FeatureListText(parsed));
  return 0;
}
