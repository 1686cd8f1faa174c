// The library grid drawn headless: its tiles narrowed by the search, the message when nothing is
// left, a first click that only selects, the find card of an empty library, the links row, and
// pictures of the grid in its three card sizes and of the pane for a look by eye.
#include <gtest/gtest.h>

#include <string>

#include "launcher/pages/library_grid.h"
#include "tests/launcher/pages/library_view.h"

namespace {

using launchertest::LibraryView;

// Each test opens a LibraryView, draws at least one frame and then reads back the items that frame
// recorded. A change to the search text, the settings or the selection therefore shows in shows()
// only after another frame. grid_page() is the body the grid's tests share, and view.click() draws
// it three times to make one press. The links test draws its own row, and the last picture draws
// the pane alone.
void grid_page(launcher::App& app) {
  ImGui::SetCursorScreenPos(ImVec2(24, 24));
  // The 48 are the 24 on the left again on the right: a display 1280 wide gives the grid 1232.
  app.library_grid(ImGui::GetIO().DisplaySize.x - 48);
}

TEST(library_grid, SearchNarrowsTheTilesAndNothingLeftSaysSo) {
  LibraryView view("grid-search", 1280, 720);
  ASSERT_TRUE(view.harness.ok());
  launcher::App& app = view.open();
  auto body = [&] { grid_page(app); };
  view.harness.frame(body);
  EXPECT_TRUE(view.shows("Blade Circuit"));
  EXPECT_TRUE(view.shows("Storm Fighters 2"));
  EXPECT_FALSE(view.shows("Storm Fighters 2 Turbo")) << "folded into its base game's tile";
  EXPECT_TRUE(view.shows("+1 version"));
  EXPECT_FALSE(view.shows("Lost Tower")) << "a game without its program";
  // The title holds "Blade", so this match must ignore case. The size passed is that of the array
  // itself, so a longer text would be cut and still end in a null.
  std::snprintf(app.listing.library_search, sizeof app.listing.library_search, "%s", "BLADE");
  view.harness.frame(body);
  EXPECT_TRUE(view.shows("Blade Circuit"));
  EXPECT_FALSE(view.shows("Kestrune"));
  // These words are in the mod's author, not in a title. The mod has no tile of its own here, so
  // its match has to act through the tile of its base game.
  std::snprintf(app.listing.library_search, sizeof app.listing.library_search, "%s", "a fan");
  view.harness.frame(body);
  EXPECT_TRUE(view.shows("Kestrune")) << "the mod's match keeps its base game's tile";
  EXPECT_TRUE(view.shows("Redrawn")) << "which now plays the mod";
  std::snprintf(app.listing.library_search, sizeof app.listing.library_search, "%s", "nothing like it");
  view.harness.frame(body);
  EXPECT_TRUE(view.shows("No game matches. Clear the search or the filters above."));
}

TEST(library_grid, FirstClickSelectsAndFoldedSelectionMovesToItsBase) {
  LibraryView view("grid-select", 1280, 720);
  ASSERT_TRUE(view.harness.ok());
  launcher::App& app = view.open();
  auto body = [&] { grid_page(app); };
  view.harness.frame(body);
  // Nothing was selected by the test: drawing the grid once is enough to pick an entry.
  EXPECT_EQ(app.ui.library_entry, static_cast<long>(view.at("storm"))) << "the first tile";
  ASSERT_TRUE(view.click("Blade Circuit", body));
  EXPECT_EQ(app.ui.library_entry, static_cast<long>(view.at("blade")));
  // The click above was one whole press and release, and it must not have started the game.
  EXPECT_FALSE(app.settings.slots[view.at("blade")]->process.running());

  // Selects a mod that is folded away and so has no tile. The next frame must move the selection
  // to the base game and store the mod as that game's version, so that the choice itself is not
  // lost.
  app.ui.library_entry = static_cast<long>(view.at("kestrune-hd"));
  view.harness.frame(body);
  EXPECT_EQ(app.ui.library_entry, static_cast<long>(view.at("kestrune")));
  EXPECT_EQ(app.settings.ini.get("games", "version.kestrune"), "kestrune-hd");
}

TEST(library_grid, EmptyLibraryShowsTheFindCard) {
  LibraryView view("grid-empty", 1280, 720);
  ASSERT_TRUE(view.harness.ok());
  // Changed before open(), which builds the App from these games. With no program found for any of
  // them, the grid has no tile to draw.
  for (auto& game : view.lib.fake_games) game.program = "missing-kestrune";
  launcher::App& app = view.open();
  auto body = [&] { grid_page(app); };
  view.harness.frame(body);
  EXPECT_TRUE(view.shows("FIND YOUR GAMES"));
  EXPECT_TRUE(view.shows("Choose the folder that holds your games."));
  ASSERT_TRUE(view.click("Choose folder…", body));
  EXPECT_TRUE(app.files.chooser.open_asked);
  EXPECT_TRUE(app.files.chooser.folders);
  // One past the last valid index, so it names no single game. Code that takes the chooser's slot
  // must test for this value before it indexes the slots.
  EXPECT_EQ(app.files.chooser.slot, app.settings.slots.size()) << "for every game";
}

TEST(library_grid, LinksRow) {
  LibraryView view("grid-links", 640, 200);
  ASSERT_TRUE(view.harness.ok());
  view.lib.library.community_link.clear();
  launcher::App& app = view.open();
  float width = 0;
  // Writes width anew on every frame, so the checks below see the value of the latest one.
  auto row = [&] {
    width = app.library_links_width();
    app.library_links();
  };
  view.harness.frame(row);
  EXPECT_TRUE(view.shows("Source code"));
  EXPECT_FALSE(view.shows("·"));
  EXPECT_FALSE(view.shows("Join the community"));
  // Kept apart because the next frame overwrites width.
  const float one = width;
  EXPECT_GT(one, 0);

  // Changed after open() and without a new App: the row has to read the link and its label when it
  // draws.
  view.lib.library.community_link = "https://community.invalid/";
  view.lib.library.community_label = "";
  view.harness.frame(row);
  EXPECT_TRUE(view.shows("Join the community")) << "an empty label shows the default";
  EXPECT_TRUE(view.shows("·"));
  // The second link must add more than 14 to the row, not just replace the first one's width.
  EXPECT_GT(width, one + 14);

  // Not interactive: pressing opens nothing, and nothing fails.
  ASSERT_TRUE(view.click("Source code", row));

  // Without a library the row must still be callable, with a width of 0 and no links.
  app.library = nullptr;
  view.harness.frame(row);
  EXPECT_EQ(width, 0);
  EXPECT_FALSE(view.shows("Source code"));
}

TEST(library_grid, PicturesOfTheCardSizesAndThePane) {
  LibraryView view("grid-pictures", 1280, 720);
  ASSERT_TRUE(view.harness.ok());
  launcher::App& app = view.open("[games]\nfavorites = kestrune\n");
  app.listing.filter_drawer_open = true;
  auto body = [&] { grid_page(app); };
  // The empty string is the unset choice, and its picture is saved under the name "small".
  for (const char* size : {"", "medium", "large"}) {
    app.settings.ini.set("games", "card_size", size);
    view.harness.frame(body);
    view.harness.frame(body);
    const std::string path = view.keep(std::string("library-grid-") + (*size ? size : "small"));
    // Only the file's existence is checked; how the picture looks is left to a person.
    EXPECT_TRUE(std::filesystem::exists(path)) << path;
  }
  app.listing.filter_drawer_open = false;
  app.settings.ini.set("games", "card_size", "");
  app.settings.ini.set("games", "pictures", "title");
  // Called once the new picture kind is stored and before the frames that are to show it.
  app.look_again();
  view.harness.frame(body);
  view.harness.frame(body);
  EXPECT_TRUE(std::filesystem::exists(view.keep("library-grid-titles")));
  view.harness.frame([&] {
    ImGui::SetCursorScreenPos(ImVec2(24, 24));
    // From y = 24 a height of 680 ends at 704, inside the window's 720.
    app.library_pane(view.at("kestrune"), 380, 680);
  });
  EXPECT_TRUE(std::filesystem::exists(view.keep("library-pane")));
}

}  // namespace
