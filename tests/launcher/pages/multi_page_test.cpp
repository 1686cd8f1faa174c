// The Multi game page drawn headless over the test library: each mode's options (one shown only
// while another has its value), help rows, games and Start; the run's card with Stop after this
// game; and the whole window of the library layout for the eye.
#include <gtest/gtest.h>

#include "launcher/pages/multi_page.h"
#include "tests/launcher/app/play_fixture.h"
#include "tests/launcher/library_app.h"

using launchertest::FakeLibrary;
using launchertest::LibraryApp;

TEST(multi_page, ModesOptionsAndGames) {
  LibraryApp l("multi-page-modes", 980, 2400);
  ASSERT_TRUE(l.harness.ok());
  l.make("[multi.training]\noff = kestrune\n");
  auto page = [&] { l.app->multi_page(700); };
  l.frame(page);
  EXPECT_TRUE(l.text("Multi game"));
  EXPECT_TRUE(l.text("Play your games one after another."));
  EXPECT_TRUE(l.text("VERSUS RUN"));
  EXPECT_TRUE(l.text("Rounds"));
  EXPECT_FALSE(l.text("Computer level")) << "shown only against the computer";
  EXPECT_TRUE(l.text("WHILE IT PLAYS"));
  EXPECT_TRUE(l.text("Storm Fighters 2"));
  EXPECT_FALSE(l.text("Lost Tower")) << "a game without its program is not set up";
  // Training's one game is switched off: nothing to start.
  int starts = 0, enabled = 0;
  for (const ui::DrawnItem& item : l.harness.items()) {
    if (item.type == ui::DrawnItem::Type::button && item.label == "Start") ++starts, enabled += item.enabled ? 1 : 0;
  }
  EXPECT_EQ(starts, 2);
  EXPECT_EQ(enabled, 1);
  l.shot("multi-page");

  l.app->settings.ini.set("multi.versus", "cpu", "1");
  l.frame(page);
  EXPECT_TRUE(l.text("Computer level"));
}

TEST(multi_page, TheRunsCardAndStopAfterThisGame) {
  launchertest::Variables vars(launchertest::quiet_game());
  vars.set("FAKE_KESTRUNE_EXIT", std::to_string(FakeLibrary::kNextCode).c_str());
  LibraryApp l("multi-page-run", 980, 2400);
  ASSERT_TRUE(l.harness.ok());
  l.make();
  auto page = [&] { l.app->multi_page(700); };
  l.app->start_multi(1);
  ASSERT_EQ(l.app->runs.multi_mode, 1);
  l.frame(page);
  EXPECT_TRUE(l.text("NOW PLAYING"));
  EXPECT_TRUE(l.text("Kestrune: game 1 of 1. Quit the game (its menu's Quit game, or close its window) to stop, or "
                     "stop after this game."));
  EXPECT_TRUE(l.button("Playing…"));
  l.click(*l.button("Stop after this game"), page);
  EXPECT_EQ(l.app->runs.multi_mode, -1);
  EXPECT_EQ(l.app->runs.multi_message, "Stopped: Kestrune is the last.");
  launchertest::wait_until_stopped(*l.app->settings.slots[4]);
  l.app->stopped_games_step();
  EXPECT_FALSE(l.app->any_running()) << "nothing follows the last game";
  l.frame(page);
  EXPECT_TRUE(l.text("Stopped: Kestrune is the last."));
}

TEST(multi_page, TheLibraryLayoutsWindow) {
  // Each page of the layout in the whole window, for a person to look at with KESTRUNE_SHOTS set.
  const struct {
    const char* name;
    int page;  // after library, online, features, controllers, Multi: the series, Kestrune, Blade
    const char* title;
  } pages[] = {{"window-library", 0, "Games"}, {"window-multi", 4, "Multi game"},
               {"window-series", 5, "ITS GAMES"}, {"window-title", 6, "Its place in the list"}};
  LibraryApp l("multi-page-window", 980, 660);
  ASSERT_TRUE(l.harness.ok());
  l.make("[games]\nopen = Storm Fighters\n");
  for (const auto& p : pages) {
    l.app->ui.page = p.page;
    // The sidebar's indicator eases to the page over a few frames.
    for (int i = 0; i < 20; ++i) l.window_frame();
    EXPECT_TRUE(l.text(p.title)) << p.name;
    EXPECT_TRUE(l.text("YOUR GAMES")) << p.name;
    l.shot(p.name);
  }
}
