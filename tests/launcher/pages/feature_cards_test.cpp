// The board card and the controller features card: with a description that names a board section
// or controller features they draw those features' rows and write the game's settings file; with
// this launcher's description, which names neither, they take no room at all.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "launcher/pages/board_card.h"
#include "launcher/pages/controller_features_card.h"
#include "launcher/pages/feature_rows.h"
#include "shared/settings/feature_settings.h"
#include "tests/launcher/app/library_fixture.h"
#include "tests/launcher/pages/card_probe.h"
#include "tests/launcher/ui/widget_input.h"
#include "tests/support/launcher_harness.h"

namespace {

// Draws the two cards at a fixed place in a test window, takes their height from how far the
// cursor moved, and looks their rows up among the drawn items. Clicks on the switches are then
// checked against the settings, read back from the file in the one-game tests and from the slots
// in the library test. The app reads tree.description while it draws, so a test can change the
// description between frames and see the card follow. The position and width here serve both the
// cards and the search for their switches, which must agree or the clicks miss.
constexpr float kX = 10, kWidth = 600;

// Without choices the feature is an on/off row. The note differs from the label, so looking an
// item up by its label doesn't find the note instead.
recomp::FeatureInfo feature(const std::string& key, const std::string& section, const std::string& label,
                            uint32_t flags = 0, std::vector<std::string> choices = {}) {
  recomp::FeatureInfo f;
  f.key = key;
  f.section = section;
  f.label = label;
  f.note = label + " note.";
  f.flags = flags;
  f.choices = std::move(choices);
  return f;
}

// The tests use positions in this list: 1 and 3 are the board's switchable features, 2 is the
// fixed one and 4 is Autofire. A new entry belongs at the end, or those numbers have to move with
// it.
const std::vector<recomp::FeatureInfo> kFeatures = {
    feature("crt", "Picture", "CRT look"),
    feature("coins", "Board", "Free play"),
    feature("locked", "Board", "Locked switch", recomp::kFeatureFixed),
    feature("region", "Board", "Region", 0, {"Japan", "World", "USA"}),
    feature("autofire", "Controls", "Autofire"),
    feature("stick", "Sticks", "Stick mode", 0, {"Digital", "Analog"}),
};

// What a card drew and how much room it took.
struct Drawn {
  float height = 0;
  size_t items = 0;
};

class card_test : public ::testing::Test {
 protected:
  card_test() : tree("board-card"), harness(800, 900), input(harness) { tree.games({""}); }

  // Kept out of the constructor so that a test can fill in the description before the app is made.
  void make() {
    app = tree.make();
    app->settings.slots[0]->features = kFeatures;  // fixed ones included, which a printed list leaves out
  }

  // The height is the cursor's way down from y = 10, so a card that draws nothing and adds no gap
  // gives exactly 0. Clicks draw this body too, so height holds the value of the latest frame,
  // whoever asked for it.
  std::function<void()> board() {
    return [this] {
      ImGui::SetCursorScreenPos(ImVec2(kX, 10));
      app->board_card(0, kWidth);
      height = ImGui::GetCursorScreenPos().y - 10;
    };
  }
  std::function<void()> controls() {
    return [this] {
      ImGui::SetCursorScreenPos(ImVec2(kX, 10));
      app->controller_features_card(kWidth);
      height = ImGui::GetCursorScreenPos().y - 10;
    };
  }

  Drawn draw(const std::function<void()>& body) {
    harness.frame(body);
    return {height, harness.items().size()};
  }

  // Loads a fresh copy from the file, so a change that was made only in the app's memory doesn't
  // pass for a saved one.
  recomp::Ini disk() const {
    recomp::Ini file(app->settings.slots[0]->settings.path());
    file.load();
    return file;
  }

  launchertest::LibraryTree tree;
  // Declared before input, which is constructed from it.
  testsupport::LauncherHarness harness;
  widgettest::Input input;
  std::unique_ptr<launcher::App> app;
  // Negative until a body has run, so a card that was never drawn can't be taken for one of no
  // height.
  float height = -1;
};

using board_card = card_test;
using controller_features = card_test;

TEST_F(board_card, ThisDescriptionDrawsNothingAndTakesNoRoom) {
  ASSERT_TRUE(harness.ok());
  make();
  launcher::App::Slot* elsewhere = app->settings.slots[0].get();
  // Two entries, which a drawn board card would replace with its one slot; that makes an untouched
  // list tell itself apart from a rewritten one.
  app->feature_rows.shader_games = {elsewhere, elsewhere};
  const Drawn drawn = draw(board());
  EXPECT_EQ(drawn.items, 0u);
  EXPECT_EQ(drawn.height, 0.0f) << "no gap either";
  EXPECT_EQ(app->feature_rows.shader_games.size(), 2u) << "left as it was";
  EXPECT_TRUE(launcher::board_features(app->files, 0).empty());
}

TEST_F(controller_features, ThisDescriptionDrawsNothingAndTakesNoRoom) {
  ASSERT_TRUE(harness.ok());
  make();
  const Drawn drawn = draw(controls());
  EXPECT_EQ(drawn.items, 0u);
  EXPECT_EQ(drawn.height, 0.0f) << "no gap either";
}

TEST_F(board_card, TheBoardCardListsItsSectionWithoutFixedFeaturesAndWrites) {
  tree.description.board_section = "Board";
  // The filter lets everything through, so the fixed feature is left out by its flag alone.
  tree.description.feature_shown = [](int, const std::string&) { return true; };
  make();
  // Positions 1, 2 and 3 are in the Board section; 2 is fixed, which leaves 1 and 3.
  EXPECT_EQ(launcher::board_features(app->files, 0), (std::vector<size_t>{1, 3}));
  const Drawn drawn = draw(board());
  EXPECT_GT(drawn.height, 28.0f);
  EXPECT_TRUE(harness.item("Free play"));
  EXPECT_TRUE(harness.item("Region"));
  EXPECT_FALSE(harness.item("Locked switch"));
  EXPECT_FALSE(harness.item("CRT look"));
  ASSERT_EQ(app->feature_rows.shader_games.size(), 1u);
  EXPECT_EQ(app->feature_rows.shader_games[0], app->settings.slots[0].get());

  const ImVec2 free_play = cardtest::switch_of(harness, "Free play", kX, kWidth);
  input.click(free_play.x, free_play.y, board());
  EXPECT_EQ(recomp::FeatureValues(disk(), app->settings.slots[0]->features)[1], 1);
  // Switching a single feature also moves the game off its preset.
  EXPECT_EQ(recomp::Preset(disk()), "custom");

  // A filter that turns every board feature away leaves the card out, gap and all.
  tree.description.feature_shown = [](int feature, const std::string&) { return feature != 1 && feature != 3; };
  // The filter gets the feature's position, and it turns away exactly the two that were listed
  // before.
  EXPECT_EQ(draw(board()).height, 0.0f);
  // So does a slot whose features were not read.
  tree.description.feature_shown = nullptr;
  // The slot still holds its six features and the filter is gone, so it is the error text alone
  // that hides the card.
  app->settings.slots[0]->feature_error = "The game program wasn't found next to the launcher.";
  EXPECT_EQ(draw(board()).items, 0u);
}

TEST_F(controller_features, TheControllerFeaturesCardDrawsOneCardPerSection) {
  // The last key belongs to no feature and must simply be passed over.
  tree.description.controller_features = {"autofire", "stick", "not_a_feature"};
  make();
  EXPECT_TRUE(launcher::is_controller_feature(tree.description.controller_features, kFeatures[4]));
  // One key differs in its capital, the other is only the beginning of "autofire"; neither counts.
  EXPECT_FALSE(launcher::is_controller_feature({"Autofire", "auto"}, kFeatures[4])) << "exact keys only";
  const Drawn drawn = draw(controls());
  EXPECT_GT(drawn.height, 0.0f);
  EXPECT_TRUE(harness.item("Autofire"));
  EXPECT_TRUE(harness.item("Stick mode"));
  EXPECT_FALSE(harness.item("CRT look"));
  EXPECT_FALSE(harness.item("CONTROLS")) << "no section headings";

  const ImVec2 autofire = cardtest::switch_of(harness, "Autofire", kX, kWidth);
  input.click(autofire.x, autofire.y, controls());
  EXPECT_EQ(recomp::FeatureValues(disk(), app->settings.slots[0]->features)[4], 1);

  // A game with none of the listed features: nothing.
  tree.description.controller_features = {"not_a_feature"};
  EXPECT_EQ(draw(controls()).height, 0.0f);
}

TEST(controller_features_library, ChangingOneGameGivesItItsOwn) {
  launchertest::LibraryTree tree("controller-features-library");
  tree.description.controller_features = {"autofire"};
  tree.write_features({feature("autofire", "Controls", "Autofire")});
  const launcher::Library library;
  auto app = tree.make_library({{"a", "Alpha"}, {"b", "Beta"}}, "", &library);
  app->find_shared();
  testsupport::LauncherHarness harness(800, 900);
  ASSERT_TRUE(harness.ok());
  widgettest::Input input(harness);
  auto body = [&] {
    ImGui::SetCursorScreenPos(ImVec2(kX, 10));
    app->controller_features_card(kWidth);
  };
  harness.frame(body);
  // controls_for is a game's position, or the number of games for all of them: with two games 0 is
  // Alpha, 1 is Beta and 2 means both.
  EXPECT_EQ(app->ui.controls_for, 2u) << "every game to begin with";
  ASSERT_TRUE(harness.item("WHICH GAMES"));

  app->ui.controls_for = 1;
  harness.frame(body);
  EXPECT_TRUE(harness.item("Its own"));
  // Choosing a game doesn't yet give it controls of its own; the first change does.
  EXPECT_FALSE(app->own_controls(1, ""));
  const ImVec2 autofire = cardtest::switch_of(harness, "Autofire", kX, kWidth);
  input.click(autofire.x, autofire.y, body);
  EXPECT_TRUE(app->own_controls(1, ""));
  EXPECT_EQ(recomp::FeatureValues(app->settings.slots[1]->settings, app->settings.slots[1]->features)[0], 1);
  EXPECT_EQ(recomp::FeatureValues(app->settings.slots[0]->settings, app->settings.slots[0]->features)[0], 0) << "only that game";

  // Every game's change now leaves it alone.
  app->ui.controls_for = 2;
  harness.frame(body);
  // Looked up again because the card is now drawn for another choice of games and its rows may
  // have moved.
  const ImVec2 every = cardtest::switch_of(harness, "Autofire", kX, kWidth);
  input.click(every.x, every.y, body);
  // After this click both games are at 1, which says nothing about Beta being left alone. The
  // second click tells them apart: Alpha goes back to 0 while Beta keeps its 1.
  EXPECT_EQ(recomp::FeatureValues(app->settings.slots[0]->settings, app->settings.slots[0]->features)[0], 1);
  EXPECT_EQ(recomp::FeatureValues(app->settings.slots[1]->settings, app->settings.slots[1]->features)[0], 1);
  input.click(every.x, every.y, body);
  EXPECT_EQ(recomp::FeatureValues(app->settings.slots[0]->settings, app->settings.slots[0]->features)[0], 0);
  EXPECT_EQ(recomp::FeatureValues(app->settings.slots[1]->settings, app->settings.slots[1]->features)[0], 1);

  // A chosen game that no longer offers the feature falls back to every game.
  app->ui.controls_for = 7;
  // Position 7 is past both games, and drawing the card puts the choice back to 2.
  harness.frame(body);
  EXPECT_EQ(app->ui.controls_for, 2u);
}

}  // namespace
