// The filter drawer's chips: the sort chips' direction, what Reset leaves alone, the SERIES row
// that needs two offered series, the picture chips making the tiles look again, and the card size.
#include <gtest/gtest.h>

#include <string>

#include "launcher/library/grid_logic.h"
#include "launcher/pages/filter_drawer.h"
#include "tests/launcher/pages/library_view.h"

namespace {

using launchertest::LibraryView;

// Runs the filter drawer on the test harness, clicks its chips by their labels and checks what
// ends up in the settings, in the listing's own filter fields and in the launcher's ini text.
// Drawing and pressing hand the drawer the same arguments, so a press meets the layout that was
// drawn. Each test draws once before its first press. The callback passed in runs look_again(),
// and the picture test sees its effect in a tile's looked count.
struct Drawer : LibraryView {
  explicit Drawer(const std::string& name) : LibraryView(name, 1000, 400) {}
  void draw() {
    harness.frame([&] {
      float y = 0;
      launcher::filter_drawer(app->listing, [&] { app->look_again(); }, ImGui::GetCursorScreenPos(), 960, y);
    });
  }
  bool press(const std::string& label) {
    return click(label, [&] {
      float y = 0;
      launcher::filter_drawer(app->listing, [&] { app->look_again(); }, ImGui::GetCursorScreenPos(), 960, y);
    });
  }
};

TEST(filter_drawer, SortChipsWriteTheGamesSection) {
  Drawer d("drawer-sort");
  ASSERT_TRUE(d.harness.ok());
  launcher::App& app = d.open();
  d.draw();
  // Last played starts with the direction at 1. A second press on the chip already chosen keeps
  // the key and flips the direction to 0.
  ASSERT_TRUE(d.press("Last played"));
  EXPECT_EQ(app.settings.ini.get("games", "library_sort"), "played");
  EXPECT_EQ(app.settings.ini.get("games", "library_sort_down"), "1");
  EXPECT_NE(d.lib.launcher_ini().find("library_sort=played"), std::string::npos);
  ASSERT_TRUE(d.press("Last played"));
  EXPECT_EQ(app.settings.ini.get("games", "library_sort_down"), "0");
  ASSERT_TRUE(d.press("Name"));
  EXPECT_EQ(app.settings.ini.get("games", "library_sort"), "name");
  EXPECT_EQ(app.settings.ini.get("games", "library_sort_down"), "0") << "a new key other than played sorts up";
  // Series is stored as the empty key. The first press moves from name to it with the direction at
  // 0, and the second finds it already chosen and flips the direction to 1.
  ASSERT_TRUE(d.press("Series"));
  ASSERT_TRUE(d.press("Series"));
  EXPECT_EQ(app.settings.ini.get("games", "library_sort"), "");
  EXPECT_EQ(app.settings.ini.get("games", "library_sort_down"), "1") << "the opposite direction, which the empty key ignores";
}

TEST(filter_drawer, ResetLeavesSortPicturesSizeAndFolding) {
  Drawer d("drawer-reset");
  ASSERT_TRUE(d.harness.ok());
  launcher::App& app = d.open("[games]\nlibrary_sort = name\npictures = cover\ncard_size = large\nversions_as_tiles = 1\n"
                              "hardware = KV-2 board\ninstalled_only = 1\nfavorites = blade\n");
  // The search, series, favorites and mods filters are fields of the listing, so they are set on
  // it after open() and not through the ini text. The search is a fixed char buffer, hence the
  // bounded snprintf.
  std::snprintf(app.listing.library_search, sizeof app.listing.library_search, "%s", "storm");
  app.listing.series_filter = "Storm Fighters";
  app.listing.favorites_filter = app.listing.mods_filter = true;
  d.draw();
  ASSERT_TRUE(d.press("Reset filters"));
  EXPECT_EQ(std::string(app.listing.library_search), "");
  EXPECT_EQ(app.listing.series_filter, "");
  EXPECT_FALSE(app.listing.favorites_filter);
  EXPECT_FALSE(app.listing.mods_filter);
  // The two filters kept in the settings are cleared differently: hardware reads back as empty,
  // installed_only as 0.
  EXPECT_EQ(app.settings.ini.get("games", "hardware"), "");
  EXPECT_EQ(app.settings.ini.get("games", "installed_only"), "0");
  for (const auto& [key, value] : {std::pair<const char*, const char*>{"library_sort", "name"}, {"pictures", "cover"},
                                   {"card_size", "large"}, {"versions_as_tiles", "1"}}) {
    EXPECT_EQ(app.settings.ini.get("games", key), value) << key;
  }
}

TEST(filter_drawer, SeriesRowNeedsTwoOfferedSeries) {
  Drawer d("drawer-series");
  ASSERT_TRUE(d.harness.ok());
  launcher::App& app = d.open();
  // Drawing alone corrects a filter that is not on offer, with no press needed. The three draws
  // below try the Other choice, an offered series and an unknown one in turn.
  app.listing.series_filter = launcher::kOtherSeries;
  d.draw();
  EXPECT_FALSE(d.shows("SERIES"));
  EXPECT_EQ(app.listing.series_filter, "") << "Other goes with the row";
  app.listing.series_filter = "Storm Fighters";
  d.draw();
  EXPECT_EQ(app.listing.series_filter, "Storm Fighters") << "the one offered series stays";
  app.listing.series_filter = "Gone";
  d.draw();
  EXPECT_EQ(app.listing.series_filter, "");

  // Blade joins Storm Fighters as the second offered series, which is what brings the row and its
  // Other chip back.
  app.settings.slots[d.at("blade")]->series = "Blade";
  app.settings.slots[d.at("rivals")]->series = "Blade";
  d.draw();
  EXPECT_TRUE(d.shows("SERIES"));
  ASSERT_TRUE(d.press("Other"));
  EXPECT_EQ(app.listing.series_filter, launcher::kOtherSeries);
  ASSERT_TRUE(d.press("Blade"));
  EXPECT_EQ(app.listing.series_filter, "Blade");
}

TEST(filter_drawer, PictureAndSizeChips) {
  Drawer d("drawer-pictures");
  ASSERT_TRUE(d.harness.ok());
  launcher::App& app = d.open();
  int w = 0, h = 0;
  // Asks for the picture once, so that storm's entry is in use before the press on Cover has to
  // bring its looked count to 0.
  app.tile_picture(d.at("storm"), w, h);
  d.draw();
  EXPECT_TRUE(d.shows("HARDWARE"));
  EXPECT_TRUE(d.shows("Title screen"));
  ASSERT_TRUE(d.press("Cover"));
  EXPECT_EQ(app.settings.ini.get("games", "pictures"), "cover");
  EXPECT_EQ(app.pictures.tile_pictures["storm"].looked, 0u);
  ASSERT_TRUE(d.press("Medium"));
  EXPECT_EQ(app.settings.ini.get("games", "card_size"), "medium");
  ASSERT_TRUE(d.press("KV-2 board"));
  EXPECT_EQ(app.hardware_chosen(), "KV-2 board");
  ASSERT_TRUE(d.press("Versions as tiles"));
  EXPECT_EQ(app.settings.ini.get("games", "versions_as_tiles"), "1");
}

}  // namespace
