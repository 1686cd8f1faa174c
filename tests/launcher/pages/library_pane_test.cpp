// The library pane drawn headless: facts, versions folded into one choice or listed as mods, the
// cover row's count and step, a refused file's state and the start notice at the bottom.
#include <gtest/gtest.h>

#include <string>

#include "launcher/pages/library_pane.h"
#include "tests/launcher/pages/library_view.h"

namespace {

namespace fs = std::filesystem;
using launchertest::LibraryView;

// The tests draw the pane of one slot, found by its id, in a window 40 larger each way than the
// pane. They check the labels it drew, press some of them, and then look at what the press left in
// the settings or in the App's state. The slot is fixed by each lambda, so a press that selects
// another game does not change which pane the next frame draws.
constexpr float kPaneWidth = 380, kPaneHeight = 860;

// Makes a tiny picture file, creating its folder first. A failed ASSERT leaves only this helper:
// the test that called it is marked as failed but runs on.
void write_png(const fs::path& path) {
  fs::create_directories(path.parent_path());
  const uint32_t pixels[4 * 6] = {};
  ASSERT_TRUE(port::WritePng(path.string(), pixels, 4, 6));
}

TEST(library_pane, ThreeCoversWithFiveStoredShowThreeOfThreeAndNextStoresOne) {
  LibraryView view("pane-covers", 420, 900);
  ASSERT_TRUE(view.harness.ok());
  view.lib.fake_games[0].covers = "Storm (Japan)||Storm (Europe)||Storm (USA)";
  // The stored 5 is more than the three pictures there are, so the pane has to show the last one,
  // 3 of 3, instead.
  launcher::App& app = view.open("[games]\npictures = cover\n[covers]\nstorm = 5\n");
  // The first picture has no number in its name; the second and third end in -2 and -3.
  for (const char* name : {"storm.png", "storm-2.png", "storm-3.png"}) write_png(view.lib.home() / "covers" / "downloaded" / name);
  const size_t storm = view.at("storm");
  int w = 0, h = 0;
  app.tile_picture(storm, w, h);
  // Makes sure a look has taken place. Without it, the zero expected after the press would prove
  // nothing, as it could be the value from the start.
  ASSERT_NE(app.pictures.tile_pictures["storm"].looked, 0u);
  auto pane = [&] { app.library_pane(storm, kPaneWidth, kPaneHeight); };
  view.harness.frame(pane);
  EXPECT_TRUE(view.shows("Cover"));
  EXPECT_TRUE(view.shows("3 of 3"));
  // A step past the last cover wraps round: from 3 of 3 it stores 1. The checks cover both the
  // settings in memory and launcher.ini on disk, so the press itself must save.
  ASSERT_TRUE(view.click(">", pane));
  EXPECT_EQ(app.settings.ini.get("covers", "storm"), "1");
  EXPECT_NE(view.lib.launcher_ini().find("storm=1"), std::string::npos);
  EXPECT_EQ(app.pictures.tile_pictures["storm"].looked, 0u) << "every tile looks for its picture again";
  view.harness.frame(pane);
  EXPECT_TRUE(view.shows("1 of 3"));
  // Wraps the other way, from 1 to 3. The old 5 does not come back.
  ASSERT_TRUE(view.click("<", pane));
  EXPECT_EQ(app.settings.ini.get("covers", "storm"), "3");
}

TEST(library_pane, OneCoverHasNoCoverRow) {
  LibraryView view("pane-one-cover", 420, 900);
  ASSERT_TRUE(view.harness.ok());
  launcher::App& app = view.open("[games]\npictures = cover\n");
  write_png(view.lib.home() / "covers" / "downloaded" / "kestrune.png");
  view.harness.frame([&] { app.library_pane(view.at("kestrune"), kPaneWidth, kPaneHeight); });
  EXPECT_FALSE(view.shows("Cover"));
  // These two rows show that the pane was drawn, so the missing Cover row is not merely an empty
  // frame.
  EXPECT_TRUE(view.shows("Favorite"));
  EXPECT_TRUE(view.shows("THIS GAME ONLY"));
}

TEST(library_pane, VersionsAsTilesListModsAndTheModSaysWhoseItIs) {
  LibraryView view("pane-mods", 420, 900);
  ASSERT_TRUE(view.harness.ok());
  // With versions as tiles the mod is an entry of its own, so the base game's pane lists it under
  // Mods instead of offering a Version choice.
  launcher::App& app = view.open("[games]\nversions_as_tiles = 1\n");
  const size_t base = view.at("kestrune"), mod = view.at("kestrune-hd");
  auto pane = [&] { app.library_pane(base, kPaneWidth, kPaneHeight); };
  view.harness.frame(pane);
  EXPECT_TRUE(view.shows("Mods"));
  EXPECT_TRUE(view.shows("Nembra  ·  1995"));
  ASSERT_TRUE(view.click("Kestrune Redrawn", pane));
  EXPECT_EQ(app.ui.library_entry, static_cast<long>(mod));
  // The press moved the selection, but the lambda above still draws the base game, so the mod's
  // pane needs a call of its own.
  view.harness.frame([&] { app.library_pane(mod, kPaneWidth, kPaneHeight); });
  EXPECT_TRUE(view.shows("Mod of Kestrune"));
  EXPECT_TRUE(view.shows("By A fan"));
  // The mod's patch address gives a link under its author; the base game has none.
  EXPECT_EQ(app.settings.slots[mod]->patch, "https://127.0.0.1:9/patches/kestrune-redrawn");
  EXPECT_TRUE(view.shows("Get the patch"));
  view.harness.frame([&] { app.library_pane(base, kPaneWidth, kPaneHeight); });
  EXPECT_FALSE(view.shows("Get the patch"));
}

TEST(library_pane, FoldedVersionsAreOneChoice) {
  LibraryView view("pane-folded", 420, 900);
  ASSERT_TRUE(view.harness.ok());
  // The key ends in the base game's id and the value is the id of the version chosen for it.
  launcher::App& app = view.open("[games]\nversion.storm2 = storm2-turbo\n");
  view.harness.frame([&] { app.library_pane(view.at("storm2-turbo"), kPaneWidth, kPaneHeight); });
  EXPECT_TRUE(view.shows("Version"));
  EXPECT_TRUE(view.shows("Turbo")) << "the version's short name shows in the closed choice";
  EXPECT_FALSE(view.shows("Mods"));
  EXPECT_FALSE(view.shows("Version of Storm Fighters 2")) << "folded, the pane does not say it again";
}

TEST(library_pane, RefusedFileOffersTheChooserAndTheNoticeShowsLast) {
  LibraryView view("pane-refused", 420, 900);
  ASSERT_TRUE(view.harness.ok());
  // Set before open() builds the App. It is what gives the pane its EVERY GAME part, checked at
  // the end.
  view.lib.description.toggles[0].global = true;  // full screen holds for every game
  launcher::App& app = view.open();
  const size_t broken = view.at("broken");
  auto pane = [&] { app.library_pane(broken, kPaneWidth, kPaneHeight); };
  view.harness.frame(pane);
  EXPECT_TRUE(view.shows("Choose ROM set…"));
  // The chooser's button stands in place of Play, so a refused file cannot be started from here.
  EXPECT_FALSE(view.shows("Play"));
  EXPECT_TRUE(view.shows("checked " + view.lib.disc_path("broken.bad").string()));
  ASSERT_TRUE(view.click("Choose ROM set…", pane));
  EXPECT_TRUE(app.files.chooser.open_asked);
  // The chooser is asked for this one game and for a file, unlike the empty library's card, which
  // asks for a folder for all games.
  EXPECT_EQ(app.files.chooser.slot, broken);
  EXPECT_FALSE(app.files.chooser.folders);

  // The slot's message holds no title; the pane puts the game's name before it.
  app.settings.slots[broken]->message = "The game is already running.";
  view.harness.frame(pane);
  EXPECT_TRUE(view.shows("Broken Disc: The game is already running."));

  const size_t storm = view.at("storm");
  view.harness.frame([&] { app.library_pane(storm, kPaneWidth, kPaneHeight); });
  EXPECT_TRUE(view.shows("Play"));
  EXPECT_TRUE(view.shows("Host online"));
  EXPECT_TRUE(view.shows("EVERY GAME"));
  EXPECT_TRUE(view.shows("Changes all 9 games."));
}

}  // namespace
