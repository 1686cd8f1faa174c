// A shaders folder built from arbitrary bytes (preset files, folders, links back up the tree, and
// FIFOs, devices, folders and huge files named like presets), searched as the game program does for
// "your own" preset and listed as the launcher's drop-down does. Every preset found lies inside the
// folder, the list stays within its bounds, and a found preset that is no regular file of a preset's
// size is refused before the presets library would be handed it.
#include <cstdint>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include "console/game_side/features.h"
#include "console/game_side/game_definition.h"
#include "console/runtime/runtime.h"
#include "launcher/library/own_shaders.h"
#include "port/port.h"
#include "shared/system/outside_file.h"
#include "tests/support/fuzz_scratch.h"
#include "tests/support/fuzz_seeds.h"
#include "tests/support/special_files.h"

namespace fs = std::filesystem;

namespace {

void Require(bool held, const char* rule) {
  if (held) return;
  std::fprintf(stderr, "fuzz_shader_presets: broken: %s\n", rule);
  __builtin_trap();
}

// A name of up to 12 plain characters, with a ".slangp" ending when asked; never "." or "..".
std::string NameOf(const uint8_t* data, size_t size, bool preset) {
  static const char kLetters[] = "abcXYZ019 _-.";
  std::string name;
  for (size_t i = 0; i < size && i < 12; ++i) name += kLetters[data[i] % (sizeof kLetters - 1)];
  if (name.empty() || name == "." || name == "..") name = "n" + name;
  return preset ? name + (size % 3 == 0 ? ".SLANGP" : ".slangp") : name;
}

}  // namespace

std::vector<std::vector<uint8_t>> FuzzSeeds() {
  // Records: a kind byte, a length byte, the name's bytes.
  return {{0, 3, 1, 2, 3, 1, 2, 4, 5, 0, 2, 7, 8}, {2, 1, 9, 0, 2, 1, 1, 3, 2, 6, 6, 4, 1, 2},
          {5, 2, 1, 1, 6, 2, 2, 2, 7, 1, 3, 8, 1, 4, 9, 1, 5, 0, 1, 6}};
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  static const fs::path scratch = FuzzScratch("shader-presets");
  static port::Port* game = [] {
    port::RegisterPortFeatures();
    nemrecomp::RegisterGame();
    port::RegisterPortFeatures();
    return new port::Port();
  }();
  std::error_code ec;
  const fs::path shaders = scratch / "shaders";
  fs::remove_all(shaders, ec);
  fs::create_directories(shaders);
  fs::path folder = shaders;
  size_t at = 0, records = 0;
  while (at + 2 <= size && records++ < 24) {
    const uint8_t kind = data[at] % 10;
    const size_t length = std::min<size_t>(data[at + 1], size - at - 2);
    const uint8_t* name = data + at + 2;
    at += 2 + length;
    const fs::path preset = folder / NameOf(name, length, true);
    // A name may come twice: what an earlier record made there (a FIFO, say) goes first.
    fs::remove_all(preset, ec);
    switch (kind) {
      case 0: std::ofstream(preset) << "shaders = 1\n"; break;
      case 1: fs::create_directories(folder / NameOf(name, length, false), ec); folder /= NameOf(name, length, false); break;
      case 2: folder = shaders; break;
      case 3: fs::create_directory_symlink(shaders, folder / NameOf(name, length, false), ec); break;
      case 4: fs::create_symlink(preset.filename().string() + ".gone", preset, ec); break;
      default: MakeSpecialFile(SpecialFiles()[(kind - 5) % SpecialFiles().size()].what, preset); break;
    }
  }

  const std::vector<launcher::OwnPreset> found = launcher::find_own_presets(shaders);
  Require(found.size() <= launcher::kMostOwnPresets, "the list keeps its bound");
  for (const launcher::OwnPreset& preset : found) {
    Require(!preset.name.empty() && preset.name[0] != '/' && ("/" + preset.name + "/").find("/../") == std::string::npos,
            "a listed preset lies inside the folder");
    Require(!launcher::own_shader_label(preset).empty() || preset.name.size() <= 7, "a label is left");
  }
  const launcher::OwnPresetChoices choices =
      launcher::own_preset_choices(found, size ? NameOf(data, size, true) : std::string());
  Require(choices.labels.size() == choices.ids.size() && choices.labels.size() >= found.size() + 1,
          "one stored value for each choice");

  // The game program's own search, and the check the presenter makes before the library opens it.
  game->options.settings = (scratch / "settings.ini").string();
  nemrecomp::SetFeatureValue("display_shader", 12);
  const std::string chosen = game->ShaderPreset();
  if (!chosen.empty()) {
    Require(fs::path(chosen).parent_path() == shaders, "the game's preset lies in the folder");
    const std::string refused = recomp::CheckOutsideFile(chosen, {1 << 20});
    const bool small = fs::is_regular_file(chosen, ec) && fs::file_size(chosen, ec) <= (1u << 20) && !ec;
    Require(refused.empty() == small, "only a regular file of a preset's size reaches the library");
  }
  return 0;
}
