// The grid's filters and search, the series it offers, the tile arithmetic of each card size, the
// favourite star's points and the library page's Sort, Hardware and installed-only actions.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <string>
#include <vector>

#include "launcher/library/grid_logic.h"
#include "tests/launcher/fake_library.h"

namespace {

using launchertest::FakeLibrary;

// A fake library with an App made from it. The order of the members matters: lib is built first
// and destroyed last, so the App never outlives the library behind it.
struct Grid {
  explicit Grid(const std::string& name, const std::string& ini = "") : lib(name) { app = lib.make_app(ini); }
  // The id has to be one the library holds, because the result is used as a slot index without a
  // further check.
  size_t at(const std::string& id) const { return static_cast<size_t>(FakeLibrary::index_of(*app, id)); }
  // The ids among `among` that the filters keep.
  std::vector<std::string> kept(const std::string& search, const std::vector<std::string>& among) {
    // The filter call below records matches in this map, so it is emptied first; an entry from an
    // earlier search would otherwise look like a result of this one.
    app->listing.search_choices.clear();
    std::vector<std::string> out;
    // The filter expects search text already in small letters, so folding it is the caller's job.
    const std::string lowered = launcher::ascii_lower(search);
    for (const std::string& id : among) {
      if (launcher::passes_filters(app->listing, lowered, app->fold_versions(), at(id))) out.push_back(id);
    }
    return out;
  }
  FakeLibrary lib;
  std::unique_ptr<launcher::App> app;
};

// Base games only, for grids that fold versions and mods into their base's tile. The longer list
// below adds storm2-turbo and kestrune-hd, which are tiles of their own when versions_as_tiles is
// 1.
const std::vector<std::string> kBases = {"storm", "storm2", "storm3", "kestrune", "blade", "rivals", "broken"};
const std::vector<std::string> kAll = {"storm", "storm2", "storm2-turbo", "storm3", "kestrune", "kestrune-hd",
                                       "blade", "rivals", "broken"};

TEST(grid_logic, SearchTable) {
  struct Case {
    const char* search;
    std::vector<std::string> kept;
  };
  // The words are matched against title, author and id. Searching "storm fighters 2" also keeps
  // storm2-turbo, through the title of its base, whereas "turbo" keeps the version alone and not
  // the base.
  const std::vector<Case> cases = {
      {"", kAll},
      {"STORM fighters 2", {"storm2", "storm2-turbo"}},
      {"turbo", {"storm2-turbo"}},
      {"storm fighters 2", {"storm2", "storm2-turbo"}},  // the version by its base game's title too
      {"kv-2", {}},                                       // the hardware is not searched
      {"a fan", {"kestrune-hd"}},                         // the author
      {"blade", {"blade"}},                               // the id
      {"1995", {}},
  };
  Grid grid("grid-search", "[games]\nversions_as_tiles = 1\n");
  for (const Case& c : cases) EXPECT_EQ(grid.kept(c.search, kAll), c.kept) << c.search;
}

TEST(grid_logic, FoldedModMatchKeepsItsBaseTile) {
  Grid grid("grid-folded");
  EXPECT_EQ(grid.kept("a fan", kBases), (std::vector<std::string>{"kestrune"}));
  // The count is asserted before the map is indexed, since operator[] would add an empty entry for
  // a missing key.
  ASSERT_EQ(grid.app->listing.search_choices.count("kestrune"), 1u);
  EXPECT_EQ(grid.app->listing.search_choices["kestrune"], "kestrune-hd");
  // The recorded match decides what the tile stands for: the tile is still kestrune's, but its
  // choice is now the mod that was searched for.
  EXPECT_EQ(grid.app->settings.slots[grid.app->tile_choice(grid.at("kestrune"))]->id, "kestrune-hd");
  // The base game's own match records nothing.
  EXPECT_EQ(grid.kept("kestrune", kBases), (std::vector<std::string>{"kestrune"}));
  EXPECT_TRUE(grid.app->listing.search_choices.empty());
}

TEST(grid_logic, OnlyAsciiLettersAreFoldedToSmallLetters) {
  Grid grid("grid-accents");
  // In UTF-8 the capital É is C3 89 and the small é is C3 A9. Folding changes ASCII letters only,
  // so "ÉLAN" becomes "Élan" in small ASCII letters and matches, while a search with é differs in
  // its second byte and finds nothing.
  grid.app->settings.slots[grid.at("blade")]->title = "\xC3\x89lan Blade";  // "Élan Blade"
  EXPECT_EQ(grid.kept("\xC3\xA9lan", kBases), std::vector<std::string>{});  // "élan"
  EXPECT_EQ(grid.kept("\xC3\x89LAN", kBases), (std::vector<std::string>{"blade"}));
}

TEST(grid_logic, FilterTable) {
  struct Case {
    const char* name;
    std::string series;
    std::vector<std::string> listed;
    bool mods = false, favorites = false;
    std::vector<std::string> kept;
  };
  const std::string storm = "Storm Fighters";
  // What "Other" keeps depends on the series being offered: with Storm Fighters listed it keeps
  // the five tiles outside that series, and with an empty list it keeps all nine.
  const std::vector<Case> cases = {
      {"a series", storm, {storm}, false, false, {"storm", "storm2", "storm2-turbo", "storm3"}},
      {"Other against the offered series", launcher::kOtherSeries, {storm}, false, false,
       {"kestrune", "kestrune-hd", "blade", "rivals", "broken"}},
      {"Other with nothing offered leaves nothing out", launcher::kOtherSeries, {}, false, false, kAll},
      {"has mods: a base with only versions goes, and its versions", "", {}, true, false, {"kestrune", "kestrune-hd"}},
      {"favourites: a mod counts as its base game", "", {}, false, true, {"kestrune", "kestrune-hd"}},
  };
  Grid grid("grid-filters", "[games]\nversions_as_tiles = 1\nfavorites = kestrune\n");
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    // One grid serves all the cases, so each filter is set anew every time, including those that
    // are off; a value left over would narrow the next case.
    grid.app->listing.series_filter = c.series;
    grid.app->listing.listed_series = c.listed;
    grid.app->listing.mods_filter = c.mods;
    grid.app->listing.favorites_filter = c.favorites;
    EXPECT_EQ(grid.kept("", kAll), c.kept);
  }
}

TEST(grid_logic, OfferedSeriesNeedTwoGames) {
  Grid grid("grid-series");
  EXPECT_EQ(launcher::offered_series(grid.app->listing), std::vector<std::string>{"Storm Fighters"});
  grid.app->settings.slots[grid.at("blade")]->series = "Blade";
  // The second game with this series is what gets it offered. After the line above Blade has one
  // game, which isn't enough; now it has two and is listed after Storm Fighters.
  grid.app->settings.slots[grid.at("rivals")]->series = "Blade";
  EXPECT_EQ(launcher::offered_series(grid.app->listing), (std::vector<std::string>{"Storm Fighters", "Blade"}));
}

TEST(grid_logic, ColumnsForEachCardSize) {
  struct Case {
    float width;
    bool covers;
    const char* size;
    int columns;
    float tile, picture;
  };
  // Tile = floor((W - 12 - (columns - 1) * 14) / columns); picture = round(ratio * tile); +78 high.
  const Case cases[] = {
      {1000, false, "", 4, 236, 137},        {1000, false, "medium", 3, 320, 186}, {1000, false, "large", 2, 487, 282},
      {300, false, "", 2, 137, 79},          {300, false, "large", 1, 288, 167},   {300, false, "huge", 1, 288, 167},
      {1000, true, "", 5, 186, 279},         {1000, true, "medium", 4, 236, 354},  {1000, true, "large", 3, 320, 480},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(std::to_string(c.width) + " " + c.size + (c.covers ? " covers" : ""));
    // For a width of 1000 with 4 columns, (1000 - 12 - 3 * 14) / 4 = 236.5, so the tile is 236
    // wide, and with a picture of 137 it is 215 high. At 300 the default still fits 2 columns of
    // 137, while "large" and "huge" both give one column of 288. In the cover rows the picture is
    // 1.5 times the tile's width, as in 186 and 279.
    const launcher::GridLayout layout = launcher::grid_layout(c.width, c.covers, c.size);
    EXPECT_EQ(layout.columns, c.columns);
    // Exact comparison is fine for these floats because the widths and heights are rounded to
    // whole numbers.
    EXPECT_EQ(layout.tile_width, c.tile);
    EXPECT_EQ(layout.picture_height, c.picture);
    EXPECT_EQ(layout.tile_height, c.picture + 78);
  }
}

TEST(grid_logic, StarHasTenPointsFromStraightUp) {
  const auto points = launcher::star_points(ImVec2(100, 50), 10);
  ASSERT_EQ(points.size(), 10u);
  EXPECT_NEAR(points[0].x, 100, 1e-4);
  EXPECT_NEAR(points[0].y, 40, 1e-4);
  EXPECT_NEAR(points[5].x, 100, 1e-4);  // the inner point straight down
  EXPECT_NEAR(points[5].y, 54.5, 1e-4);
  const double pi = 3.14159265358979323846;
  for (int k = 0; k < 10; ++k) {
    // Even points lie on the outer radius of 10 and odd ones on the inner radius of 4.5, each 36
    // degrees after the last. Point 1 is therefore at about (102.6, 46.4), and point 5, being odd,
    // is 4.5 below the centre at y = 54.5.
    const double r = k % 2 == 0 ? 10 : 4.5;
    // Sine gives x and the subtracted cosine gives y, because the angle is measured from straight
    // up and y grows downwards.
    EXPECT_NEAR(points[k].x, 100 + r * std::sin(k * pi / 5), 1e-4) << k;
    EXPECT_NEAR(points[k].y, 50 - r * std::cos(k * pi / 5), 1e-4) << k;
  }
  EXPECT_GT(points[1].x, 100) << "clockwise on a screen whose y grows downwards";
}

TEST(grid_logic, SortHardwareAndInstalledOnlyActions) {
  Grid grid("grid-actions");
  launcher::App& app = *grid.app;
  app.sort_choice_action(1);
  EXPECT_EQ(app.settings.ini.get("games", "sort"), "name");
  EXPECT_EQ(app.settings.slots[app.listing.order.front()]->id, "blade");
  app.sort_choice_action(0);
  // Choice 0 is the default order and is stored as an empty value, not under a name of its own.
  EXPECT_EQ(app.settings.ini.get("games", "sort"), "");
  const std::vector<std::string> names = app.hardwares();
  ASSERT_EQ(names.size(), 2u);
  // Choice 0 means no restriction, so the names are counted from 1: with two names, 2 picks the
  // second.
  app.hardware_choice_action(2, names);
  EXPECT_EQ(app.settings.ini.get("games", "hardware"), "KV-2 board");
  EXPECT_EQ(app.hardware_chosen(), "KV-2 board");
  EXPECT_FALSE(app.shown(grid.at("storm")));
  // Reads the saved settings back and not the App's copy in memory, so the choice must have been
  // written without a separate save.
  EXPECT_NE(grid.lib.launcher_ini().find("hardware=KV-2 board"), std::string::npos) << "saved at once";
  app.hardware_choice_action(0, names);
  EXPECT_EQ(app.hardware_chosen(), "");
}

}  // namespace
