// The Games page of the library layout in its list style, drawn headless over the test library:
// its rows and their buttons, the sort and hardware choices, and the installed-only notes.
#include <gtest/gtest.h>

#include "launcher/pages/library_page.h"
#include "tests/launcher/library_app.h"

using launchertest::FakeGame;
using launchertest::LibraryApp;

namespace {

std::function<void()> page_of(LibraryApp& l) {
  return [&l] { l.app->library_page(700); };
}

}  // namespace

TEST(library_page, RowsButtonsAndSeriesHeadings) {
  LibraryApp l("library-page-rows", 980, 2400);
  ASSERT_TRUE(l.harness.ok());
  l.make("[games]\nopen = Storm Fighters\n");
  l.frame(page_of(l));
  EXPECT_TRUE(l.text("Games"));
  EXPECT_TRUE(l.text("Ten fighting games"));
  EXPECT_TRUE(l.text("STORM FIGHTERS")) << "four of its games are listed";
  EXPECT_TRUE(l.text("Hardware"));
  // Listed: every game with its program; lost has none.
  for (const char* title : {"Storm Fighters 2 Turbo", "Kestrune Redrawn", "Rivals", "Broken Disc"}) {
    EXPECT_TRUE(l.text(title)) << title;
  }
  EXPECT_FALSE(l.text("Lost Tower"));
  // Rivals has no disc: Play is off and nothing to clear; the refused disc cannot be played.
  int plays = 0, enabled = 0, clears = 0;
  for (const ui::DrawnItem& item : l.harness.items()) {
    if (item.type != ui::DrawnItem::Type::button) continue;
    if (item.label == "Play") ++plays, enabled += item.enabled ? 1 : 0;
    if (item.label == "Clear") ++clears;
  }
  EXPECT_EQ(plays, 9);
  EXPECT_EQ(enabled, 7);
  EXPECT_EQ(clears, 8);
  EXPECT_TRUE(l.text("No game disc chosen. Drop its .chd, .cue or .iso file on this window or choose it."));
  l.shot("library-page");
}

TEST(library_page, InstalledOnlyNotes) {
  const struct {
    const char* name;
    const char* installed_only;
    std::string rivals_disc, broken_disc;
    const char* note;
  } cases[] = {
      {"off", "0", "", "broken.bad",
       "Leave out the games you have not set up, here and on the Features and Controllers pages."},
      {"two", "1", "", "broken.bad",
       "2 games you have not set up are left out. Choose folder… above still finds them."},
      {"one", "1", "rivals.cue", "broken.bad",
       "1 game you have not set up is left out. Choose folder… above still finds them."},
      {"every", "1", "rivals.cue", "broken.cue", "Every game is set up."},
  };
  for (const auto& c : cases) {
    LibraryApp l(std::string("library-page-installed-") + c.name, 980, 2400);
    ASSERT_TRUE(l.harness.ok());
    for (FakeGame& g : l.fake.fake_games) {
      if (g.id == "rivals") g.disc = c.rivals_disc;
      if (g.id == "broken") g.disc = c.broken_disc;
    }
    l.make(std::string("[games]\ninstalled_only = ") + c.installed_only + "\n");
    EXPECT_EQ(launcher::installed_only_note(l.app->listing), c.note) << c.name;
    l.frame(page_of(l));
    EXPECT_TRUE(l.text("Only the games you have")) << c.name;
    EXPECT_TRUE(l.text(c.note)) << c.name;
    EXPECT_EQ(l.text("Rivals") != nullptr, c.installed_only[0] == '0' || !c.rivals_disc.empty()) << c.name;
  }
}

TEST(library_page, ChoicesStoreTheirKeysAndKeepTheOrder) {
  {
    LibraryApp l("library-page-choices");
    l.make("[games]\nsort = name\n");
    l.app->sort_choice_action(2);
    EXPECT_EQ(l.app->settings.ini.get("games", "sort"), "released");
    EXPECT_EQ(l.app->settings.slots[l.app->listing.order.front()]->id, "storm") << "1994 comes first";
    l.app->hardware_choice_action(2, l.app->hardwares());
    EXPECT_EQ(l.app->settings.ini.get("games", "hardware"), "KV-2 board");
    EXPECT_EQ(l.app->titled().size(), 1u) << "only blade";
    l.app->hardware_choice_action(0, l.app->hardwares());
    EXPECT_EQ(l.app->settings.ini.get("games", "hardware"), "");
    EXPECT_EQ(l.app->titled().size(), 7u);
  }
  // One hardware name is still a choice to make.
  LibraryApp one("library-page-one-hardware", 980, 2400);
  ASSERT_TRUE(one.harness.ok());
  for (FakeGame& g : one.fake.fake_games) g.hardware = g.id == "kestrune" ? "Nembra" : "";
  one.make();
  EXPECT_EQ(one.app->hardwares(), std::vector<std::string>{"Nembra"});
  one.frame([&] { one.app->library_page(700); });
  EXPECT_TRUE(one.text("Hardware"));
}

// A toggle that holds for every game has the Games page's own DISPLAY card, once however many games
// share it; a change there is saved in launcher.ini's video section and kept.
TEST(library_page, TheLauncherWideDisplayCardChangesAndKeepsItsToggles) {
  LibraryApp l("library-page-global", 980, 3600);
  ASSERT_TRUE(l.harness.ok());
  l.fake.description.toggles.push_back(
      {"vsync", "Wait for the screen", "Every game's picture waits for the screen's refresh.", true, nullptr, true});
  launcher::App& app = l.make();
  const launcher::Toggle& vsync = app.settings.slots[0]->description->toggles.back();
  l.frame(page_of(l));
  ASSERT_TRUE(l.text("Wait for the screen"));
  int switches = 0;
  for (const ui::DrawnItem& item : l.harness.items()) switches += item.label == "##global_vsync" ? 1 : 0;
  EXPECT_EQ(switches, 1);
  const ui::DrawnItem* shown = l.find(ui::DrawnItem::Type::toggle, "##global_vsync");
  ASSERT_TRUE(shown);
  EXPECT_TRUE(app.toggle_on(0, vsync));
  l.click(*shown, page_of(l));
  EXPECT_FALSE(app.toggle_on(0, vsync));
  EXPECT_FALSE(app.toggle_on(app.settings.slots.size() - 1, vsync)) << "every game's";
  recomp::Ini disk(app.settings.ini.path());
  disk.load();
  EXPECT_EQ(disk.get("video", "vsync"), "0");
}
