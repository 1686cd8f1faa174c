// The one-game page list, page choice by name, the library's open groups and favourites, mods'
// short names, and navigation: the shoulder buttons, Escape and the pauses that stop them.
#include <gtest/gtest.h>

#include <cstdlib>
#include <memory>
#include <string>

#include "launcher/app/pages.h"
#include "launcher/ui/theme.h"
#include "tests/launcher/app/app_fixture.h"
#include "tests/support/launcher_harness.h"

namespace {

using launcher::App;
using launcher::Page;

// Gives each test a drawing harness, a data tree and one App. The harness is declared first and so
// destroyed last, after the App that is used in its frames. A test that wants several games calls
// tree.games before make, since make builds the App from the tree as it stands.
class pages : public ::testing::Test {
 protected:
  void SetUp() override { ASSERT_TRUE(harness.ok()); }
  // The App goes first, while the harness still exists. The menu look is shared by the whole
  // process and would carry over into later tests.
  void TearDown() override {
    app.reset();
    ui::set_menu_look(false);
  }

  // The look must be in the description before the App is built. It defaults to 1, the menu look;
  // 0 is the plain one.
  App& make(int look = 1) {
    tree.description.look = look;
    app = tree.make();
    return *app;
  }

  // Navigation in a frame of its own, with the given presses.
  void navigate(const App::NavPresses& presses) {
    harness.frame([&] { app->navigate(presses); });
  }
  static App::NavPresses shoulder(bool l1, bool r1) {
    App::NavPresses p;
    p.l1 = l1;
    p.r1 = r1;
    return p;
  }

  testsupport::LauncherHarness harness{640, 400};
  launchertest::AppTree tree{"pages"};
  std::unique_ptr<App> app;
};

TEST_F(pages, OneGameLayoutIsGameOnlineFeaturesControllers) {
  App& a = make();
  EXPECT_EQ(a.single_layout(), (std::vector<int>{-1, -7, -2, -3}));
  EXPECT_EQ(a.page_count(), 4);
  EXPECT_EQ(a.tab_count(), 4);
  EXPECT_EQ(a.fixed_pages(), 0);
  EXPECT_EQ(a.place_of(Page::online), 1);
  EXPECT_EQ(a.place_of(Page::controllers), 3);
  // A page that this layout lacks is placed at 0, the same answer as for the game page, so 0
  // doesn't prove that a page exists.
  EXPECT_EQ(a.place_of(Page::tools), 0);
  EXPECT_EQ(a.port_page(1), -1);
}

TEST_F(pages, ShoulderButtonsWrapAroundTheTabsInTheMenuLook) {
  App& a = make(1);
  // Page 3 is the last of four, so R1 wraps to 0 and L1 goes back to 3. Both together cancel out.
  a.ui.page = 3;
  navigate(shoulder(false, true));
  EXPECT_EQ(a.ui.page, 0);
  EXPECT_TRUE(a.ui.scroll_to_top);
  navigate(shoulder(true, false));
  EXPECT_EQ(a.ui.page, 3);
  navigate(shoulder(true, true));
  EXPECT_EQ(a.ui.page, 3);
}

TEST_F(pages, WithoutTheMenuLookTheShouldersStopAtTheEnds) {
  App& a = make(0);
  a.ui.page = 0;
  navigate(shoulder(true, false));
  EXPECT_EQ(a.ui.page, 0);
  // The tab takes the focus even though the page had nowhere to go.
  EXPECT_TRUE(a.ui.tab_focus);
  a.ui.page = 3;
  navigate(shoulder(false, true));
  EXPECT_EQ(a.ui.page, 3);
  navigate(shoulder(true, false));
  EXPECT_EQ(a.ui.page, 2);
}

TEST_F(pages, MenuTabsOffKeepsThePageButEscapeStillFocusesTheTab) {
  App& a = make(1);
  a.settings.ini.set("launcher", "menu_tabs", "0");
  a.ui.page = 1;
  // With menu_tabs off the shoulder press is dropped altogether: it moves neither the page nor the
  // focus. Escape, sent as back, is handled apart from that setting.
  navigate(shoulder(false, true));
  EXPECT_EQ(a.ui.page, 1);
  EXPECT_FALSE(a.ui.tab_focus);
  App::NavPresses back;
  back.back = true;
  navigate(back);
  EXPECT_TRUE(a.ui.tab_focus);
}

TEST_F(pages, TextFieldsPopupsCapturesAndTheSetUpWizardPauseTheShoulders) {
  App& a = make(1);
  // Each entry switches on one reason to pause and undoes it afterwards, so a page that stays at 1
  // is owed to that reason alone. bind_waiting holds -1 while no capture is running.
  struct Pause {
    const char* what;
    std::function<void()> on, off;
  } pauses[] = {
      {"popup", [&] { a.ui.popup_open = true; }, [&] { a.ui.popup_open = false; }},
      {"capture", [&] { a.controls.bind_waiting = 2; }, [&] { a.controls.bind_waiting = -1; }},
      {"set-up wizard", [&] { a.controls.pad_setup_active = true; }, [&] { a.controls.pad_setup_active = false; }},
  };
  for (const Pause& pause : pauses) {
    a.ui.page = 1;
    pause.on();
    navigate(shoulder(false, true));
    EXPECT_EQ(a.ui.page, 1) << pause.what;
    pause.off();
  }
  a.ui.page = 1;
  // ImGui works out WantTextInput anew when a frame begins, so it is set inside the frame, just
  // before navigate reads it. scroll_to_top is set by hand to show that navigate clears it even
  // while paused.
  harness.frame([&] {
    ImGui::GetIO().WantTextInput = true;
    a.ui.scroll_to_top = true;
    a.navigate(shoulder(false, true));
  });
  EXPECT_EQ(a.ui.page, 1);
  EXPECT_FALSE(a.ui.scroll_to_top);
}

TEST_F(pages, AButtonHeldPastACaptureKeepsNavigationStoppedUntilLetGo) {
  App& a = make(1);
  a.ui.page = 1;
  a.controls.hold_navigation = true;
  App::NavPresses held = shoulder(false, true);
  // As long as a pad button is down the hold stays, and the shoulder press that comes with it is
  // ignored.
  held.any_pad_down = true;
  navigate(held);
  EXPECT_TRUE(a.controls.hold_navigation);
  EXPECT_EQ(a.ui.page, 1);
  // With any_pad_down false the hold ends, and a press in that same frame already counts: page 1
  // becomes 2.
  navigate(shoulder(false, true));
  EXPECT_FALSE(a.controls.hold_navigation);
  EXPECT_EQ(a.ui.page, 2);
}

TEST_F(pages, ARunningGamePausesTheShoulders) {
  App& a = make(1);
  ::setenv("FAKE_KESTRUNE_SLEEP_MS", "2000", 1);
  std::string error;
  const bool started = a.settings.slots[0]->process.start(a.settings.slots[0]->program(), {}, tree.home(), error,
                                                 tree.scratch / "game.log");
  ::unsetenv("FAKE_KESTRUNE_SLEEP_MS");
  ASSERT_TRUE(started) << error;
  a.ui.page = 1;
  navigate(shoulder(false, true));
  EXPECT_EQ(a.ui.page, 1);
}

TEST_F(pages, FavouritesAreRewrittenWithTheGameLast) {
  tree.games({"a", "b", "m"});
  App& a = make();
  a.settings.slots[2]->base_id = "a";
  // Marking a game takes out its id and adds it at the end, leaving the other entries as they are:
  // "a b a" with "b" marked becomes "a a b". Unmarking "a" then removes both copies.
  a.settings.ini.set("games", "favorites", "a b a");
  a.set_favorite(1, true);
  EXPECT_EQ(a.settings.ini.get("games", "favorites"), "a a b");
  a.set_favorite(0, false);
  EXPECT_EQ(a.settings.ini.get("games", "favorites"), "b");
  a.set_favorite(2, true);  // a mod writes its base game
  EXPECT_EQ(a.settings.ini.get("games", "favorites"), "b a");
  // The change must have reached launcher.ini too, not just the settings in memory.
  EXPECT_NE(tree.launcher_ini().find("b a"), std::string::npos) << tree.launcher_ini();
}

TEST_F(pages, OpeningAGroupMovesItLastAndClosingRemovesEveryCopy) {
  App& a = make();
  // Opening "A" removes its old entry, drops the empty one and adds "A" at the end, giving "B,A".
  a.settings.ini.set("games", "open", "A,,B");
  a.open_series("A", true);
  EXPECT_EQ(a.settings.ini.get("games", "open"), "B,A");
  EXPECT_EQ(a.listing.last_opened, "A");
  a.open_series("A", false);
  EXPECT_EQ(a.settings.ini.get("games", "open"), "B");
  a.settings.ini.set("games", "mods_open", "x,x");
  a.open_mods("x", false);
  EXPECT_EQ(a.settings.ini.get("games", "mods_open"), "");
  a.open_mods("y", true);
  // The "mods:" prefix keeps a game's mods apart from a series of the same name in last_opened.
  EXPECT_EQ(a.listing.last_opened, "mods:y");
  EXPECT_TRUE(a.mods_open("y"));
}

TEST_F(pages, AModsShortNameLeavesOutTheWordsItSharesWithItsBase) {
  tree.games({"base", "mod"});
  App& a = make();
  a.settings.slots[1]->base_id = "base";
  a.settings.slots[1]->title = "Alpha Beta Gamma";
  // A shared word is left out even if the names part ways later: "Alpha Delta" takes just "Alpha"
  // away. With nothing in common the full title stays.
  const struct {
    const char* base;
    const char* shown;
  } cases[] = {{"Alpha Beta", "Gamma"}, {"Alpha Delta", "Beta Gamma"}, {"Omega", "Alpha Beta Gamma"}};
  for (const auto& c : cases) {
    a.settings.slots[0]->title = c.base;
    EXPECT_EQ(a.short_name(1), c.shown) << c.base;
  }
  // Slot 0 has no base, so it keeps its whole title, the one the last case above gave it.
  EXPECT_EQ(a.short_name(0), "Omega");
}

TEST_F(pages, PageNamesPickNothingWithoutALibraryAndFullScreenFollowsTheSetting) {
  App& a = make();
  // "online" is a page in this layout, yet without a library choosing it by name still leaves the
  // first page selected.
  for (const char* name : {"multi", "tools", "online", ""}) {
    a.set_page(name);
    EXPECT_EQ(a.ui.page, 0) << name;
  }
  a.settings.ini.set("launcher", "fullscreen", "1");
  EXPECT_TRUE(a.full_screen());
  // Only "1" was shown to switch it on; a word such as "yes" reads as off.
  a.settings.ini.set("launcher", "fullscreen", "yes");
  EXPECT_FALSE(a.full_screen());
  EXPECT_FALSE(a.update_news());  // the updater has not looked
}

}  // namespace
