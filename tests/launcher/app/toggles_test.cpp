// A game's options as the pages change them: display toggles with their needs and what the game
// wrote meanwhile, which features and choices are listed, own controller settings, the feature
// setters and the two online-busy texts.
#include "launcher/app/game_options.h"

#include <gtest/gtest.h>

#include "launcher/app/app.h"
#include "shared/settings/feature_settings.h"
#include "tests/launcher/app/library_fixture.h"
#include "tests/launcher/app/play_fixture.h"

using launchertest::AppTree;

namespace {

const launcher::Toggle& toggle_of(const launcher::App& app, const char* key) {
  for (const launcher::Toggle& t : app.description->toggles) {
    if (std::string(t.key) == key) return t;
  }
  ADD_FAILURE() << key;
  return app.description->toggles.front();
}

// launcher.ini as the game program would change it on disk while it runs.
void write_on_disk(const std::filesystem::path& file, const std::string& section, const std::string& key,
                   const std::string& value) {
  recomp::Ini disk(file);
  disk.load();
  disk.set(section, key, value);
  ASSERT_TRUE(disk.save());
}

recomp::FeatureInfo feature(const std::string& key, uint32_t flags, std::vector<std::string> choices = {}) {
  recomp::FeatureInfo f;
  f.key = key;
  f.section = "Game";
  f.label = key;
  f.flags = flags;
  f.choices = std::move(choices);
  return f;
}

}  // namespace

TEST(toggles, OneCharacterDecidesAnythingElseIsTheDefault) {
  AppTree tree("toggles-values");
  auto app = tree.make();
  const launcher::Toggle& high = toggle_of(*app, "high_resolution");  // on by default
  const launcher::Toggle& wide = toggle_of(*app, "widescreen");       // off by default, needs high
  const struct {
    const char* stored;
    bool high_on, wide_on;
  } cases[] = {{"yes", true, false}, {"", true, false}, {"10", true, false}, {"0", false, false},
               {"1", true, true},    {"x", true, false}};
  for (const auto& c : cases) {
    app->settings.ini.set("video", "high_resolution", c.stored);
    app->settings.ini.set("video", "widescreen", c.stored);
    EXPECT_EQ(launcher::toggle_value(app->settings.ini, "video", high), c.high_on) << '"' << c.stored << '"';
    EXPECT_EQ(app->toggle_on(0, high), c.high_on) << '"' << c.stored << '"';
    EXPECT_EQ(app->toggle_on(0, wide), c.wide_on) << '"' << c.stored << '"';
  }
  // Widescreen stored on does not count while high resolution is off.
  app->settings.ini.set("video", "high_resolution", "0");
  app->settings.ini.set("video", "widescreen", "1");
  EXPECT_TRUE(launcher::toggle_value(app->settings.ini, "video", wide));
  EXPECT_FALSE(app->toggle_on(0, wide));
}

TEST(toggles, NeedsAreWrittenBothWaysAndWhatTheGameWroteSurvives) {
  AppTree tree("toggles-needs");
  auto app = tree.make();
  const std::filesystem::path file = tree.home() / "launcher.ini";
  app->settings.ini.set("video", "high_resolution", "0");
  app->settings.ini.set("video", "widescreen", "0");

  app->set_toggle(0, toggle_of(*app, "widescreen"), true);
  recomp::Ini disk(file);
  disk.load();
  EXPECT_EQ(disk.get("video", "widescreen"), "1");
  EXPECT_EQ(disk.get("video", "high_resolution"), "1");

  // Off again, with widescreen turned off first: it is still written "0".
  app->settings.ini.set("video", "widescreen", "0");
  app->set_toggle(0, toggle_of(*app, "high_resolution"), false);
  disk.load();
  EXPECT_EQ(disk.get("video", "high_resolution"), "0");
  EXPECT_EQ(disk.get("video", "widescreen"), "0");

  // The game switched full screen on in its menu; a toggle changed afterwards keeps that.
  write_on_disk(file, "video", "fullscreen", "1");
  app->set_toggle(0, toggle_of(*app, "high_resolution"), true);
  disk.load();
  EXPECT_EQ(disk.get("video", "fullscreen"), "1");
  EXPECT_EQ(app->settings.ini.get("video", "fullscreen"), "1");
  EXPECT_EQ(disk.get("video", "high_resolution"), "1");

  // An empty value on disk never replaces the held one.
  write_on_disk(file, "video", "fullscreen", "");
  EXPECT_FALSE(launcher::reread_toggles(app->settings.ini, app->description->toggles, "video"));
  EXPECT_EQ(app->settings.ini.get("video", "fullscreen"), "1");
}

TEST(toggles, FeaturesAndChoicesThePagesList) {
  AppTree tree("toggles-features");
  tree.write_features({feature("marked", recomp::kFeatureLauncherWide, {"A", "B", "C"}), feature("plain", 0)});
  tree.description.launcher_features_only = true;
  auto app = tree.make();
  const launcher::App::Slot& slot = *app->settings.slots[0];
  ASSERT_EQ(slot.features.size(), 2u);
  EXPECT_TRUE(app->in_launcher(slot.features[0]));
  EXPECT_FALSE(app->in_launcher(slot.features[1]));
  EXPECT_TRUE(app->feature_shown(0, 0));
  EXPECT_FALSE(app->feature_shown(0, 1));
  EXPECT_TRUE(app->hidden_choices(0, 0).empty());  // no choice filter: every choice is shown

  // With filters, the path they judge by is the chosen file only while its check found it usable.
  std::vector<std::string> paths;
  tree.description.feature_shown = [&](int, const std::string& path) {
    paths.push_back(path);
    return path.empty();
  };
  tree.description.hidden_choices = [&](int, const std::string& path) {
    return path.empty() ? std::vector<bool>{false, true, false} : std::vector<bool>{false, true, true};
  };
  app->settings.slots[0]->file = "/discs/kestrune.cue";
  app->settings.slots[0]->check.state = 0;
  EXPECT_FALSE(app->feature_shown(0, 0));
  EXPECT_EQ(app->hidden_choices(0, 0), std::vector<bool>{});
  app->settings.slots[0]->check.state = 2;
  EXPECT_TRUE(app->feature_shown(0, 0));
  EXPECT_EQ(app->hidden_choices(0, 0), (std::vector<bool>{false, false, true}));
  EXPECT_EQ(paths, (std::vector<std::string>{"/discs/kestrune.cue", ""}));
}

TEST(toggles, SettersSaveTheGamesSettings) {
  AppTree tree("toggles-setters");
  tree.write_features(
      {feature("speed", recomp::kFeatureLauncherWide | recomp::kFeatureMenuSubset, {"Normal", "Fast", "Turbo"})});
  auto app = tree.make();
  launcher::App::Slot& slot = *app->settings.slots[0];
  app->set_feature(0, 0, 2);
  recomp::Ini disk(slot.settings.path());
  disk.load();
  EXPECT_EQ(recomp::FeatureValues(disk, slot.features), std::vector<int>{2});
  EXPECT_EQ(recomp::Preset(disk), "custom");

  app->set_menu_choices(0, 0, {true, false, true});
  disk.load();
  EXPECT_EQ(recomp::MenuChoices(disk, slot.features[0]), (std::vector<bool>{true, false, true}));

  app->set_preset("pure");
  disk.load();
  EXPECT_EQ(recomp::Preset(disk), "pure");
  EXPECT_EQ(recomp::FeatureValues(disk, slot.features), std::vector<int>{0});
}

TEST(toggles, OwnControlsListsAGameOnceAndGivesItTheSharedValueBack) {
  launchertest::LibraryTree tree("toggles-own-controls");
  tree.description.controller_features = {"pad_style"};
  tree.write_features({feature("pad_style", 0, {"Classic", "Modern"})});
  const launcher::Library library;
  auto app = tree.make_library({{"one"}, {"two"}}, "", &library);
  app->find_shared();
  ASSERT_EQ(app->settings.shared.size(), 1u);
  app->set_shared(0, 1);
  EXPECT_EQ(recomp::FeatureValues(app->settings.slots[1]->settings, app->settings.slots[1]->features), std::vector<int>{1});

  app->set_own_controls(1, true);
  app->set_own_controls(1, true);
  EXPECT_EQ(app->settings.ini.get("games", "own_controls"), "two");
  EXPECT_TRUE(app->own_controls(1, "pad_style"));
  // Its own value meanwhile; turning own controls off gives it the shared one again.
  app->set_feature(1, 0, 0);
  app->set_own_controls(1, false);
  EXPECT_EQ(app->settings.ini.get("games", "own_controls"), "");
  recomp::Ini disk(app->settings.slots[1]->settings.path());
  disk.load();
  EXPECT_EQ(recomp::FeatureValues(disk, app->settings.slots[1]->features), std::vector<int>{1});
}

TEST(toggles, OnlineBusyNamesTheOtherGame) {
  launchertest::LibraryTree tree("toggles-online-busy");
  auto app = tree.make_library({{"one", "First"}, {"two", "Second"}});
  app->settings.slots[1]->online_kind = 1;
  EXPECT_EQ(app->online_busy(1),
            "Second is already hosting a match. A computer hosts one match at a time (a second one is never "
            "reached), so close it first. To play while you wait for someone, host one game with Arcade while "
            "waiting on.");
  app->settings.slots[1]->online_kind = 2;
  EXPECT_EQ(app->online_busy(1), "Second is in an online match: close it first.");
  EXPECT_EQ(app->online_elsewhere(0), -1);  // online, but its game does not run
}
