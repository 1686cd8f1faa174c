/*
 * Checks how feature values come together from a settings file, a preset and an override text, and
 * what is written back when they change. The game definition and the loaded features are shared by
 * the whole process, so the fixture swaps in a small feature table for each test and puts the old
 * one back. FeatureSetting gives the stored number, while FeatureValue also applies the training
 * aid gate. A last test without the fixture covers the mapping of guest addresses to work RAM.
 */
#include "console/game_side/features.h"

#include <gtest/gtest.h>
#include <unistd.h>

#include <filesystem>
#include <fstream>
#include <sstream>

#include "console/runtime/code_tracking.h"

namespace fs = std::filesystem;

namespace {

using namespace nemrecomp;

// Answer given by the hook below. It outlives a test, so a test that installs the hook sets it
// first.
bool g_aidsAllowed = true;
bool AidsAllowed() { return g_aidsAllowed; }

class Features : public ::testing::Test {
 protected:
  void SetUp() override {
    Game* game = TheGame();
    // A full copy, because the tests change the table, its flags and the hook.
    saved_ = *game;
    // Order matters: tests use positions (3 is sharp, 5 is window_size), and the first exclusive
    // entry of a page wins. scanlines and smooth share the page Display; sharp is alone on Other.
    game->features = {
        {"widescreen", "Display", "Widescreen", "Wider picture.", kFeatureLauncherIni, {}},
        {"scanlines", "Display", "Scanlines", "", kFeatureExclusive, {}},
        {"smooth", "Display", "Smooth", "", kFeatureExclusive, {}},
        {"sharp", "Other", "Sharp", "", kFeatureExclusive, {}},
        {"custom_soundtrack", "Sound", "Soundtrack", "Replacement files.", kFeatureEnhanced, {}},
        {"window_size", "Display", "Window size", "", 0, {"1x", "2x", "3x"}},
        {"hitboxes", "Training", "Hitboxes", "", kFeatureTrainingAid, {}},
    };
    game->trainingAidsAllowed = nullptr;
    // The process id keeps test processes running side by side out of each other's files. The
    // settings file itself is not created here.
    dir_ = fs::temp_directory_path() / ("features_test_" + std::to_string(::getpid()));
    fs::remove_all(dir_);
    fs::create_directories(dir_);
    settings_ = (dir_ / "settings.ini").string();
  }
  void TearDown() override {
    *TheGame() = saved_;
    // Runs after the table is restored, so the reload works on the real features and forgets the
    // test's settings path.
    LoadFeatures("", "");
    fs::remove_all(dir_);
  }
  void Write(const fs::path& p, const std::string& text) { std::ofstream(p, std::ios::binary) << text; }
  static std::string Read(const fs::path& p) {
    std::ifstream in(p, std::ios::binary);
    std::stringstream s;
    s << in.rdbuf();
    return s.str();
  }

  Game saved_;
  fs::path dir_;
  std::string settings_;
};

TEST_F(Features, OverrideText) {
  // A bare name means 1, a leading minus 0, and an empty item is skipped. A value that is no
  // number gives 0, while spaces and the carriage return around 7 do no harm.
  LoadFeatures("", "a, -b ,n=3,,d=x, e = 7\r,window_size= 2");
  EXPECT_EQ(FeatureSetting("a"), 1);
  EXPECT_EQ(FeatureSetting("b"), 0);
  EXPECT_EQ(FeatureSetting("n"), 3);
  EXPECT_EQ(FeatureSetting("d"), 0);
  EXPECT_EQ(FeatureSetting("e "), 7) << "the key before '=' is not trimmed";
  EXPECT_EQ(FeatureValue("window_size"), 2);
  EXPECT_EQ(FeatureValue("unknown"), 0);
  EXPECT_FALSE(FeatureOn("b"));
}

TEST_F(Features, SettingsFileAndPreset) {
  Write(settings_, "[features]\npreset=enhanced\nwindow_size=2\nscanlines=1\nsmooth=1\n");
  // The file turns on two exclusive features of one page, and the preset turns on the soundtrack,
  // which this override then switches off.
  LoadFeatures(settings_, "-custom_soundtrack,widescreen");
  EXPECT_EQ(FeatureValue("window_size"), 2);
  EXPECT_EQ(FeatureValue("scanlines"), 1);
  EXPECT_EQ(FeatureValue("smooth"), 0) << "the first exclusive feature of the page wins";
  EXPECT_EQ(FeatureValue("custom_soundtrack"), 0) << "overrides come last";
  EXPECT_EQ(FeatureValue("widescreen"), 1);
  EXPECT_EQ(DataFilePath("touch_layout.ini"), (dir_ / "touch_layout.ini").string());

  LoadFeatures(settings_, "");
  EXPECT_EQ(FeatureValue("custom_soundtrack"), 1) << "on under the enhanced preset";
}

TEST_F(Features, ExclusiveInMemoryWithoutSettingsFile) {
  LoadFeatures("", "smooth,sharp");
  SetFeatureValue("scanlines", 1);
  EXPECT_EQ(FeatureValue("scanlines"), 1);
  EXPECT_EQ(FeatureValue("smooth"), 0);
  EXPECT_EQ(FeatureValue("sharp"), 1) << "another page";
  EXPECT_EQ(DataFilePath("x"), "");
  // With no settings path, changes stay in memory and nothing is written.
  EXPECT_TRUE(fs::is_empty(dir_));
}

TEST_F(Features, TrainingAidGate) {
  LoadFeatures("", "hitboxes=2");
  EXPECT_EQ(FeatureValue("hitboxes"), 2) << "no hook: no gate";
  TheGame()->trainingAidsAllowed = AidsAllowed;
  g_aidsAllowed = true;
  EXPECT_EQ(FeatureValue("hitboxes"), 2);
  g_aidsAllowed = false;
  EXPECT_EQ(FeatureValue("hitboxes"), 0);
  // The gate hides the value but keeps the stored 2, so it returns when the hook allows aids
  // again.
  EXPECT_EQ(FeatureSetting("hitboxes"), 2);

  // Adds the flag to sharp by key; the unknown key has no effect. The hook still refuses, so sharp
  // then reads 0 although it is set to 1.
  TrainingAids({"sharp", "nothing"});
  EXPECT_TRUE(TheGame()->features[3].flags & kFeatureTrainingAid);
  SetFeatureForNow("sharp", 1);
  EXPECT_EQ(FeatureValue("sharp"), 0);
}

TEST_F(Features, ForNowChangesNoFile) {
  const std::string text = "[features]\npreset=custom\nsharp=0\n";
  Write(settings_, text);
  LoadFeatures(settings_, "");
  SetFeatureForNow("sharp", 1);
  EXPECT_EQ(FeatureSetting("sharp"), 1);
  EXPECT_EQ(Read(settings_), text);
}

TEST_F(Features, SetValueWritesSettingsAndLauncherIni) {
  Write(settings_, "# mine\n[features]\npreset=enhanced\n");
  LoadFeatures(settings_, "");
  SetFeatureValue("scanlines", 1);
  // One change turns the preset to custom and writes every feature in table order. The soundtrack
  // was on only through the preset, so its 1 has to be stored to survive the switch.
  EXPECT_EQ(Read(settings_),
            "# mine\n[features]\npreset=custom\nwidescreen=0\nscanlines=1\nsmooth=0\nsharp=0\n"
            "custom_soundtrack=1\nwindow_size=0\nhitboxes=0\n");
  SetFeatureValue("widescreen", 1);
  EXPECT_FALSE(fs::exists(dir_ / "launcher.ini")) << "a missing launcher.ini is not created";

  Write(dir_ / "launcher.ini", "[video]\nfullscreen=1\n");
  // widescreen is already 1 here, yet the call still brings the new launcher.ini up to date.
  SetFeatureValue("widescreen", 1);
  EXPECT_EQ(Read(dir_ / "launcher.ini"), "[video]\nfullscreen=1\nwidescreen=1\n");
  SetFeatureValue("scanlines", 0);
  EXPECT_EQ(Read(dir_ / "launcher.ini"), "[video]\nfullscreen=1\nwidescreen=1\n") << "only launcher-wide keys";

  // A key outside the table is kept in memory but not written.
  SetFeatureValue("not_a_feature", 5);
  EXPECT_EQ(FeatureSetting("not_a_feature"), 5);
  EXPECT_EQ(Read(settings_).find("not_a_feature"), std::string::npos);
}

TEST_F(Features, ResetGoesBackToEnhanced) {
  Write(settings_, "[features]\npreset=custom\ncustom_soundtrack=0\nwidescreen=1\n");
  Write(dir_ / "launcher.ini", "[video]\nwidescreen=1\n");
  LoadFeatures(settings_, "");
  ResetFeatures();
  // The keys stay in the file with empty values. The soundtrack goes from 0 back to 1, and the
  // launcher's copy of widescreen is set to 0.
  EXPECT_EQ(Read(settings_), "[features]\npreset=enhanced\ncustom_soundtrack=\nwidescreen=\n");
  EXPECT_EQ(FeatureValue("custom_soundtrack"), 1);
  EXPECT_EQ(FeatureValue("widescreen"), 0);
  EXPECT_EQ(Read(dir_ / "launcher.ini"), "[video]\nwidescreen=0\n");
}

TEST_F(Features, ListsForTheMenusAndTheLauncher) {
  const auto list = FeatureList();
  ASSERT_EQ(list.size(), TheGame()->features.size());
  EXPECT_EQ(list[5].key, "window_size");
  EXPECT_EQ(list[5].section, "Display");
  EXPECT_EQ(list[5].label, "Window size");
  EXPECT_EQ(list[5].choices, (std::vector<std::string>{"1x", "2x", "3x"}));
  EXPECT_EQ(list[0].note, "Wider picture.");
  EXPECT_EQ(list[0].flags, kFeatureLauncherIni);

  const auto listed = ListedFeatures();
  // Leaving widescreen out shifts the rest by one: window_size is entry 5 in list and entry 4 in
  // listed.
  ASSERT_EQ(listed.size(), list.size() - 1) << "widescreen is the launcher's own";
  EXPECT_EQ(listed[0].key, "scanlines");
  EXPECT_EQ(listed[4].key, "window_size");
  EXPECT_EQ(listed[4].flags, recomp::kFeatureLauncherWide);
  EXPECT_EQ(listed[3].flags, recomp::kFeatureEnhanced);
  EXPECT_EQ(recomp::ParseFeatureList(recomp::FeatureListText(listed)), listed);
}

TEST(GameDefinition, RamMapsBothWorkRams) {
  // Each work RAM is 1 MiB, so 0x00300000 is the first address past the low one. Addresses with
  // 0x20000000 added reach the same bytes.
  std::vector<u8> high(1 << 20), low(1 << 20);
  EXPECT_EQ(Ram(0x06000000), nullptr) << "no RAM yet";
  g_ramHigh = high.data();
  g_ramLow = low.data();
  EXPECT_EQ(Ram(0x06012345), high.data() + 0x12345);
  EXPECT_EQ(Ram(0x26012345), Ram(0x06012345));
  EXPECT_EQ(Ram(0x00212345), low.data() + 0x12345);
  EXPECT_EQ(Ram(0x20200010), low.data() + 0x10);
  EXPECT_EQ(Ram(0x05E00000), nullptr);
  EXPECT_EQ(Ram(0x00300000), nullptr);
  // The vectors end with this test, so the global pointers must not outlive them.
  g_ramHigh = g_ramLow = nullptr;
}

}  // namespace
