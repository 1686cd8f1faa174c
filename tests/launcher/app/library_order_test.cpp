/*
 * Checks the order of the game list and the pages that follow from it. load_order turns the stored
 * order or sort into a list of slots in which a series stays together and mods follow their base;
 * units splits that list into movable pieces, and rows shows what is visible while groups are open
 * or closed. Moves change the order and store it in launcher.ini. Pages are numbered with the
 * fixed ones first and then one per row, so a move has to shift the selected page as well.
 */
#include <gtest/gtest.h>

#include "launcher/app/app.h"
#include "tests/launcher/app/library_fixture.h"

using launcher::Page;
using launchertest::LibraryTree;
using Strings = std::vector<std::string>;

namespace {

Strings order_ids(const launcher::App& app) { return LibraryTree::ids(app, app.listing.order); }

}  // namespace

TEST(library_order, StoredOrderIsReadThenSortedAndRegrouped) {
  const struct {
    const char* ini;
    Strings expected;
  } cases[] = {
      {"", {"s1", "s2", "x", "base", "mod", "y"}},
      {"[games]\norder = y,nothing,x,s2,,mod,base,s1\n", {"y", "x", "s2", "s1", "base", "mod"}},
      {"[games]\norder = y,x\nsort = name\n", {"base", "mod", "s1", "s2", "x", "y"}},
  };
  // Titles decide the name sort: "s1" and "s2" share a series, "mod" modifies "base".
  const std::vector<launchertest::GameLine> games{{"s1", "C1", "Saga"}, {"x", "X"},  {"s2", "C2", "Saga"},
                                                  {"mod", "B2", "", "base"}, {"base", "B1"}, {"y", "Y"}};
  int n = 0;
  for (const auto& c : cases) {
    // A numbered name gives each case a tree of its own, so no launcher.ini carries over.
    LibraryTree tree("order-read-" + std::to_string(n++));
    auto app = tree.make_library(games, c.ini);
    EXPECT_EQ(order_ids(*app), c.expected) << c.ini;
  }
}

TEST(library_order, UnitsAndRowsFollowOpenSeriesAndMods) {
  LibraryTree tree("order-rows");
  auto app = tree.make_library({{"a"}, {"s1", "", "Saga"}, {"s2", "", "Saga"}, {"m", "", "", "a"}});
  EXPECT_EQ(order_ids(*app), (Strings{"a", "m", "s1", "s2"}));
  // The two units are "a" with its mod "m", and the series Saga. Having a mod doesn't make a unit
  // grouped; being a series does.
  const auto units = app->units();
  ASSERT_EQ(units.size(), 2u);
  EXPECT_FALSE(app->grouped(units[0]));
  EXPECT_TRUE(app->grouped(units[1]));
  EXPECT_EQ(app->mod_parent(3), 0);
  EXPECT_EQ(app->with_mods({0}), (std::vector<size_t>{0, 3}));

  // Writes each row as its game's id plus marks: "S" for a series row, ">" for an indented one,
  // "M" for a mod.
  auto shape = [&] {
    std::string out;
    for (const auto& row : app->rows()) {
      out += app->settings.slots[row.game]->id + (row.series_row ? "S" : "") + (row.indented ? ">" : "") + (row.mod ? "M" : "") + " ";
    }
    return out;
  };
  EXPECT_EQ(shape(), "a s1S ");
  // "Other" names no series here and is passed over. An open series keeps its own row, shown
  // through its first game, and adds one row per game, so "s1" appears twice.
  app->settings.ini.set("games", "open", "Other,Saga");
  app->settings.ini.set("games", "mods_open", "a");
  EXPECT_EQ(shape(), "a m>M s1S s1> s2> ");
}

TEST(library_order, MovingAUnitStoresTheOrderAndClearsTheSort) {
  LibraryTree tree("order-move-unit");
  auto app = tree.make_library({{"a", "A"}, {"b", "B"}, {"c", "C"}}, "[games]\nsort = name\n");
  // A target past the end means the last place, so 5 puts "a" third of three.
  app->move_unit(0, 5);
  EXPECT_EQ(order_ids(*app), (Strings{"b", "c", "a"}));
  // Read afresh from disk, to show that the move was saved and not just held in memory.
  recomp::Ini ini(tree.home() / "launcher.ini");
  ini.load();
  EXPECT_EQ(ini.get("games", "order"), "b,c,a");
  EXPECT_TRUE(ini.has("games", "sort"));
  EXPECT_EQ(ini.get("games", "sort"), "");
  // With "sort = name" still in force, this reload would bring back a, b, c.
  app->load_order();
  EXPECT_EQ(order_ids(*app), (Strings{"b", "c", "a"}));
}

TEST(library_order, MovesThatChangeNothingWriteNothing) {
  LibraryTree tree("order-move-nothing");
  auto app = tree.make_library({{"a"}, {"b"}}, "[games]\nsort = name\n");
  const std::string before = tree.launcher_ini();
  // The first call moves a unit onto its own place, the second names a unit that doesn't exist.
  // Neither may clear the stored sort.
  app->move_unit(1, 1);
  app->move_unit(7, 0);
  EXPECT_EQ(tree.launcher_ini(), before);

  LibraryTree lone("order-move-lone");
  auto one = lone.make_library({{"a"}});
  const std::string alone = lone.launcher_ini();
  // With a single unit, a target past the end comes down to the place it already has.
  one->move_unit(0, 1);
  one->move_game(0, 3);
  EXPECT_EQ(lone.launcher_ini(), alone);
}

TEST(library_order, MovingAGameInsideItsSeries) {
  LibraryTree tree("order-move-game");
  auto app = tree.make_library({{"x"}, {"s1", "", "Saga"}, {"s2", "", "Saga"}, {"s3", "", "Saga"}});
  app->move_game(1, 9);  // beyond the end: last of the series
  EXPECT_EQ(order_ids(*app), (Strings{"x", "s2", "s3", "s1"}));
  // The first number is a slot and not a place in the list: slot 3 is "s3", which stands third by
  // now. The second number is a place within the series.
  app->move_game(3, 0);
  EXPECT_EQ(order_ids(*app), (Strings{"x", "s3", "s2", "s1"}));
  app->move_game(0, 1);  // a game alone moves its unit
  EXPECT_EQ(order_ids(*app), (Strings{"s3", "s2", "s1", "x"}));
}

TEST(library_order, KeptPageLandsOnTheSameGameOrItsGroup) {
  LibraryTree tree("order-keep-page");
  launcher::Library library;
  auto app = tree.make_library({{"x"}, {"s1", "", "Saga"}, {"s2", "", "Saga"}}, "[games]\nopen = Saga\n", &library);
  // With a library three fixed pages come first. The rows follow as x, Saga, s1 and s2, at fixed +
  // 0 to fixed + 3.
  const int fixed = app->fixed_pages();
  EXPECT_EQ(fixed, 3);
  // No slot has number 99, so the checks below can tell that own_page filled it in.
  size_t game = 99;
  EXPECT_EQ(app->own_page(0, &game), Page::library);
  EXPECT_EQ(app->own_page(fixed + 1, &game), Page::series);
  EXPECT_EQ(game, 1u);
  EXPECT_EQ(app->own_page(fixed + 3, &game), Page::title);
  EXPECT_EQ(game, 2u);
  EXPECT_EQ(app->own_page(fixed + 9, &game), Page::none);

  app->ui.page = fixed + 3;  // s2
  app->move_unit(1, 0);   // the series goes first: s2 is now row 2
  EXPECT_EQ(app->ui.page, fixed + 2);
  // Closing the series takes s2 out of view: the selection lands on its series row.
  app->keep_page([&] { app->settings.ini.set("games", "open", ""); });
  EXPECT_EQ(app->ui.page, fixed + 0);
  // The move already keeps the page by itself, as above; wrapped in keep_page it must still land
  // on Saga's row, now second after "x".
  app->keep_page([&] { app->move_unit(0, 1); });
  EXPECT_EQ(app->ui.page, fixed + 1);
  EXPECT_EQ(app->own_page(app->ui.page, &game), Page::series);
}

TEST(library_order, OneGameLayoutPages) {
  LibraryTree tree("order-single");
  tree.description.online_offered = true;
  // One game with an empty id gives the layout without a library, where no fixed pages come before
  // the game's own.
  auto app = tree.make_library({{""}});
  EXPECT_EQ(app->single_layout(), (std::vector<int>{-1, -7, -2, -3}));
  EXPECT_EQ(app->fixed_pages(), 0);
  const Page pages[] = {Page::game, Page::online, Page::features, Page::controllers, Page::none};
  // The game pointer may be null when just the kind of page is wanted. Index 4 is one past the
  // last page and gives none, as does -1 below.
  for (int i = 0; i < 5; ++i) EXPECT_EQ(app->own_page(i, nullptr), pages[i]) << i;
  EXPECT_EQ(app->own_page(-1, nullptr), Page::none);
}
