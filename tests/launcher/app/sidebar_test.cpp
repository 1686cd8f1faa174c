// The library layout's sidebar drawn headless over the test library: its heading, its widths in a
// narrow window, which rows can be dragged and where a drop lands.
#include <gtest/gtest.h>

#include "launcher/app/sidebar.h"
#include "tests/launcher/app/library_fixture.h"
#include "tests/launcher/library_app.h"

using launchertest::FakeGame;
using launchertest::FakeLibrary;
using launchertest::LibraryApp;
using Strings = std::vector<std::string>;

namespace {

// A unit is a list of slot indexes, and the id of its front game stands for the whole unit. A
// series therefore shows up as one entry, such as "storm", however many games it holds.
Strings unit_firsts(const launcher::App& app) {
  Strings out;
  for (const auto& unit : app.units()) out.push_back(app.settings.slots[unit.front()]->id);
  return out;
}

// The returned function holds a reference to l, so it must not outlive it. The height is read
// again on each call.
std::function<void()> sidebar_of(LibraryApp& l) {
  return [&l] { l.app->sidebar(static_cast<float>(l.harness.height())); };
}

}  // namespace

TEST(sidebar, HeadingRowsAndWidthsByWindow) {
  const struct {
    int width;
    // 759 and 700 expect the same narrow sidebar, and in each case a row is 40 narrower than the
    // sidebar around it.
    float side, inner;
  } cases[] = {{980, 220, 180}, {759, 180, 140}, {700, 180, 140}};
  for (const auto& c : cases) {
    LibraryApp l("sidebar-widths-" + std::to_string(c.width), c.width, 640);
    ASSERT_TRUE(l.harness.ok());
    l.make();
    l.frame(sidebar_of(l));
    EXPECT_EQ(launcher::sidebar_width(static_cast<float>(c.width)), c.side);
    ASSERT_TRUE(l.row("Games")) << c.width;
    EXPECT_EQ(l.row("Games")->w, c.inner) << c.width;
    EXPECT_EQ(l.row("Storm Fighters")->w, c.inner) << "a series row";
    EXPECT_TRUE(l.text("YOUR GAMES"));
    EXPECT_TRUE(l.text("Version 0.4.0"));
    EXPECT_TRUE(l.text("Not affiliated with Kavo."));
    // Library, online, features, controllers, Multi; then the units' rows.
    for (const char* page : {"Online", "Settings", "Controllers", "Multi game", "Kestrune", "Blade Circuit"}) {
      EXPECT_TRUE(l.row(page)) << page;
    }
  }
}

TEST(sidebar, NoGamesMeansNoRowsAndNothingToDrag) {
  LibraryApp l("sidebar-none");
  ASSERT_TRUE(l.harness.ok());
  // The discs are cleared before make(), so the app is built from games that have none.
  for (FakeGame& g : l.fake.fake_games) g.disc.clear();
  l.make();
  l.frame(sidebar_of(l));
  EXPECT_TRUE(l.text("YOUR GAMES: NONE YET"));
  // The heading above contains these words, so this holds only because text() looks for a whole
  // drawn text and not a part of one.
  EXPECT_FALSE(l.text("YOUR GAMES"));
  EXPECT_EQ(l.app->page_count(), l.app->fixed_pages());
}

TEST(sidebar, OneRowCannotBeDragged) {
  LibraryApp l("sidebar-one");
  ASSERT_TRUE(l.harness.ok());
  l.fake.fake_games = {FakeLibrary::standard_games()[4]};
  l.make();
  l.frame(sidebar_of(l));
  const ui::DrawnItem* row = l.row("Kestrune");
  ASSERT_TRUE(row);
  // Collected on every frame of the drag, because drag_game is back at -1 after a drop and a look
  // afterwards would miss a drag that had begun.
  bool dragged = false;
  l.drag(row->x + 20, row->y + 10, row->y + 200, [&] {
    l.app->sidebar(static_cast<float>(l.harness.height()));
    dragged = dragged || l.app->ui.drag_game >= 0;
  });
  EXPECT_FALSE(dragged);
  EXPECT_EQ(l.app->settings.ini.get("games", "order"), "");
}

TEST(sidebar, DropsMoveUnitsAndGamesOfASeries) {
  LibraryApp l("sidebar-drop", 980, 900);
  ASSERT_TRUE(l.harness.ok());
  // The series starts open so that its games have rows of their own to drag further down.
  l.make("[games]\nsort = name\nopen = Storm Fighters\n");
  l.frame(sidebar_of(l));
  EXPECT_EQ(unit_firsts(*l.app), (Strings{"blade", "kestrune", "storm"})) << "sorted by name";
  // Below the last row: the unit goes to the end, and the sort gives way to the order shown.
  const ui::DrawnItem* blade = l.row("Blade Circuit");
  ASSERT_TRUE(blade);
  l.drag(blade->x + 20, blade->y + 10, blade->y + 600, sidebar_of(l));
  EXPECT_EQ(unit_firsts(*l.app), (Strings{"kestrune", "storm", "blade"}));
  EXPECT_EQ(l.app->settings.ini.get("games", "sort"), "");
  const std::string order = l.app->settings.ini.get("games", "order");
  // A unit's games are written side by side, so kestrune-hd follows kestrune directly although
  // only the unit blade was moved.
  EXPECT_NE(order.find("kestrune,kestrune-hd,"), std::string::npos) << order;
  EXPECT_LT(order.find("storm3"), order.find("blade")) << order;
  EXPECT_EQ(l.app->ui.drag_game, -1);

  // A game of the open series dragged past the series' end stays its last game.
  l.frame(sidebar_of(l));
  // Looked up after a fresh frame, since the first drop has moved the rows.
  const ui::DrawnItem* first = l.row("Storm Fighters 2");
  ASSERT_TRUE(first);
  l.drag(first->x + 20, first->y + 10, first->y + 400, sidebar_of(l));
  const auto units = l.app->units();
  ASSERT_EQ(units.size(), 3u);
  // The drop lands 400 below the row's start, yet there are still three units and storm2 has only
  // gone behind storm3. A drag inside a series reorders that series and cannot take a game out of
  // it.
  EXPECT_EQ(launchertest::LibraryTree::ids(*l.app, units[1]), (Strings{"storm", "storm3", "storm2"}));
}

TEST(sidebar, TouchScrollingStaysLeftOfThePages) {
  // A window only 300 high leaves the rows too little room, which gives the sidebar something to
  // scroll.
  LibraryApp l("sidebar-scroll", 980, 300);
  ASSERT_TRUE(l.harness.ok());
  l.make();
  l.frame(sidebar_of(l));
  // At width 980 the sidebar is 220 wide, so x = 500 lies over the page and the call must decline
  // the movement, while x = 100 is taken.
  EXPECT_FALSE(l.app->scroll_sidebar(500, 40)) << "right of the sidebar";
  EXPECT_TRUE(l.app->scroll_sidebar(100, 40));
  l.frame(sidebar_of(l));
  // Read after another frame, so the offset has to survive a redraw.
  EXPECT_GT(l.app->ui.sidebar_scroll, 0.0f);
}
