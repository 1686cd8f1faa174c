// A game's page in the library layout, drawn headless over the test library: its place in the
// sidebar's list, or in its series, and what Move up and Move down store.
#include <gtest/gtest.h>

#include "launcher/pages/title_page.h"
#include "tests/launcher/app/library_fixture.h"
#include "tests/launcher/library_app.h"

using launchertest::FakeLibrary;
using launchertest::LibraryApp;

TEST(title_page, PlaceInTheSidebarAndMoves) {
  LibraryApp l("title-page-place", 980, 1400);
  ASSERT_TRUE(l.harness.ok());
  // Starting sorted by name makes the first move do two things: it clears the sort and writes the
  // order then on screen, with the move applied, under order.
  l.make("[games]\nsort = name\n");
  const size_t kestrune = static_cast<size_t>(FakeLibrary::index_of(*l.app, "kestrune"));
  // The same body serves both the plain frames and the click, because a press is seen by the page
  // code only while the page is being drawn.
  auto page = [&] { l.app->title_page(kestrune, 700); };
  l.frame(page);
  EXPECT_TRUE(l.text("Kestrune"));
  // By name: Blade Circuit, Kestrune, then the series.
  EXPECT_TRUE(l.text("2 of 3 in the sidebar. Its row there can be dragged up or down too."));
  ASSERT_TRUE(l.button("Move up"));
  EXPECT_TRUE(l.button("Move up")->enabled);
  EXPECT_TRUE(l.button("Move down")->enabled);
  EXPECT_FALSE(l.button("< Library")) << "the list style";
  l.shot("title-page");
  l.click(*l.button("Move down"), page);
  EXPECT_EQ(l.app->settings.ini.get("games", "sort"), "");
  const std::string order = l.app->settings.ini.get("games", "order");
  // storm3 belongs to the series, so finding it ahead of kestrune shows that the game went past
  // the series. The comma keeps the search from stopping at kestrune-hd, the mod's id. A missing
  // storm3 gives npos, the largest value, and fails here.
  EXPECT_LT(order.find("storm3"), order.find("kestrune,")) << order;
  l.frame(page);
  EXPECT_TRUE(l.text("3 of 3 in the sidebar. Its row there can be dragged up or down too."));
  EXPECT_FALSE(l.button("Move down")->enabled);
}

TEST(title_page, InASeriesAndForAMod) {
  LibraryApp l("title-page-series", 980, 1400);
  ASSERT_TRUE(l.harness.ok());
  l.make();
  const size_t storm2 = static_cast<size_t>(FakeLibrary::index_of(*l.app, "storm2"));
  l.frame([&] { l.app->title_page(storm2, 700); });
  EXPECT_TRUE(l.text("2 of 3 in Storm Fighters. Its row there can be dragged up or down among them too."));
  // Within a series the move reorders the members and not the sidebar: storm, storm2, storm3
  // becomes storm2, storm, storm3. The series is still the first unit afterwards.
  l.click(*l.button("Move up"), [&] { l.app->title_page(storm2, 700); });
  EXPECT_EQ(launchertest::LibraryTree::ids(*l.app, l.app->units()[0]),
            (std::vector<std::string>{"storm2", "storm", "storm3"}));

  const size_t mod = static_cast<size_t>(FakeLibrary::index_of(*l.app, "kestrune-hd"));
  l.frame([&] { l.app->title_page(mod, 700); });
  EXPECT_TRUE(l.text("Kestrune Redrawn"));
  EXPECT_FALSE(l.text("Its place in the list")) << "a mod has no place of its own";
}

TEST(title_page, TheGridStyleLeadsBackToTheLibrary) {
  // The fourth argument picks the grid style; the tests that leave it out get the list style,
  // which has no way back button.
  LibraryApp grid("title-page-grid", 980, 1400, 1);
  ASSERT_TRUE(grid.harness.ok());
  grid.make();
  const size_t storm2 = static_cast<size_t>(FakeLibrary::index_of(*grid.app, "storm2"));
  grid.frame([&] { grid.app->title_page(storm2, 700); });
  EXPECT_TRUE(grid.button("< Library"));
  EXPECT_FALSE(grid.text("Its place in the list"));
  grid.click(*grid.button("< Library"), [&] { grid.app->title_page(storm2, 700); });
  EXPECT_EQ(grid.app->ui.page, 0);
  // Going back keeps the entry that was open. library_entry is a signed long, hence the cast.
  EXPECT_EQ(grid.app->ui.library_entry, static_cast<long>(storm2));
}

TEST(title_page, TheGamePagesPlayButtonAndCards) {
  LibraryApp l("title-page-play", 980, 2400);
  ASSERT_TRUE(l.harness.ok());
  l.make();
  const size_t kestrune = static_cast<size_t>(FakeLibrary::index_of(*l.app, "kestrune"));
  const size_t lost = static_cast<size_t>(FakeLibrary::index_of(*l.app, "lost"));
  launchertest::AppTree::settle(*l.app);
  l.frame([&] { l.app->title_page(kestrune, 700); });
  ASSERT_TRUE(l.button("Play"));
  EXPECT_TRUE(l.button("Play")->enabled);
  EXPECT_TRUE(l.text("THIS GAME'S FILES"));
  EXPECT_FALSE(l.text("THIS GAME'S FEATURES")) << "this game's description lists launcher-wide features only";
  l.frame([&] { l.app->title_page(lost, 700); });
  ASSERT_TRUE(l.button("Play"));
  // A game that cannot run keeps its Play button, drawn but disabled, so presence and enabled are
  // checked apart.
  EXPECT_FALSE(l.button("Play")->enabled) << "no program beside the launcher";
}
