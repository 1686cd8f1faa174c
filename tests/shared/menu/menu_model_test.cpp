#include <gtest/gtest.h>

#include <cstdlib>
#include <map>
#include <string>
#include <vector>

#include "shared/menu/menu.h"

namespace {

using recomp::Menu;
using recomp::MenuConfig;
using recomp::MenuItem;
using Row = Menu::Row;

MenuItem It(int kind, std::string text = {}) { return MenuItem{kind, 0, std::move(text), {}}; }
Row R(uint32_t kind, size_t index = 0, std::string text = {}) { return Row{kind, index, std::move(text), false, {}}; }

// A small port: features on pages "Display" (with a sub-page "Shader"), "Sound" and "Cheats", two
// actions, and the values in a map.
struct FakePort {
  std::map<size_t, int> values;
  std::map<size_t, int> defaults;
  bool muted = false;

  MenuConfig Config() {
    MenuConfig c;
    c.features = {
        {"Display", "Widescreen", "Wider.", {}, false},                        // 0
        {"Display", "Scaling", "How.", {"Sharp", "Whole pixels", "Smooth"}, false},  // 1
        {"Shader", "Preset", "Which.", {"Off", "CRT", "Scanlines"}, false},    // 2
        {"Sound", "Soundtrack", "Yours.", {}, false},                          // 3
        {"Cheats", "Unlock", "All.", {}, false},                               // 4
    };
    c.actions = {{"", "Export pictures", "Writes them."}, {"Display", "CRT picture", "Set up."}};
    c.pages = {{"Shader", "Display", "", false, {}}, {"Sound", "", "Music and sound.", true, {9}}};
    c.value = [this](size_t f) { return values.count(f) ? values[f] : 0; };
    c.setValue = [this](size_t f, int v) { values[f] = v; };
    c.defaultValue = [this](size_t f) { return defaults.count(f) ? defaults[f] : 0; };
    c.muted = [this] { return muted; };
    c.setMuted = [this](bool m) { muted = m; };
    c.speeds = {"1/2", "Full", "2x"};
    c.defaultSpeed = 1;
    c.speedNote = "How fast.";
    return c;
  }
  MenuConfig Plain() {
    MenuConfig c = Config();
    c.groups = {{It(MenuItem::Resume), It(MenuItem::SaveState), It(MenuItem::LoadState), It(MenuItem::Slot)},
                {It(MenuItem::Speed), It(MenuItem::Actions)},
                {It(MenuItem::Page, "Nowhere"), It(MenuItem::ResetAll), It(MenuItem::Quit)}};
    return c;
  }
  MenuConfig Tabbed() {
    MenuConfig c = Config();
    c.tabs = {{"Game", {}, {It(MenuItem::Actions), It(MenuItem::Resume)}},
              {"Picture", {"Display", "Shader"}, {}},
              {"Sound", {"Sound"}, {}},
              {"Empty", {"Nowhere"}, {It(MenuItem::Page, "Nowhere")}},
              {"More", {"Cheats"}, {It(MenuItem::ResetAll)}}};
    c.bar = {It(MenuItem::SaveState), It(MenuItem::LoadState), It(MenuItem::Slot), It(MenuItem::Speed), It(MenuItem::Quit),
             It(MenuItem::Resume)};
    return c;
  }
};

std::vector<uint32_t> Kinds(const Menu& m) {
  std::vector<uint32_t> k;
  for (const Row& r : m.rows) k.push_back(r.kind);
  return k;
}

TEST(MenuModel, EmptyConfigurationOpensWithNoRows) {
  Menu m;
  m.Configure({});
  m.Open();
  EXPECT_TRUE(m.open);
  EXPECT_TRUE(m.rows.empty());
  EXPECT_EQ(m.cursor, 0);
  EXPECT_EQ(m.speed, 0);
}

TEST(MenuModel, PlainFirstPageAndPages) {
  FakePort port;
  Menu m;
  m.Configure(port.Plain());
  m.Open();
  // Resume, Save, Load, Slot | Speed, the first page's action, links to Display and Sound (Shader has
  // a parent; Cheats is linked too) | Reset all, Quit ("Nowhere" shows nothing).
  EXPECT_EQ(Kinds(m), (std::vector<uint32_t>{6, 0, 1, 2, 3, 7, 8, 8, 8, 14, 5}));
  EXPECT_EQ(m.rows[6].text, "Display");
  EXPECT_EQ(m.rows[7].text, "Sound");
  EXPECT_EQ(m.rows[8].text, "Cheats");
  EXPECT_TRUE(m.rows[4].gap && m.rows[9].gap && !m.rows[5].gap && !m.rows[0].gap);

  m.Enter("Display");
  // Action first, then the sub-page link, then the features, then Back.
  EXPECT_EQ(Kinds(m), (std::vector<uint32_t>{7, 8, 9, 9, 10}));
  EXPECT_EQ(m.rows[1].text, "Shader");
  m.Enter("Shader");
  EXPECT_EQ(Kinds(m), (std::vector<uint32_t>{9, 10}));
  m.Leave();
  EXPECT_EQ(m.page, "Display");
  m.Enter("Sound");
  EXPECT_EQ(Kinds(m), (std::vector<uint32_t>{11, 9, 10}));  // the mute top, then the feature
}

TEST(MenuModel, TabbedRowsBarAndTabFiltering) {
  FakePort port;
  Menu m;
  m.Configure(port.Tabbed());
  m.Open();
  // Back, Save, Load, Slot, Speed, Quit, Resume; the Resume item gives no button of its own.
  std::vector<uint32_t> bar;
  for (const auto& b : m.bar) bar.push_back(b.kind);
  EXPECT_EQ(bar, (std::vector<uint32_t>{10, 0, 1, 2, 3, 5, 6}));
  // "Empty" shows nothing and is left out of the strip.
  EXPECT_EQ(m.shownTabs, (std::vector<int>{0, 1, 2, 4}));
  // Game: the first page's action alone (Resume is the bar's).
  EXPECT_EQ(Kinds(m), (std::vector<uint32_t>{7}));

  m.ShowTab(1);
  // Picture: Display (its action, then its features; Shader is a tab page, so no link), then Shader,
  // each under its heading.
  EXPECT_EQ(Kinds(m), (std::vector<uint32_t>{7, 9, 9, 9}));
  EXPECT_EQ(m.rows[0].heading, "Display");
  EXPECT_EQ(m.rows[3].heading, "Shader");

  m.ShowTab(-1);
  EXPECT_EQ(m.tab, 3);
  EXPECT_EQ(Kinds(m), (std::vector<uint32_t>{9, 14}));
  EXPECT_TRUE(m.rows[1].gap);
  EXPECT_TRUE(m.rows[0].heading.empty());  // one page: no heading
}

TEST(MenuModel, TabPageShownAndTabCursors) {
  FakePort port;
  Menu m;
  MenuConfig c = port.Tabbed();
  c.speeds.clear();
  c.pages.push_back({"Speed page", "", "", false, {3}});
  c.pages.push_back({"Holder", "", "", false, {}});
  c.pages.push_back({"Cheats", "Holder", "", false, {}});
  m.Configure(c);
  EXPECT_FALSE(m.TabPageShown("Speed page"));  // its only top is the speed, and there are no speeds
  EXPECT_TRUE(m.TabPageShown("Sound"));
  EXPECT_FALSE(m.TabPageShown("Holder"));  // its only content is a page another tab lists
  c.tabs[4].pages = {"Elsewhere"};
  m.Configure(c);
  EXPECT_TRUE(m.TabPageShown("Holder"));

  m.Configure(port.Tabbed());
  m.Open();
  m.ShowTab(1);
  m.cursor = 2;
  m.ShowTab(2);
  m.ShowTab(1);
  EXPECT_EQ(m.cursor, 2);
  // Away from a tab while a page is open: its remembered row is left as it was.
  m.page = "Shader";
  m.Fill();
  m.cursor = 0;
  m.ShowTab(2);
  m.ShowTab(1);
  EXPECT_EQ(m.cursor, 2);
  EXPECT_TRUE(m.page.empty());
  // Positions wrap both ways.
  for (auto [to, tab] : std::vector<std::pair<int, int>>{{-1, 3}, {4, 0}, {6, 2}, {-5, 3}}) {
    m.ShowTab(to);
    EXPECT_EQ(m.tab, tab) << to;
  }
}

TEST(MenuModel, ExistsAndFeatureUnderPageDepth) {
  FakePort port;
  MenuConfig c = port.Config();
  // A chain of pages P0 <- P1 <- ... <- P9, a feature on P9.
  for (int i = 1; i <= 9; ++i) c.pages.push_back({"P" + std::to_string(i), "P" + std::to_string(i - 1), "", false, {}});
  c.features.push_back({"P9", "Deep", "", {}, false});
  Menu m;
  m.Configure(c);
  const size_t deep = c.features.size() - 1;
  EXPECT_TRUE(m.FeatureUnderPage(deep, "P9"));
  EXPECT_TRUE(m.FeatureUnderPage(deep, "P2"));   // seven levels up
  EXPECT_FALSE(m.FeatureUnderPage(deep, "P1"));  // eight
  EXPECT_FALSE(m.FeatureUnderPage(99, "P9"));
  EXPECT_TRUE(m.Exists(""));
  EXPECT_TRUE(m.Exists("P8"));  // a child with a feature
  EXPECT_FALSE(m.Exists("P7"));  // one level down only
  EXPECT_FALSE(m.Exists("Nowhere"));
  EXPECT_TRUE(m.Exists("Sound"));
}

TEST(MenuModel, ConfigureClampsAndSwapsLegends) {
  FakePort port;
  Menu m;
  MenuConfig c = port.Config();
  c.slots = 0;
  c.confirmLegend = "A";
  ::setenv("RECOMP_MENU_CONFIRM", "east", 1);
  m.slot = 12;
  m.Configure(c);
  EXPECT_EQ(m.config.confirmLegend, "B");
  EXPECT_EQ(m.config.backLegend, "A");
  EXPECT_EQ(m.slot, 9);  // no slots count as 9
  EXPECT_EQ(m.speed, 1);  // the default speed
  m.Configure(port.Config());  // default legends: nothing to swap
  EXPECT_EQ(m.config.confirmLegend, "a button");
  ::setenv("RECOMP_MENU_CONFIRM", "west", 1);
  m.Configure(c);
  EXPECT_EQ(m.config.confirmLegend, "A");
  ::unsetenv("RECOMP_MENU_CONFIRM");
  c.speeds.clear();
  m.speed = -1;
  m.Configure(c);
  EXPECT_EQ(m.speed, 0);
}

struct Described {
  std::string label, value, note;
  int state = 0;
};
Described Describe(const Menu& m, const Row& row) {
  Described d;
  m.Describe(row, d.label, d.value, d.state, d.note);
  return d;
}

TEST(MenuModel, DescribeTexts) {
  FakePort port;
  port.values[1] = 2;
  port.values[0] = 1;
  port.values[3] = 1;
  Menu m;
  MenuConfig c = port.Plain();
  m.Configure(c);
  m.slot = 4;
  m.Open();
  struct Case {
    Row row;
    const char* label;
    const char* value;
    int state;
    const char* note;
  };
  const Case cases[] = {
      {R(0), "Save state", "", 0, "Keeps the game as it is now in the slot."},
      {R(2), "Slot", "4", 0, "Left/Right: the slot (1-9) that Save state and Load state use."},
      {R(3), "Speed", "Full", 1, "How fast."},
      {R(5), "Quit game", "", 0, "Closes the game."},
      {R(6), "Resume", "", 0, "Back to the game."},
      {R(7, 0), "Export pictures", "", 0, "Writes them."},
      // Display has no record: its features on are counted; Sound counts by its record's flag.
      {R(8, 0, "Display"), "Display", "2 on  >", 2, "The page of Display choices."},
      {R(8, 0, "Sound"), "Sound", "1 on  >", 2, "Music and sound."},
      {R(8, 0, "Cheats"), "Cheats", ">", 1, "The page of Cheats choices."},
      {R(9, 0), "Widescreen", "On", 2, "Wider."},
      {R(9, 1), "Scaling", "Smooth", 2, "How."},
      {R(9, 2), "Preset", "Off", 1, "Which."},
      {R(10), "Back", "", 0, "To the first page (Left does the same)."},
      {R(11), "Mute", "Off", 1, "Switches the game's sound off, and on again."},
      {R(13, 0), "Reset game", "", 0, "Starts the game again, as if switched off and on."},
      {R(14, 0), "Reset all options", "", 0, "Puts every option back as it first was, and the speed to full."},
      {R(15, 0, "Display"), "Reset all", "2 changed", 2, "Puts every option on this page back to its default."},
      {R(16), "No", "", 0, "Keeps every option as it is."},
      {R(99), "Resume", "", 0, "Back to the game."},
  };
  for (const Case& c : cases) {
    const Described d = Describe(m, c.row);
    EXPECT_EQ(d.label, c.label) << c.row.kind;
    EXPECT_EQ(d.value, c.value) << c.row.kind;
    EXPECT_EQ(d.state, c.state) << c.row.kind;
    EXPECT_EQ(d.note, c.note) << c.row.kind;
  }
  m.Enter("Shader");
  EXPECT_EQ(Describe(m, R(10)).note, "To the Display page (Left does the same).");
}

TEST(MenuModel, FavouritesRowsAndTexts) {
  FakePort port;
  std::map<int, bool> favourite;
  MenuConfig c = port.Plain();
  c.features[1].favourites = true;
  c.isFavourite = [&](size_t, int j) { return favourite[j]; };
  c.setFavourite = [&](size_t, int j, bool on) { favourite[j] = on; };
  Menu m;
  m.Configure(c);
  m.Open();
  m.Enter("Display");
  EXPECT_EQ(Kinds(m), (std::vector<uint32_t>{7, 8, 9, 9, 12, 10}));
  EXPECT_EQ(Describe(m, m.rows[4]).value, "none yet");
  EXPECT_EQ(Describe(m, m.rows[3]).note, "How. (a button: the one shown a favourite, or not.)");
  favourite[2] = true;
  EXPECT_EQ(Describe(m, m.rows[4]).value, "1 >");
  port.values[1] = 2;
  EXPECT_EQ(Describe(m, m.rows[3]).value, "Smooth  *");
  EXPECT_EQ(Describe(m, m.rows[4]).value, "Smooth");
  EXPECT_EQ(Describe(m, m.rows[4]).note,
            "Left/Right: through your favourites of Scaling alone. a button on the row above marks the one shown a "
            "favourite, or not.");
}

TEST(MenuModel, SlotInformationIsReadOncePerOpening) {
  FakePort port;
  int reads = 0;
  MenuConfig c = port.Plain();
  c.slotInfo = [&](int s) {
    ++reads;
    recomp::MenuSlotInfo r;
    r.used = s == 2;
    r.where = s == 2 ? "Stage 3" : "";
    r.when = s == 2 ? "2026-01-01 10:00" : "";
    return r;
  };
  Menu m;
  m.Configure(c);
  m.slot = 2;
  m.Open();
  EXPECT_EQ(m.SlotLine(2), "Slot 2: Stage 3, 2026-01-01 10:00");
  EXPECT_EQ(Describe(m, R(0)).note, "Slot 2: Stage 3, 2026-01-01 10:00. Keeps the game as it is now in the slot.");
  EXPECT_EQ(m.SlotLine(1), "Slot 1: empty");
  EXPECT_EQ(reads, 2);
  m.Open();
  m.SlotLine(2);
  EXPECT_EQ(reads, 3);
  c.slotInfo = nullptr;
  m.Configure(c);
  EXPECT_EQ(m.SlotLine(2), "Slot 2");
}

}  // namespace
