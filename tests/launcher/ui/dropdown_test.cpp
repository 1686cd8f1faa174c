// The dropdown drawn headless: its search by words, initials and numerals, the search field from
// 13 choices, "No match" with an Enter that picks nothing, and the list that opens upwards.
#include <gtest/gtest.h>

#include <imgui.h>
#include <imgui_internal.h>

#include <string>
#include <vector>

#include "launcher/ui/dropdown.h"
#include "launcher/ui/theme.h"
#include "launcher/ui/widgets.h"
#include "tests/launcher/ui/widget_input.h"
#include "tests/support/launcher_harness.h"

namespace {

// The first four names carry the initials, numerals and digits the searches need. Fillers are
// numbered by their index, so choices(13) ends with "Stage 12".
std::vector<std::string> choices(size_t n) {
  std::vector<std::string> out = {"Night Harbor II", "Iron Valley IV", "Quivering Sands", "Rivals 2nd Round"};
  while (out.size() < n) out.push_back("Stage " + std::to_string(out.size()));
  // This matters only below four choices, where it cuts the fixed names down to n.
  out.resize(n);
  return out;
}

// The last entry of the stack is the innermost popup. Its Window stays null until the popup is
// first begun, so a null result means none is open or the open one has not been drawn yet.
ImGuiWindow* open_popup_window() {
  return GImGui->OpenPopupStack.empty() ? nullptr : GImGui->OpenPopupStack.back().Window;
}

// The closed dropdown counts as a field itself, so 1 means no search field and 2 means there is
// one.
int fields_drawn(const testsupport::LauncherHarness& harness) {
  int n = 0;
  for (const ui::DrawnItem& item : harness.items()) n += item.type == ui::DrawnItem::Type::field;
  return n;
}

// Focuses the closed field and opens it from the keyboard.
void open_by_keyboard(testsupport::LauncherHarness& harness, widgettest::Input& input, const std::function<void()>& body) {
  // The request applies to the next item drawn, so it has to come before the frame that draws the
  // dropdown.
  ui::focus_next_item();
  harness.frame(body);
  input.tap(SDL_SCANCODE_SPACE, SDLK_SPACE, body);
  // The popup needs further frames after the key press: Dear ImGui measures a new popup in a
  // hidden frame before showing it.
  for (int i = 0; i < 3; ++i) harness.frame(body);
}

// Results are indices into the options, in list order. The fillers "Stage 4" to "Stage 12" match
// none of these searches, so the four fixed names decide each result.
TEST(ui_dropdown, SearchFindsWordsInitialsAndNumerals) {
  std::vector<std::string> options = choices(13);
  struct Case {
    const char* search;
    std::vector<size_t> found;
  } cases[] = {
      {"nh2", {0}},               // initials, with the numeral II as 2
      {"NIGHT harbor", {0}},      // words, in any case
      {"iv", {1, 2, 3}},          // the numeral IV, and "iv" inside "Quivering" and "Rivals"
      {"iv sands", {2}},          // every term must occur
      {"r2", {3}},                // a word that starts with a digit counts whole: "r2nd"
      {"2nd", {3}},
      {"night-harbor", {0}},      // punctuation is dropped from terms
      {"zzz", {}},
  };
  for (const Case& c : cases) EXPECT_EQ(ui::dropdown_matches(options, c.search), c.found) << c.search;
  EXPECT_EQ(ui::dropdown_matches(options, "  ").size(), options.size()) << "no terms: every choice";
}

TEST(ui_dropdown, ThirteenChoicesGetASearchFieldAndAWiderList) {
  // 12 and 13 are the two sides of the limit at which the search field appears.
  for (size_t n : {size_t{12}, size_t{13}}) {
    SCOPED_TRACE(n);
    testsupport::LauncherHarness harness(640, 400);
    ASSERT_TRUE(harness.ok());
    widgettest::Input input(harness);
    std::vector<std::string> options = choices(n);
    int index = 0;
    auto body = [&] {
      ImGui::SetCursorScreenPos(ImVec2(20, 20));
      ui::dropdown("##stage", options, &index, 200);
    };
    harness.frame(body);
    EXPECT_EQ(fields_drawn(harness), 1);
    open_by_keyboard(harness, input, body);
    ImGuiWindow* popup = open_popup_window();
    ASSERT_NE(popup, nullptr);
    if (n == 12) {
      EXPECT_EQ(fields_drawn(harness), 1) << "no search field";
      // Without the search field the list is as wide as the dropdown, 200; with it the list widens
      // to 380.
      EXPECT_EQ(popup->Size.x, 200.0f);
      EXPECT_LE(popup->Size.y, 320.0f);
    } else {
      EXPECT_EQ(fields_drawn(harness), 2) << "the search field";
      EXPECT_EQ(popup->Size.x, 380.0f);
      EXPECT_LE(popup->Size.y, 420.0f);
      // The id is hashed from the popup's own id stack, so it must be asked of that window. Being
      // the active id is what sends typed text to the search.
      EXPECT_EQ(GImGui->ActiveId, popup->GetID("##dropdown-search")) << "opened from the keyboard: typing searches";
    }
  }
}

TEST(ui_dropdown, RowsFitThePopupAtScaleTwo) {
  testsupport::LauncherHarness harness(1280, 800, 2.0f);
  ASSERT_TRUE(harness.ok());
  widgettest::Input input(harness);
  std::vector<std::string> options = choices(13);
  int index = 0;
  auto body = [&] {
    ImGui::SetCursorScreenPos(ImVec2(40, 40));
    // The width is in design pixels, whereas the cursor position above is in real ones.
    ui::dropdown("##stage", options, &index, 200);
  };
  harness.frame(body);
  open_by_keyboard(harness, input, body);
  ImGuiWindow* popup = open_popup_window();
  ASSERT_NE(popup, nullptr);
  EXPECT_EQ(popup->Size.x, 760.0f) << "380 design pixels";
  int rows = 0;
  for (const ui::DrawnItem& item : harness.items()) {
    if (item.type != ui::DrawnItem::Type::row) continue;
    ++rows;
    // At least 12 real pixels stay free at the right: in a popup 760 wide, a row ends no later
    // than 748 from its left edge.
    EXPECT_LE(item.x + item.w, popup->Pos.x + popup->Size.x - 12) << item.label;
    // Half of 760 is 380, so rows left at the unscaled width would fail here.
    EXPECT_GT(item.w, popup->Size.x / 2) << item.label;
  }
  // Without this the test would pass with no rows drawn, as the loop would check nothing.
  EXPECT_GT(rows, 0);
}

TEST(ui_dropdown, NoMatchShowsAndEnterPicksNothingUntilSomethingMatches) {
  testsupport::LauncherHarness harness(640, 400);
  ASSERT_TRUE(harness.ok());
  widgettest::Input input(harness);
  std::vector<std::string> options = choices(13);
  // The index starts at a valid choice other than 0, so both a wrong pick by Enter and the later
  // right one show up.
  int index = 5, picks = 0;
  auto body = [&] {
    ImGui::SetCursorScreenPos(ImVec2(20, 20));
    if (ui::dropdown("##stage", options, &index, 200)) ++picks;
  };
  harness.frame(body);
  open_by_keyboard(harness, input, body);
  ASSERT_NE(open_popup_window(), nullptr);
  input.type("zzz", body);
  harness.frame(body);
  EXPECT_NE(harness.item("No match"), nullptr);
  input.tap(SDL_SCANCODE_RETURN, SDLK_RETURN, body);
  EXPECT_EQ(picks, 0);
  EXPECT_EQ(index, 5);
  EXPECT_NE(open_popup_window(), nullptr) << "the list stays open";

  // Opened again, the search starts empty; the first match of "nh2" is picked by Enter.
  harness.frame(body);
  // Emptying Dear ImGui's popup stack closes the list without a key or a pick, so index and picks
  // stay as they were for the second half.
  GImGui->OpenPopupStack.clear();
  harness.frame(body);
  open_by_keyboard(harness, input, body);
  // Had "zzz" survived the reopening, this frame would still show "No match".
  EXPECT_EQ(harness.item("No match"), nullptr);
  input.type("nh2", body);
  input.tap(SDL_SCANCODE_RETURN, SDLK_RETURN, body);
  // The count shows that the pick is reported once, although the dropdown is drawn over several
  // frames.
  EXPECT_EQ(picks, 1);
  EXPECT_EQ(index, 0);
  harness.frame(body);
  EXPECT_EQ(open_popup_window(), nullptr);
}

// The window is 400 high. A field at 330 ends at 366 and leaves 34 pixels below it, too few for
// the list, so it must open above.
TEST(ui_dropdown, OpensUpwardsNearTheWindowsBottom) {
  struct Case {
    float top;
    bool upwards;
  } cases[] = {{20, false}, {330, true}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.top);
    testsupport::LauncherHarness harness(640, 400);
    ASSERT_TRUE(harness.ok());
    widgettest::Input input(harness);
    std::vector<std::string> options = choices(8);
    int index = 2;
    auto body = [&] {
      ImGui::SetCursorScreenPos(ImVec2(20, c.top));
      ui::dropdown("##stage", options, &index, 200);
    };
    harness.frame(body);
    open_by_keyboard(harness, input, body);
    ImGuiWindow* popup = open_popup_window();
    ASSERT_NE(popup, nullptr);
    if (c.upwards) {
      // The gap of 6 is kept on this side too: the popup's bottom edge sits at 330 - 6 = 324.
      EXPECT_EQ(popup->Pos.y + popup->Size.y, c.top - 6);
      // Opening upwards must not push the list past the top of the window.
      EXPECT_GE(popup->Pos.y, 0.0f);
    } else {
      // The field is 36 high, so the list starts at 20 + 36 + 6 = 62.
      EXPECT_EQ(popup->Pos.y, c.top + 36 + 6);
    }
    EXPECT_EQ(popup->Pos.x, 20.0f);
  }
}

TEST(ui_dropdown, IndexOutsideTheListShowsAnEmptyFieldUntilAPick) {
  testsupport::LauncherHarness harness(640, 400);
  ASSERT_TRUE(harness.ok());
  widgettest::Input input(harness);
  std::vector<std::string> options = choices(4);
  // Index 9 is past the four choices; the dropdown must neither read the list there nor fail.
  int index = 9;
  bool picked = false;
  auto body = [&] {
    ImGui::SetCursorScreenPos(ImVec2(20, 20));
    // The result is gathered over all frames, because the key taps draw frames of their own and
    // the pick may be reported in any of them.
    picked |= ui::dropdown("##stage", options, &index, 200);
  };
  harness.frame(body);
  ASSERT_FALSE(harness.items().empty());
  // The closed field is the first item drawn, so it is at the front of the list.
  EXPECT_EQ(harness.items().front().label, "");
  open_by_keyboard(harness, input, body);
  // Down to the second row and pick it.
  input.tap(SDL_SCANCODE_DOWN, SDLK_DOWN, body);
  input.tap(SDL_SCANCODE_SPACE, SDLK_SPACE, body);
  harness.frame(body);
  EXPECT_TRUE(picked);
  // Only the range is checked, not which row was picked; the label below is then compared with
  // whatever index was stored.
  EXPECT_GE(index, 0);
  EXPECT_LT(index, 4);
  EXPECT_EQ(harness.items().front().label, options[static_cast<size_t>(index)]);
}

}  // namespace
