// A series' page in the library layout, drawn headless over the test library: its games with
// their versions, its texts, and the series' moves among the units.
#include <gtest/gtest.h>

#include "launcher/pages/series_page.h"
#include "tests/launcher/app/library_fixture.h"
#include "tests/launcher/library_app.h"

using launchertest::FakeLibrary;
using launchertest::LibraryApp;

TEST(series_page, GamesTextsAndMoves) {
  LibraryApp l("series-page", 980, 1400);
  ASSERT_TRUE(l.harness.ok());
  l.make();
  const size_t storm = static_cast<size_t>(FakeLibrary::index_of(*l.app, "storm"));
  // The page is asked for by the slot of one of the series' games, and the same body serves the
  // plain frames and the click.
  auto page = [&] { l.app->series_page(storm, 700); };
  l.frame(page);
  EXPECT_TRUE(l.text("Storm Fighters"));
  EXPECT_TRUE(l.text("4 of your games are Storm Fighters games. Play one here, or go to its page for its ROM set, its "
                     "Display switches and what only it has."));
  EXPECT_TRUE(l.text("ITS GAMES"));
  const std::string turbo_disc = l.fake.disc_path("storm2-turbo.cue").string();
  EXPECT_TRUE(l.text("A version of Storm Fighters 2. checked " + turbo_disc));
  EXPECT_TRUE(l.text("1 of 3 in the sidebar, its games with it. Its row there can be dragged up or down too."));
  // The series is the first of the three units, so it can go down but not up.
  EXPECT_FALSE(l.button("Move up")->enabled);
  EXPECT_TRUE(l.button("Move down")->enabled);
  l.shot("series-page");

  l.click(*l.button("Move down"), page);
  EXPECT_EQ(l.app->settings.ini.get("games", "sort"), "");
  // A unit is a list of slots that move together. After one move down, the series led by storm is
  // at index 1, which the page counts as 2 of 3.
  const auto units = l.app->units();
  ASSERT_EQ(units.size(), 3u);
  EXPECT_EQ(l.app->settings.slots[units[1].front()]->id, "storm");
  // Drawn again because the position text and the buttons have to follow the new order.
  l.frame(page);
  EXPECT_TRUE(l.text("2 of 3 in the sidebar, its games with it. Its row there can be dragged up or down too."));
  EXPECT_TRUE(l.button("Move up")->enabled);
}

TEST(series_page, AModSaysWhoseItIs) {
  LibraryApp l("series-page-mod", 980, 1400);
  ASSERT_TRUE(l.harness.ok());
  // The series must be set before make() builds the app from these games. Both entries get the
  // same name, so they share one page.
  for (auto& g : l.fake.fake_games) {
    if (g.id == "kestrune" || g.id == "kestrune-hd") g.series = "Kestrune";
  }
  l.make();
  const size_t kestrune = static_cast<size_t>(FakeLibrary::index_of(*l.app, "kestrune"));
  l.frame([&] { l.app->series_page(kestrune, 700); });
  const std::string disc = l.fake.disc_path("kestrune-hd.cue").string();
  // kestrune-hd is called a mod of its base game, where storm2-turbo in the test above is called a
  // version.
  EXPECT_TRUE(l.text("A mod of Kestrune. checked " + disc));
  EXPECT_TRUE(l.text("2 of your games are Kestrune games. Play one here, or go to its page for its ROM set, its "
                     "Display switches and what only it has."));
}
