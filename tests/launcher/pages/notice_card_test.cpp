// The game page's notice card: nothing without a notice or a title, the button only for a page
// the layout has (the later of two with one name), and a press that opens that tab.
#include "launcher/pages/notice_card.h"

#include <gtest/gtest.h>

#include <string>

#include "launcher/app/app.h"
#include "launcher/ui/widgets.h"
#include "tests/launcher/app/app_fixture.h"
#include "tests/launcher/ui/widget_input.h"
#include "tests/support/launcher_harness.h"

namespace {

// Draws the card of an App whose description hands out the fixture's notice member. A test fills
// in notice, calls draw() and reads the items the harness recorded. The hook runs when the App
// asks, so notice can change between frames without a new App.
class notice_card : public ::testing::Test {
 protected:
  notice_card() : tree("notice-card", true), harness(800, 400), input(harness) {
    // "Mods" is there twice, at 0 and 2, so that looking up a page by name has a duplicate to
    // decide on.
    tree.description.pages = {{"Mods", nullptr, nullptr, nullptr}, {"Maps", nullptr, nullptr, nullptr},
                              {"Mods", nullptr, nullptr, nullptr}};
    tree.description.notice = [this](const std::filesystem::path& folder) {
      // Records the folder the App passed, for the test to compare.
      asked_with = folder;
      return notice;
    };
    tree.games({""});
    app = tree.make();
  }

  std::function<void()> body() {
    return [this] {
      ImGui::SetCursorScreenPos(ImVec2(20, 20));
      ImGui::BeginGroup();
      app->notice_card(600);
      // Follows the card in the same group. Plain ImGui text is not among the harness's items, so
      // a card that draws nothing still leaves that list empty.
      ImGui::Text("after");
      ImGui::EndGroup();
    };
  }
  void draw() { harness.frame(body()); }
  // The first button drawn, or null. It points into the harness's items, so it should not be kept
  // across a frame.
  const ui::DrawnItem* button() const {
    for (const ui::DrawnItem& i : harness.items()) {
      if (i.type == ui::DrawnItem::Type::button) return &i;
    }
    return nullptr;
  }

  launchertest::AppTree tree;
  testsupport::LauncherHarness harness;
  widgettest::Input input;
  // Declared after tree and harness, and so destroyed before them.
  std::unique_ptr<launcher::App> app;
  launcher::Notice notice;
  std::filesystem::path asked_with;
};

}  // namespace

TEST_F(notice_card, NothingWithoutATitle) {
  ASSERT_TRUE(harness.ok());
  // All but the title is filled in, so the title alone decides that nothing is drawn.
  notice = {"HEADS UP", "", "Some text", "Open", "Mods"};
  draw();
  EXPECT_EQ(harness.items().size(), 0u);
  // The notice was asked for even though no card came of it, with the folder of the first slot.
  EXPECT_EQ(asked_with, app->settings.slots[0]->folder);

  // This game's own description has no notice at all.
  EXPECT_FALSE(launcher::describe().notice);
}

TEST_F(notice_card, TheButtonOpensTheLaterTabOfThatName) {
  ASSERT_TRUE(harness.ok());
  notice = {"HEADS UP", "New maps", "Three of them.", "Open", "Mods"};
  // The later of the two wins, 2 and not 0; a name no page has gives -1.
  EXPECT_EQ(launcher::notice_target(app->listing, "Mods"), 2);
  EXPECT_EQ(launcher::notice_target(app->listing, "Maps"), 1);
  EXPECT_EQ(launcher::notice_target(app->listing, "Nowhere"), -1);
  draw();
  EXPECT_TRUE(harness.item("HEADS UP"));
  EXPECT_TRUE(harness.item("New maps"));
  EXPECT_TRUE(harness.item("Three of them."));
  const ui::DrawnItem* open = button();
  ASSERT_TRUE(open);
  EXPECT_EQ(open->label, "Open");
  EXPECT_EQ(open->w, 150);
  // Copied because the click draws new frames, which replace the items that open points into.
  const ui::DrawnItem at = *open;
  input.click(at.x + at.w / 2, at.y + at.h / 2, body());
  EXPECT_EQ(app->ui.page, 2);
}

TEST_F(notice_card, NoButtonForNoLabelOrNoSuchTab) {
  ASSERT_TRUE(harness.ok());
  // The first notice has a page that exists but no label, the second a label but no such page:
  // either lack removes the button. The first also shows that a title is enough for the card.
  for (const launcher::Notice& n : {launcher::Notice{"", "New maps", "", "", "Mods"},
                                    launcher::Notice{"HEADS UP", "New maps", "", "Open", "Nowhere"}}) {
    notice = n;
    draw();
    EXPECT_TRUE(harness.item("New maps")) << n.page;
    EXPECT_FALSE(button()) << n.page;
  }
}
