// The feature row and list: the search and its count line, the sections' cards, a row's switch or
// choice list with the game's hidden choices, and the block that chooses the in-game menu's
// choices, whose editor stays open by key until "Done".
#include <gtest/gtest.h>

#include <cstring>
#include <string>
#include <utility>
#include <vector>

#include "launcher/pages/feature_rows.h"
#include "tests/launcher/app/app_fixture.h"
#include "tests/launcher/ui/widget_input.h"
#include "tests/support/launcher_harness.h"

namespace {

// Tests the words of the search and the choice helpers directly, then draws the feature list from
// rows the fixture builds itself. The list reports changes through callbacks that only write them
// down in sets and choice_sets. Nothing flows back into rows or offered on its own, so a test that
// wants the next frame to show a change must put it there first. Which editors are open is the
// exception: the app keeps that in feature_rows, along with the search text.
constexpr float kX = 10, kWidth = 600;

recomp::FeatureInfo feature(const std::string& key, const std::string& section, const std::string& label,
                            const std::string& note, std::vector<std::string> choices = {}, uint32_t flags = 0) {
  recomp::FeatureInfo f;
  f.key = key;
  f.section = section;
  f.label = label;
  f.note = note;
  f.choices = std::move(choices);
  f.flags = flags;
  return f;
}

class feature_rows : public ::testing::Test {
 protected:
  feature_rows() : tree("feature-rows", false), harness(800, 1000), input(harness) {
    tree.games({""});
    app = tree.make();
    // The rows below point into this vector, so it has to be complete before they are made:
    // growing it later could move the features and leave the pointers dangling.
    features = {
        feature("crt", "Display", "CRT look", "Scanlines on the output picture."),
        feature("border", "Display", "Border", "What fills the sides.", {"Black", "Blurred", "Artwork"}),
        feature("speed", "Game", "Turbo", "Faster rounds.", {"Normal", "Fast", "Faster", "Fastest"},
                recomp::kFeatureMenuSubset),
        feature("pause", "Game", "Pause button", "Pausing in matches.", {}, recomp::kFeatureMenuSubset),
    };
    for (size_t i = 0; i < features.size(); ++i) rows.push_back({&features[i], 0, "", i, {}});
    // One flag for each of Turbo's four choices. The callback in list() gives the same flags to
    // any row that asks.
    offered = {true, true, true, true};
  }

  std::function<void()> list() {
    return [this] {
      ImGui::SetCursorScreenPos(ImVec2(kX, 10));
      app->feature_list(
          rows, [this](const launcher::App::FeatureRow& row, int v) { sets.emplace_back(row.index, v); },
          [this](const launcher::App::FeatureRow&) { return offered; },
          [this](const launcher::App::FeatureRow& row, const std::vector<bool>& flags) {
            choice_sets.emplace_back(row.index, flags);
          },
          kWidth, "No optional features yet.", true);
    };
  }

  // strncpy fills the rest of the field with zeros, so a shorter search leaves nothing of a longer
  // one behind, and the last byte is never written, which keeps the text terminated.
  void search(const char* text) {
    std::strncpy(app->feature_rows.feature_search, text, sizeof app->feature_rows.feature_search - 1);
    harness.frame(list());
  }

  // Counts plain texts only. A closed drop-down showing the same words is a field and is not
  // counted.
  int texts_labelled(const std::string& label) const {
    int n = 0;
    for (const ui::DrawnItem& item : harness.items()) n += item.type == ui::DrawnItem::Type::text && item.label == label;
    return n;
  }

  // The switch of a row whose label is drawn without a note under it.
  ImVec2 switch_beside(const std::string& label) const {
    // Measured from the list's right edge: 10 + 600 - 18 - 21 puts the click at x = 571, level
    // with the middle of the label. A label that wasn't drawn gives a point outside the window.
    const ui::DrawnItem* text = harness.item(label);
    return text ? ImVec2(kX + kWidth - 18 - 21, text->y + text->h / 2) : ImVec2(-1, -1);
  }

  launchertest::AppTree tree;
  testsupport::LauncherHarness harness;
  widgettest::Input input;
  std::unique_ptr<launcher::App> app;
  std::vector<recomp::FeatureInfo> features;
  std::vector<launcher::App::FeatureRow> rows;
  std::vector<bool> offered;
  std::vector<std::pair<size_t, int>> sets;
  std::vector<std::pair<size_t, std::vector<bool>>> choice_sets;
};

TEST(feature_rows_search, WordsAreLowerCasedAndEveryOneMustOccur) {
  // Spaces and tabs both separate words, and those at the ends add no empty word.
  EXPECT_EQ(launcher::search_words("  CRT\tout  "), (std::vector<std::string>{"crt", "out"}));
  EXPECT_TRUE(launcher::search_words("   ").empty());
  // The cases reach each searched text: "filter" is only in the key, "display" in the section,
  // "sharp" in a choice and "changes" in the note. "out" matches inside "output", so parts of
  // words count, and a search without words matches everything.
  const recomp::FeatureInfo crt = feature("crt_filter", "Display", "CRT look", "Changes the output.", {"Soft", "Sharp"});
  struct Case {
    const char* search;
    bool matches;
  } cases[] = {
      {"crt out", true},   {"OUT crt", true},   {"crt missing", false}, {"sharp", true},
      {"filter", true},    {"display", true},   {"   ", true},          {"look\nchanges", true},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(launcher::feature_matches(crt, launcher::search_words(c.search)), c.matches) << c.search;
  }
  // Only the plain letters a to z are raised; the bytes of ü pass through unchanged.
  EXPECT_EQ(launcher::section_heading("Display ü"), "DISPLAY ü");
}

TEST_F(feature_rows, SearchFiltersRowsAndCountsThem) {
  ASSERT_TRUE(harness.ok());
  harness.frame(list());
  EXPECT_TRUE(harness.item("DISPLAY"));
  EXPECT_TRUE(harness.item("GAME"));
  EXPECT_FALSE(harness.item("4 of 4 features")) << "no count line without words";
  EXPECT_TRUE(harness.item("CRT look"));

  search("   ");
  EXPECT_TRUE(harness.item("CRT look"));
  EXPECT_TRUE(harness.item("Turbo"));
  EXPECT_FALSE(harness.item("4 of 4 features"));

  search("CRT output");
  EXPECT_TRUE(harness.item("1 of 4 features"));
  EXPECT_TRUE(harness.item("CRT look"));
  EXPECT_FALSE(harness.item("Border"));
  EXPECT_FALSE(harness.item("GAME")) << "a section with no shown row has no heading";

  // Each word matches some feature, but no single feature has both, so nothing is listed.
  search("crt speed");
  EXPECT_TRUE(harness.item("No features match."));
  EXPECT_FALSE(harness.item("DISPLAY"));
  EXPECT_FALSE(harness.item("CRT look"));

  search("fastest");  // found only in a choice
  EXPECT_TRUE(harness.item("1 of 4 features"));
  EXPECT_TRUE(harness.item("Turbo"));
}

TEST_F(feature_rows, AnEmptyListDrawsOnlyItsText) {
  rows.clear();
  harness.frame(list());
  ASSERT_EQ(harness.items().size(), 1u);
  EXPECT_EQ(harness.items()[0].label, "No optional features yet.");
}

TEST_F(feature_rows, HiddenChoicesStayListedWhenCurrent) {
  launcher::App::FeatureRow row{&features[1], 2, "", 1, {false, false, true}};
  EXPECT_EQ(launcher::listed_choices(row), (std::vector<size_t>{0, 1, 2})) << "the current choice stays";
  // With the first choice current, the hidden third one loses its exemption and drops out.
  row.value = 0;
  EXPECT_EQ(launcher::listed_choices(row), (std::vector<size_t>{0, 1}));
  row.hidden = {false, true};  // shorter than the choices: the rest are offered
  EXPECT_EQ(launcher::listed_choices(row), (std::vector<size_t>{0, 2}));

  rows[1].value = 2;
  rows[1].hidden = {false, false, true};
  harness.frame(list());
  EXPECT_TRUE(harness.item("Artwork")) << "the closed field shows the hidden current choice";
  // The app must cope with a stored number that no choice has, rather than show the nearest one.
  rows[1].value = 7;  // outside the choices: nothing is shown as chosen
  harness.frame(list());
  EXPECT_FALSE(harness.item("Black"));
  EXPECT_FALSE(harness.item("Artwork"));
}

TEST_F(feature_rows, MenuChoicesCountAndSwitchFromTheSecondChoice) {
  // Four choices without the first leave three to count, so the total is 3 and not 4.
  EXPECT_EQ(launcher::menu_choices_title({true, true, true, true}, 4), "In the game's menu: all 3");
  EXPECT_EQ(launcher::menu_choices_title({false, true, true, true}, 4), "In the game's menu: all 3")
      << "the first choice never counts";
  EXPECT_EQ(launcher::menu_choices_title({true, false, true, true}, 4), "In the game's menu: 2 of 3");

  harness.frame(list());
  ASSERT_TRUE(harness.item("In the game's menu: all 3"));
  EXPECT_EQ(texts_labelled("In the game's menu: all 3"), 1) << "the on/off row with the flag has no block";
  EXPECT_FALSE(harness.item("Fast")) << "the editor starts closed";

  // Copied, not pointed to: the click draws new frames, and those replace the harness's items.
  const ui::DrawnItem choose = *harness.item("Choose");
  input.click(choose.x + choose.w / 2, choose.y + choose.h / 2, list());
  EXPECT_EQ(app->feature_rows.choices_open, std::vector<std::string>{"speed"});
  harness.frame(list());
  EXPECT_TRUE(harness.item("Done"));
  // The closed field still shows Normal as the current choice; what must be missing is a text with
  // a switch beside it.
  EXPECT_EQ(texts_labelled("Normal"), 0) << "the first choice gets no switch";
  for (const char* choice : {"Fast", "Faster", "Fastest"}) EXPECT_EQ(texts_labelled(choice), 1) << choice;

  const ImVec2 fast = switch_beside("Fast");
  input.click(fast.x, fast.y, list());
  ASSERT_EQ(choice_sets.size(), 1u);
  EXPECT_EQ(choice_sets[0].first, 2u);
  // Fast is choice 1, so only the second flag turns false; the callback gets the whole list and
  // not just the change.
  EXPECT_EQ(choice_sets[0].second, (std::vector<bool>{true, false, true, true}));
  // The callback only wrote the change down, so it is handed back here for the title to go from
  // all 3 to 2 of 3.
  offered = choice_sets[0].second;
  harness.frame(list());
  EXPECT_TRUE(harness.item("In the game's menu: 2 of 3"));

  const ui::DrawnItem done = *harness.item("Done");
  input.click(done.x + done.w / 2, done.y + done.h / 2, list());
  EXPECT_TRUE(app->feature_rows.choices_open.empty());
  EXPECT_TRUE(sets.empty()) << "the editor never sets the value";
}

TEST_F(feature_rows, SwitchSetsOneOrZero) {
  rows[0].value = 2;  // stored as something else than 1: switching writes 0
  harness.frame(list());
  const ui::DrawnItem* label = harness.item("CRT look");
  const ui::DrawnItem* note = harness.item("Scanlines on the output picture.");
  ASSERT_TRUE(label && note);
  // This row has a note, so its switch is level with the middle of label and note together, and
  // switch_beside would aim too high.
  const ImVec2 at(kX + kWidth - 18 - 21, (label->y + note->y + note->h) / 2);
  input.click(at.x, at.y, list());
  // The first click didn't change the row, so it is turned off by hand; otherwise the second click
  // would report 0 again.
  rows[0].value = 0;
  input.click(at.x, at.y, list());
  EXPECT_EQ(sets, (std::vector<std::pair<size_t, int>>{{0, 0}, {0, 1}}));
}

}  // namespace
