// The features page in the one-game layout with this launcher's description: its heading and
// intro, the preset drop-down after the search field and what each preset writes, the listed
// features (only the launcher-wide ones), the list's empty and error texts, and the library
// layout's texts of which games have a shared feature.
#include <gtest/gtest.h>

#include <cstring>
#include <filesystem>
#include <string>
#include <vector>

#include "launcher/pages/features_page.h"
#include "launcher/pages/feature_rows.h"
#include "shared/settings/feature_settings.h"
#include "tests/launcher/app/library_fixture.h"
#include "tests/launcher/pages/dropdown_pick.h"
#include "tests/launcher/ui/widget_input.h"
#include "tests/support/launcher_harness.h"

namespace {

namespace fs = std::filesystem;
using launchertest::read_text;
using launchertest::write_text;

// Draws the whole features page over a feature list written to a scratch tree, and works its
// drop-downs with cardtest::pick, which fails unless the field shows the expected entry first. The
// results are read from the settings file where saving matters, and from the drawn items where the
// page's own view does. The fixture covers the one-game layout; the library tests at the end build
// their own tree with several games. Features have to be written before the app is made, because
// it reads them then.
constexpr float kX = 10, kWidth = 600;
// Looked up as one drawn label, so it has to match the page's text letter for letter.
constexpr const char* kIntro =
    "Where every game starts: Pure plays it exactly as it was on the Nembra, Enhanced with the improvements. "
    "Everything else is in the game's own menu (Esc, or the menu button), where it can be tried on the picture; what "
    "you change there stays that way for that game.";

recomp::FeatureInfo feature(const std::string& key, const std::string& label, uint32_t flags,
                            std::vector<std::string> choices = {}) {
  recomp::FeatureInfo f;
  f.key = key;
  f.section = "Picture";
  f.label = label;
  f.note = label + " note.";
  f.flags = flags;
  f.choices = std::move(choices);
  return f;
}

class features_page : public ::testing::Test {
 protected:
  // with_program decides whether the tree has a game program; without one the page shows an error
  // in place of the list.
  explicit features_page(bool with_program = true)
      : tree("features-page", with_program), harness(800, 1000), input(harness) {
    tree.games({""});
  }

  void make(const std::vector<recomp::FeatureInfo>& features) {
    tree.write_features(features);
    app = tree.make();
  }

  std::function<void()> page() {
    return [this] {
      ImGui::SetCursorScreenPos(ImVec2(kX, 10));
      app->features_page(kWidth);
    };
  }

  // Finds a drop-down by the entry it shows closed. The search field is a field too, with an empty
  // label, so field("") finds it.
  const ui::DrawnItem* field(const std::string& label) const {
    for (const ui::DrawnItem& item : harness.items()) {
      if (item.type == ui::DrawnItem::Type::field && item.label == label) return &item;
    }
    return nullptr;
  }

  // The raw text, so that a rewrite with the same meaning but another order or spelling is noticed
  // too.
  std::string settings_bytes() const { return read_text(app->settings.slots[0]->settings.path()); }

  launchertest::AppTree tree;
  testsupport::LauncherHarness harness;
  widgettest::Input input;
  std::unique_ptr<launcher::App> app;
};

// Positions and flags both matter below: crt at 0 is the only one Enhanced turns on, menu_only at
// 1 lacks the launcher-wide flag and isn't listed, and border at 2 has choices.
const std::vector<recomp::FeatureInfo> kFeatures = {
    feature("crt", "CRT look", recomp::kFeatureLauncherWide | recomp::kFeatureEnhanced),
    feature("menu_only", "Training aids", 0),
    feature("border", "Border", recomp::kFeatureLauncherWide, {"Black", "Blurred", "Artwork"}),
};

TEST_F(features_page, ThisDescriptionShowsItsTextsThenThePresetThenLauncherWideFeatures) {
  ASSERT_TRUE(harness.ok());
  make(kFeatures);
  harness.frame(page());
  ASSERT_TRUE(harness.item("Settings"));
  ASSERT_TRUE(harness.item(kIntro));
  EXPECT_LT(harness.item("Settings")->y, harness.item(kIntro)->y);
  // A new player starts on Enhanced: the launcher chose it when it first saw the game.
  const ui::DrawnItem* preset = field("Enhanced: recommended");
  const ui::DrawnItem* search = field("");
  ASSERT_TRUE(preset && search);
  EXPECT_LT(search->y, preset->y) << "the preset drop-down follows the search field";
  EXPECT_TRUE(harness.item("CRT look"));
  EXPECT_TRUE(harness.item("Border"));
  EXPECT_FALSE(harness.item("Training aids")) << "set in the game's own menu only";
  ASSERT_EQ(app->feature_rows.shader_games.size(), 1u);
  EXPECT_EQ(app->feature_rows.shader_games[0], app->settings.slots[0].get());

  // A game without launcher-wide features.
  app.reset();
  // The list is read when an app is made, so the new one needs a new app; the old one is gone by
  // then and the two never share the tree.
  make({feature("menu_only", "Training aids", 0)});
  harness.frame(page());
  EXPECT_TRUE(harness.item("No optional features yet."));
  EXPECT_FALSE(harness.item("Training aids"));
}

TEST(features_page_presets, OnlyTheExactNamesChooseTheirEntries) {
  // The entries are 0 for Pure, 1 for Enhanced and 2 for Custom. Capitals, a trailing space or a
  // shortened name all fall to 0, as does an empty text.
  const std::pair<const char*, int> cases[] = {{"enhanced", 1}, {"custom", 2},     {"pure", 0},     {"", 0},
                                               {"Enhanced", 0}, {"enhanced ", 0}, {"enhance", 0},  {"CUSTOM", 0}};
  for (const auto& [stored, entry] : cases) EXPECT_EQ(launcher::preset_entry(stored), entry) << stored;
}

TEST_F(features_page, AMisspelledPresetShowsPureUntilChosen) {
  make(kFeatures);
  recomp::Ini& settings = app->settings.slots[0]->settings;
  // The capital makes this an unknown name, so it counts as entry 0.
  settings.set(recomp::kFeaturesSection, recomp::kPresetKey, "Enhanced");
  ASSERT_TRUE(settings.save());
  const std::string before = settings_bytes();
  // Two frames, so that a write put off until the frame after the first would be caught as well.
  harness.frame(page());
  harness.frame(page());
  EXPECT_TRUE(field("Pure: as on the Nembra"));
  EXPECT_EQ(settings_bytes(), before) << "drawing never rewrites the stored text";
}

TEST_F(features_page, PureEmptiesTheStoredChoicesAndCustomKeepsThem) {
  make(kFeatures);
  const std::string path = app->settings.slots[0]->settings.path().string();
  // The player's own choices under Pure, as an older launcher could leave them.
  write_text(path, "[features]\npreset=pure\ncrt=0\nborder=2\n");
  // The app read its settings when it was made, so the text just written has to be loaded over
  // them.
  app->settings.slots[0]->settings.load();
  const auto body = page();
  ASSERT_TRUE(cardtest::pick(harness, input, "Pure: as on the Nembra", "Custom", body));
  // Compared as a whole: only the preset's word changes, and the choices keep their values and
  // their order.
  EXPECT_EQ(read_text(path), "[features]\npreset=custom\ncrt=0\nborder=2\n");
  EXPECT_TRUE(field("Custom"));

  ASSERT_TRUE(cardtest::pick(harness, input, "Custom", "Pure: as on the Nembra", body));
  recomp::Ini disk(path);
  disk.load();
  EXPECT_EQ(recomp::Preset(disk), "pure");
  for (const recomp::FeatureInfo& f : app->settings.slots[0]->features) EXPECT_FALSE(recomp::FeatureChosen(disk, f)) << f.key;
  // The file's text is searched as well, so a leftover line can't hide behind the functions that
  // read it.
  EXPECT_EQ(read_text(path).find("border=2"), std::string::npos);

  ASSERT_TRUE(cardtest::pick(harness, input, "Pure: as on the Nembra", "Enhanced: recommended", body));
  disk.load();
  EXPECT_EQ(recomp::Preset(disk), "enhanced");
  // crt is 1 through its Enhanced flag. border is at 0, since Pure removed the stored 2 and
  // Enhanced has nothing to say about it.
  EXPECT_EQ(recomp::FeatureValues(disk, app->settings.slots[0]->features), (std::vector<int>{1, 0, 0}));
}

TEST_F(features_page, AChangeOnThePageIsSavedAndAFailedSaveIsLogged) {
  make(kFeatures);
  const auto body = page();
  ASSERT_TRUE(cardtest::pick(harness, input, "Black", "Artwork", body));
  recomp::Ini disk(app->settings.slots[0]->settings.path());
  disk.load();
  EXPECT_EQ(recomp::Preset(disk), "custom");
  // border is feature 2, and Artwork is the third of its choices, which is also 2.
  EXPECT_EQ(recomp::FeatureValues(disk, app->settings.slots[0]->features)[2], 2);

  // A folder where the file should be: the save fails, the page still shows the change.
  const fs::path settings = app->settings.slots[0]->settings.path();
  fs::remove(settings);
  fs::create_directory(settings);
  ::testing::internal::CaptureStderr();
  ASSERT_TRUE(cardtest::pick(harness, input, "Artwork", "Blurred", body));
  const std::string said = ::testing::internal::GetCapturedStderr();
  EXPECT_NE(said.find("launcher: could not save " + settings.string()), std::string::npos) << said;
  EXPECT_TRUE(field("Blurred"));
}

// The feature list is still written by make(), which shows that the list alone is not enough
// without the program.
class features_page_without_program : public features_page {
 protected:
  features_page_without_program() : features_page(false) {}
};

TEST_F(features_page_without_program, TheErrorReplacesTheListAndThePresetStillWorks) {
  make(kFeatures);
  const auto body = page();
  harness.frame(body);
  const ui::DrawnItem* error = harness.item("The game program wasn't found next to the launcher.");
  ASSERT_TRUE(error);
  EXPECT_FALSE(harness.item("No optional features yet."));
  // The preset is a setting of its own and needs no feature to be read, so it stays usable beside
  // the error.
  ASSERT_TRUE(cardtest::pick(harness, input, "Enhanced: recommended", "Custom", body));
  EXPECT_EQ(recomp::Preset(app->settings.slots[0]->settings), "custom");
}

TEST_F(features_page, ControlFFocusesTheSearchAndTypingFilters) {
  make(kFeatures);
  auto body = page();
  harness.frame(body);
  input.type("x", body);
  EXPECT_STREQ(app->feature_rows.feature_search, "") << "nothing has the focus before the chord";
  // Ctrl held while the page reads the keys; put back before the frame ends its checks.
  input.tap(SDL_SCANCODE_F, SDLK_f, [&] {
    ImGuiIO& io = ImGui::GetIO();
    io.KeyCtrl = true;
    // Both forms of the Ctrl state are set because ImGui asserts at the end of a frame that
    // KeyMods agrees with the single key flags.
    io.KeyMods = ImGuiKeyModFlags_Ctrl;
    body();
    io.KeyCtrl = false;
    io.KeyMods = ImGuiKeyModFlags_None;
  });
  input.type("bord", body);
  harness.frame(body);
  EXPECT_STREQ(app->feature_rows.feature_search, "bord");
  // The total is 2 although three features were written: the one set only in the game's menu isn't
  // counted.
  EXPECT_TRUE(harness.item("1 of 2 features"));
  EXPECT_FALSE(harness.item("CRT look"));
}

TEST(features_page_titles, JoinedWithCommasAndAnd) {
  launchertest::LibraryTree tree("features-titles");
  auto app = tree.make_library({{"a", "Alpha"}, {"b", "Beta"}, {"c", "Gamma"}});
  // The numbers are positions of games. Two titles are joined by "and" alone; from three on,
  // commas come before it, with none right before the "and".
  EXPECT_EQ(launcher::join_titles(app->settings, {0}), "Alpha");
  EXPECT_EQ(launcher::join_titles(app->settings, {0, 1}), "Alpha and Beta");
  EXPECT_EQ(launcher::join_titles(app->settings, {0, 1, 2}), "Alpha, Beta and Gamma");
}

// The library layout with a description that lists every feature: which games have each one.
TEST(features_page_library, SharedFeaturesSayWhichGamesHaveThem) {
  launchertest::LibraryTree tree("features-library");
  // The feature below has no launcher-wide flag, so it would not be listed otherwise.
  tree.description.launcher_features_only = false;
  tree.write_features({feature("crt", "CRT look", 0)});
  const launcher::Library library;
  std::vector<launchertest::GameLine> lines;
  // Nine games titled Ta to Ti, enough for the counts below to reach each of the wordings.
  for (const char* id : {"a", "b", "c", "d", "e", "f", "g", "h", "i"}) lines.emplace_back(id, std::string("T") + id);
  auto app = tree.make_library(lines, "", &library);
  testsupport::LauncherHarness harness(800, 1000);
  ASSERT_TRUE(harness.ok());
  // Pretends that only the first `members` games have the feature and returns its note as drawn.
  // find_shared has to rebuild the list each time, because the last call cut it short: going from
  // 2 to 8 by resize alone would add empty entries instead of the real games.
  auto extra_for = [&](size_t members) {
    app->find_shared();
    EXPECT_EQ(app->settings.shared.size(), 1u);
    app->settings.shared[0].games.resize(members);
    harness.frame([&] { app->features_page(kWidth); });
    for (const ui::DrawnItem& item : harness.items()) {
      // Only the beginning is compared, since the part after it is what differs. If no note is
      // found, the empty text below fails the caller's check.
      if (item.label.rfind("CRT look note.", 0) == 0) return item.label;
    }
    return std::string();
  };
  // Having it in all 9 games needs no remark. For 2 the owners are named, for 8 the single game
  // left out, and for 4, where either list would be long, only the count is given.
  EXPECT_EQ(extra_for(9), "CRT look note.");
  EXPECT_EQ(extra_for(2), "CRT look note. Only in Ta and Tb.");
  EXPECT_EQ(extra_for(8), "CRT look note. Not in Ti.");
  EXPECT_EQ(extra_for(4), "CRT look note. In 4 of the 9 games.");
  // Tb now has the feature on while Ta doesn't, and this difference is what adds the last
  // sentence.
  app->set_feature(1, 0, 1);
  EXPECT_EQ(extra_for(2), "CRT look note. Only in Ta and Tb. Not the same in every game yet: what you choose here is.");
}

}  // namespace
