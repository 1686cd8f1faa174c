/*
 * Checks what narrows and orders the game list: the hardware filter, the installed-only filter,
 * favourites and the two sort orders. Each test builds a made-up library through LibraryTree, then
 * changes slots or settings directly and asks the App again. Some filter answers are kept between
 * calls, so the tests call forget_filters, or move the tree's clock, before expecting a new one.
 * Games are numbered by slot, and LibraryTree::ids turns those numbers into names for comparing.
 */
#include <gtest/gtest.h>

#include "launcher/app/app.h"
#include "tests/launcher/app/library_fixture.h"

using launchertest::LibraryTree;
using Strings = std::vector<std::string>;

TEST(library_filters, HardwareFilterKeepsOnlyANameAListedGameHas) {
  LibraryTree tree("filters-hardware");
  auto app = tree.make_library({{"a", "", "", "", "", "Nembra"},
                                {"b", "", "", "", "", "Arcade"},
                                {"c", "", "", "", "", "Nembra"},
                                {"d", "", "", "", "", ""},
                                {"gone", "", "", "", "", "Board"}});
  // Gives the last game a program that isn't there, which takes it off the list. Its "Board" must
  // then vanish from the hardware names too.
  app->settings.slots[4]->program_name = "absent";
  tree.now = 200;  // past the kept answer
  EXPECT_EQ(app->hardwares(), (Strings{"Nembra", "Arcade"}));

  // A stored name that no listed game has counts as no filter: "Board" belongs to the unlisted
  // game, and "nembra" differs from "Nembra" in case. Both therefore show the four listed games
  // rather than an empty page.
  const struct {
    const char* stored;
    const char* chosen;
    Strings titled;
  } cases[] = {{"", "", {"a", "b", "c", "d"}},
               {"Arcade", "Arcade", {"b"}},
               {"Board", "", {"a", "b", "c", "d"}},
               {"nembra", "", {"a", "b", "c", "d"}}};
  for (const auto& c : cases) {
    app->settings.ini.set("games", "hardware", c.stored);
    app->forget_filters();
    EXPECT_EQ(app->hardware_chosen(), c.chosen) << c.stored;
    EXPECT_EQ(LibraryTree::ids(*app, app->titled()), c.titled) << c.stored;
  }
}

TEST(library_filters, InstalledOnlyNeedsALibraryAndAUsableGame) {
  LibraryTree tree("filters-installed");
  launcher::Library library;
  auto app = tree.make_library({{"a"}, {"b"}, {"c"}}, "[games]\ninstalled_only = 1\n", &library);
  app->settings.slots[0]->file.clear();
  // The first game has no file and the other two have one with check state 2, so none of the three
  // is usable.
  app->settings.slots[1]->check.state = 2;
  app->settings.slots[2]->check.state = 2;
  app->forget_filters();
  EXPECT_FALSE(app->installed_only());  // no usable file: the filter would empty the library
  EXPECT_TRUE(app->shown(0));

  // One usable game is enough to bring the filter into force, and the two unusable ones then
  // disappear.
  app->settings.slots[2]->check.state = 1;
  app->forget_filters();
  EXPECT_TRUE(app->installed_only());
  EXPECT_FALSE(app->shown(0));
  EXPECT_FALSE(app->shown(1));
  EXPECT_TRUE(app->shown(2));
  // A game being checked stays listed but has no row of its own.
  app->settings.slots[1]->checking.store(true);
  EXPECT_TRUE(app->shown(1));
  EXPECT_EQ(LibraryTree::ids(*app, app->titled()), Strings{"c"});
  app->settings.slots[1]->checking.store(false);

  // The same setting without a Library object has no effect, even though the second game still has
  // its file.
  LibraryTree plain("filters-installed-plain");
  auto single = plain.make_library({{"a"}, {"b"}}, "[games]\ninstalled_only = 1\n");
  single->settings.slots[0]->file.clear();
  EXPECT_FALSE(single->installed_only());
  EXPECT_TRUE(single->shown(0));
}

TEST(library_filters, ModsShareTheirBaseGamesFavourite) {
  LibraryTree tree("filters-favourites");
  // The favourites may be parted by spaces or tabs, and case counts: "BASE" doesn't mark "base".
  // The third game names a base that isn't in the library, so it is treated as a game of its own.
  auto app = tree.make_library({{"base"}, {"mod", "", "", "base"}, {"stray", "", "", "nothing"}, {"other"}},
                               "[games]\nfavorites = other  stray\tBASE\n");
  EXPECT_EQ(app->mod_base(1), 0);
  EXPECT_EQ(app->mod_base(2), -1);
  EXPECT_EQ(app->mod_base(0), -1);
  EXPECT_EQ(app->favorite_id(1), "base");
  EXPECT_EQ(app->favorite_id(2), "stray");
  EXPECT_FALSE(app->favorite(0));
  EXPECT_FALSE(app->favorite(1));
  EXPECT_TRUE(app->favorite(2));
  EXPECT_TRUE(app->favorite(3));
  // The mod becomes a favourite through its base's id, although its own id isn't stored.
  app->settings.ini.set("games", "favorites", "base");
  EXPECT_TRUE(app->favorite(0));
  EXPECT_TRUE(app->favorite(1));
}

TEST(library_filters, TitleAndReleaseOrders) {
  LibraryTree tree("filters-orders");
  auto app = tree.make_library({{"1", "abc"}, {"2", "ABC"}, {"3", "Ab"}, {"4", "b", "", "", "1996"},
                                {"5", "z", "", "", ""}, {"6", "c", "", "", "1995"}, {"7", "a", "", "", "1996"}});
  // Case is ignored, so "Ab" comes before "abc" as the shorter name. "abc" and "ABC" are equal and
  // keep the order they were given in, which is why swapping the first two inputs swaps the
  // result.
  EXPECT_EQ(LibraryTree::ids(*app, app->by_name({0, 1, 2})), (Strings{"3", "1", "2"}));
  EXPECT_EQ(LibraryTree::ids(*app, app->by_name({1, 0, 2})), (Strings{"3", "2", "1"}));
  // 1995 comes first, the two games of 1996 follow by title ("a" before "b"), and the game without
  // a release goes last.
  EXPECT_EQ(LibraryTree::ids(*app, app->by_release({3, 4, 5, 6})), (Strings{"6", "7", "4", "5"}));

  // Sort names must match exactly; an unknown one reads as no sort.
  const std::pair<const char*, const char*> sorts[] = {{"name", "name"}, {"released", "released"},
                                                       {"Name", ""}, {"", ""}, {"random", ""}};
  for (const auto& [stored, meant] : sorts) {
    app->settings.ini.set("games", "sort", stored);
    EXPECT_EQ(app->sort_by(), meant) << stored;
  }
}
