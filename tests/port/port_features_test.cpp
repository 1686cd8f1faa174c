/*
 * Checks two things: the feature list that results when the port registers its rows around the
 * game's definition, and the preset path a Port derives from its options, the display_shader value
 * and the environment. The game's definition, the feature values and the environment variables are
 * shared by the whole process, so each shader test sets what it needs and puts display_shader back
 * to 0 and unsets its variables at the end. The preset files hold a single letter, since only
 * paths are compared and no shader is loaded.
 */
#include <gtest/gtest.h>

#include <algorithm>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <fstream>

#include "console/game_side/features.h"
#include "console/game_side/game_definition.h"
#include "console/runtime/runtime.h"
#include "port/port.h"

namespace {

bool HasFeature(const char* key) {
  const auto& f = nemrecomp::TheGame()->features;
  return std::any_of(f.begin(), f.end(), [&](const nemrecomp::Feature& x) { return std::strcmp(x.key, key) == 0; });
}

// Counts the rows instead of stopping at the first match, so that a key registered twice shows up,
// which HasFeature cannot tell.
size_t Rows(const char* key) {
  const auto& f = nemrecomp::TheGame()->features;
  return size_t(std::count_if(f.begin(), f.end(), [&](const nemrecomp::Feature& x) { return std::strcmp(x.key, key) == 0; }));
}

// The port's features before the game's and after it, as a Port made earlier in this process may
// have left them: the rows that follow the game's definition appear once the game is registered.
void RegisterOnce() {
  // The static's initialiser runs on the first call only, so every test can call this first and
  // also works when run alone.
  static bool done = [] {
    port::RegisterPortFeatures();
    nemrecomp::RegisterGame();
    port::RegisterPortFeatures();
    return true;
  }();
  (void)done;
}

}  // namespace

TEST(PortFeatures, ListFollowsTheGameDefinition) {
  RegisterOnce();
  EXPECT_TRUE(HasFeature("run_ahead"));
  EXPECT_TRUE(HasFeature("crt_display"));
  const nemrecomp::Game& game = *nemrecomp::TheGame();
  ASSERT_FALSE(game.music.empty());
  EXPECT_TRUE(HasFeature("custom_soundtrack")) << "the game has music rows";
  // The row must be there exactly when the game sets both members; with either one missing it must
  // be absent.
  EXPECT_EQ(HasFeature("online_first_to"), game.matchResult && game.versus);
  for (const char* key : {"run_ahead", "custom_soundtrack", "crt_display"}) EXPECT_EQ(Rows(key), 1u) << key;
  // The expected numbers fit aspect = (352 + 2 * extra) / 264, with extra rounded to the nearest
  // whole number. For 16:9 that is (469.33 - 352) / 2 = 58.67, so 59, and 59 turned back gives 470
  // / 264 = 1.7803, not quite 1.7778.
  EXPECT_EQ(port::WidescreenExtra(1.7777778f), 59u);
  EXPECT_EQ(port::WidescreenExtra(2.0f), 88u);
  EXPECT_EQ(port::WidescreenExtra(21.0f / 9.0f), 132u);
  EXPECT_EQ(port::WidescreenExtra(1.35f), 2u);
  EXPECT_NEAR(port::PictureAspectOf(59), 1.7803030f, 1e-6);
}

TEST(PortFeatures, ShaderPresetChoice) {
  RegisterOnce();
  port::Port p;
  // A preset named in the options comes back as given, though no such file is made here.
  p.options.shader = "my own.slangp";
  EXPECT_EQ(p.ShaderPreset(), "my own.slangp");
  p.options.shader.clear();

  const auto dir = std::filesystem::path(testing::TempDir()) / ("shaders-" + std::to_string(::getpid()));
  std::filesystem::create_directories(dir / "shaders");
  // b is written before a, yet a.slangp is expected below: the order of creation does not decide.
  for (const char* name : {"b.slangp", "a.slangp", "c.txt"}) std::ofstream(dir / "shaders" / name) << "x";
  // The settings file itself is never written; its path only tells where the shaders folder lies.
  p.options.settings = (dir / "settings.ini").string();
  nemrecomp::SetFeatureValue("display_shader", 12);
  EXPECT_EQ(p.ShaderPreset(), (dir / "shaders" / "a.slangp").string());
  p.options.settings.clear();
  EXPECT_EQ(p.ShaderPreset(), "");

  nemrecomp::SetFeatureValue("display_shader", 4);
  ::setenv("NEMRECOMP_SHADERS", dir.c_str(), 1);
  // This file is not made either: a folder named by the variable is joined with the preset's path
  // without a look at the disk.
  EXPECT_EQ(p.ShaderPreset(), (dir / "crt/crt-guest-advanced-fast.slangp").string());
  ::unsetenv("NEMRECOMP_SHADERS");
  nemrecomp::SetFeatureValue("display_shader", 3);
  EXPECT_EQ(p.ShaderPreset(), "");  // neither candidate file exists beside the test program
  nemrecomp::SetFeatureValue("display_shader", 0);
  EXPECT_EQ(p.ShaderPreset(), "");
  std::filesystem::remove_all(dir);
}

TEST(PortFeatures, TheChosenOwnPresetIsDrawnByNameAndAMissingOrStrayOneLeavesThePicturePlain) {
  RegisterOnce();
  port::Port p;
  const auto dir = std::filesystem::path(testing::TempDir()) / ("own-preset-" + std::to_string(::getpid()));
  const auto beside = dir / "game" / "shaders";
  const auto shared = dir / "shared";
  std::filesystem::create_directories(beside / "mine");
  std::filesystem::create_directories(shared / "pack");
  // both.slangp lies in both folders to show which one wins, and the upper-case ending must count
  // as a preset too.
  for (const auto& file : {beside / "a.slangp", beside / "mine" / "z.slangp", beside / "both.slangp",
                           shared / "both.slangp", shared / "pack" / "only-shared.SLANGP", dir / "outside.slangp"})
    std::ofstream(file) << "x";
  // A folder with a preset's name, which must not be taken for a file.
  std::filesystem::create_directories(beside / "folder.slangp");
  p.options.settings = (dir / "game" / "settings.ini").string();
  ::setenv("RECOMP_SHADERS", shared.c_str(), 1);
  nemrecomp::SetFeatureValue("display_shader", 12);
  struct Case {
    std::string chosen;
    std::string drawn;
  } cases[] = {
      {"", (beside / "a.slangp").string()},  // none chosen: the first one found
      {"mine/z.slangp", (beside / "mine" / "z.slangp").string()},
      {"both.slangp", (beside / "both.slangp").string()},  // the game's own folder comes first
      {"pack/only-shared.SLANGP", (shared / "pack" / "only-shared.SLANGP").string()},
      {"gone.slangp", ""},
      {"folder.slangp", ""},
      {"../../outside.slangp", ""},
      {(dir / "outside.slangp").string(), ""},
      {"mine/./z.slangp", ""},
      {"a.txt", ""},
  };
  for (const Case& c : cases) {
    ::setenv("RECOMP_OWN_SHADER", c.chosen.c_str(), 1);
    // The same Port serves all cases, so the variable has to be read at each call. EXPECT rather
    // than ASSERT lets a failed case still reach the clean-up below.
    EXPECT_EQ(p.ShaderPreset(), c.drawn) << c.chosen;
  }
  // Another choice than Your own never looks at the player's preset.
  ::setenv("RECOMP_OWN_SHADER", "mine/z.slangp", 1);
  nemrecomp::SetFeatureValue("display_shader", 0);
  EXPECT_EQ(p.ShaderPreset(), "");
  ::unsetenv("RECOMP_OWN_SHADER");
  ::unsetenv("RECOMP_SHADERS");
  std::filesystem::remove_all(dir);
}

TEST(PortFeatures, EveryBuiltInShaderChoiceNamesItsPresetInTheShadersFolder) {
  RegisterOnce();
  port::Port p;
  // The order is that of the feature's values, starting at 1: choice 4 is presets[3],
  // crt-guest-advanced-fast. A new entry in the middle shifts the choices after it.
  const char* const presets[] = {
      "crt/crt-geom-mini.slangp",
      "crt/crt-lottes.slangp",
      "crt/crt-royale.slangp",
      "crt/crt-guest-advanced-fast.slangp",
      "crt/zfast-crt.slangp",
      "scanlines/scanline-fract.slangp",
      "pixel-art-scaling/sharp-bilinear-scanlines.slangp",
      "scanlines/ossc.slangp",
      "scanlines/integer-scaling-scanlines.slangp",
      "edge-smoothing/xbrz/xbrz-freescale-multipass.slangp",
      "edge-smoothing/scalefx/scalefx.slangp",
  };
  // The blank in the name must come through unchanged.
  const std::string folder = "/shader collection";
  ::setenv("NEMRECOMP_SHADERS", folder.c_str(), 1);
  for (int choice = 1; choice <= 11; ++choice) {
    nemrecomp::SetFeatureValue("display_shader", choice);
    EXPECT_EQ(p.ShaderPreset(), folder + "/" + presets[choice - 1]) << "choice " << choice;
  }
  // "Your own" reads the player's folder, never the collection.
  nemrecomp::SetFeatureValue("display_shader", 12);
  EXPECT_EQ(p.ShaderPreset(), "");
  ::unsetenv("NEMRECOMP_SHADERS");
  nemrecomp::SetFeatureValue("display_shader", 0);
}
