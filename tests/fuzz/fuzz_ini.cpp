// Reads arbitrary bytes as a settings file and as a printed feature list, and runs the feature
// rules over them.
#include <unistd.h>

#include <cstdint>
#include <cstdio>
#include <string>
#include <vector>

#include "shared/settings/feature_settings.h"
#include "tests/support/fuzz_seeds.h"

namespace {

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
  static const std::string p = "/tmp/fuzz_ini_" + std::to_string(::getpid()) + ".ini";
  return p;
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
  const auto& list = Features();
  const std::vector<int> values = recomp::FeatureValues(ini, list);
  for (size_t i = 0; i < list.size(); ++i) {
    const size_t choices = list[i].choices.size();
    if (values[i] < 0 || size_t(values[i]) > (choices ? choices - 1 : 1)) __builtin_trap();
    recomp::MenuChoices(ini, list[i]);
  }
  recomp::MigrateFeatures(ini, list);
  recomp::SetFeature(ini, list, size % list.size(), int(size % 4));
  if (!ini.set("features", "preset", "custom") || ini.get("features", "preset") != "custom") __builtin_trap();
  recomp::SetPreset(ini, list, "enhanced");

  const auto parsed = recomp::ParseFeatureList(text);
  recomp::ParseFeatureListNote(text);
  (void)recomp::ParseFeatureList(recomp::FeatureListText(parsed));
  return 0;
}
