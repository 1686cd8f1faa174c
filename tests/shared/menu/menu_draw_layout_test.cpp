// Where the plain and the tabbed menu put things: scales and panels for a window and a CRT
// screen, the rows' window and scroll, the bar's crowding, the tab arrows and the clock that
// restarts scrolling texts.
#include <gtest/gtest.h>

#include <algorithm>
#include <chrono>
#include <string>
#include <vector>

#include "shared/menu/menu_draw_tabbed.h"
#include "tests/support/menu_scenes.h"

namespace {

using recomp::Menu;
using recomp::MenuItem;
using testsupport::MakeMenuScene;
using testsupport::SceneItem;

// Returns the boxes of one kind in the order they were drawn; a draw must come first, since
// drawing fills the list. The tests below use kind 0 for bar items, 1 for tabs, 2 and 3 for the
// left and right tab arrows, 4 for rows, 5 and 6 for a row's left and right controls, and 8 for
// the rows' area. For tabs and rows, value holds the index.
std::vector<Menu::TabbedBox> BoxesOf(const Menu& m, int kind) {
  std::vector<Menu::TabbedBox> out;
  for (const Menu::TabbedBox& b : m.tabbedBoxes)
    if (b.kind == kind) out.push_back(b);
  return out;
}

TEST(MenuDrawPlain, TabsHandOverAndNoRowsLeavesThePicture) {
  auto tabbed = MakeMenuScene(true);
  tabbed->Background(320, 240);
  // Copied before anything is drawn, so DrawTabbed starts from the same background as the scene's
  // own drawing.
  std::vector<uint32_t> direct = tabbed->picture;
  tabbed->menu.DrawTabbed(direct.data(), 320, 240);
  EXPECT_EQ(tabbed->Drawn(), direct);
  EXPECT_TRUE(tabbed->menu.plainBoxes.empty());

  Menu empty;
  empty.Open();
  // A leftover box must go even when there are no rows to draw, or the pointer could still hit a
  // row that is gone.
  empty.plainBoxes.push_back({1, 2, 0});
  std::vector<uint32_t> picture(64 * 64, 0xFF123456);
  empty.Draw(picture.data(), 64, 64);
  EXPECT_TRUE(empty.plainBoxes.empty());
  for (uint32_t p : picture) ASSERT_EQ(p, 0xFF123456u);
}

// The panel is centred: at 1280 wide and scale 2 it leaves (1280 - 900) / 2 = 190 on each side,
// and at scale 1 it is 450 wide and leaves 415. On the CRT, 0.9 of 320 is 288, which leaves 16.
TEST(MenuDrawPlain, ScaleAndPanelFollowTheBufferAndTheCrtFlag) {
  struct Case {
    int w, h;
    bool crt;
    float left, right;  // the panel's edges
    float rowHeight;
  };
  const Case cases[] = {
      {1280, 720, false, 190, 1090, 30},  // S = 2: 900 wide, rows of 15 at scale 2
      {1280, 500, false, 415, 865, 15},   // under 600 lines S = 1 whatever the width
      {320, 240, true, 16, 304, 10},      // CRT: 0.9 of the width, rows of 10
  };
  for (const Case& c : cases) {
    auto scene = MakeMenuScene(false);
    scene->menu.crt = c.crt;
    scene->Background(c.w, c.h);
    scene->Drawn();
    const Menu& m = scene->menu;
    EXPECT_FLOAT_EQ(m.rowsLeft, c.left) << c.w << "x" << c.h;
    EXPECT_FLOAT_EQ(m.rowsRight, c.right) << c.w << "x" << c.h;
    ASSERT_FALSE(m.plainBoxes.empty());
    EXPECT_GE(m.plainBoxes[0].bottom - m.plainBoxes[0].top, c.rowHeight) << c.w << "x" << c.h;
  }
  // A buffer of no size gets nothing but still leaves the rows for the pointer.
  auto scene = MakeMenuScene(false);
  scene->menu.Draw(nullptr, 0, 0);
  EXPECT_FALSE(scene->menu.plainBoxes.empty());
}

// With v rows visible, the window starts at cursor - v / 2 and is held between 0 and n - v. For
// example, 7 visible rows and the cursor on row 10 start at row 7. At the end the window stays
// full instead of running past the last row.
TEST(MenuDrawPlain, ARowWindowKeepsTheCursorInTheMiddleAndStopsAtTheEnds) {
  auto scene = MakeMenuScene(false);
  scene->menu.crt = true;
  scene->Background(288, 200);
  Menu& m = scene->menu;
  const int n = int(m.rows.size());
  auto window = [&](int cursor) {
    m.cursor = cursor;
    scene->Drawn();
    std::vector<int> rows;
    for (const Menu::PlainBox& b : m.plainBoxes) rows.push_back(b.row);
    return rows;
  };
  const std::vector<int> first = window(0);
  const int v = int(first.size());
  // If all rows fitted, nothing would scroll and the checks below would mean nothing.
  ASSERT_LT(v, n);
  EXPECT_EQ(first.front(), 0);
  const std::vector<int> middle = window(n / 2);
  EXPECT_EQ(middle.front(), n / 2 - v / 2);
  EXPECT_EQ(window(n - 1).back(), n - 1);
  EXPECT_EQ(int(window(n - 1).size()), v);
}

// The margins are equal on opposite sides, so 2 * x + pw gives the width: 2 * 40 + 1200 = 1280.
// The window look grows in proportion, from 40 to 60 at 1920. The CRT look does not simply double:
// 640x480 has margins of 19 and 17, where 320x240 has 10 and 8.
TEST(MenuDrawTabbed, PanelsOfTheTwoLooks) {
  struct Case {
    int w, h;
    bool crt;
    float u, t, x, y, pw, ph;
  };
  const Case cases[] = {
      {1280, 720, false, 1, 2, 40, 24, 1200, 672},
      {1920, 1080, false, 1.5f, 3, 60, 36, 1800, 1008},
      {320, 240, true, 1, 1, 10, 8, 300, 224},
      {640, 480, true, 2, 2, 19, 17, 602, 446},
  };
  for (const Case& c : cases) {
    Menu m;
    m.crt = c.crt;
    // The constructor already works out the whole layout, so no pixels are needed to read it.
    recomp::TabbedPainter painter(m, nullptr, c.w, c.h);
    EXPECT_FLOAT_EQ(painter.theme.u, c.u) << c.w;
    EXPECT_FLOAT_EQ(painter.theme.t, c.t) << c.w;
    EXPECT_FLOAT_EQ(painter.X0, c.x) << c.w;
    EXPECT_FLOAT_EQ(painter.Y0, c.y) << c.w;
    EXPECT_FLOAT_EQ(painter.PW, c.pw) << c.w;
    EXPECT_FLOAT_EQ(painter.PH, c.ph) << c.w;
  }
}

// The widths run from wide to narrow, and the order matters because Back's width is compared with
// that of the step before. The 0.01 allows for float rounding where boxes touch each other or the
// panel's edge.
TEST(MenuDrawTabbed, CrowdedBarsShortenThenShrinkButNeverLeaveThePanel) {
  float lastBack = 1e9f;
  bool backArrow = false;
  for (int w : {1280, 900, 700, 560, 420, 300}) {
    auto scene = MakeMenuScene(true);
    scene->Background(w, 720);
    scene->Drawn();
    const Menu& m = scene->menu;
    recomp::TabbedPainter painter(m, nullptr, w, 720);
    const std::vector<Menu::TabbedBox> items = BoxesOf(m, 0);
    ASSERT_EQ(items.size(), m.bar.size());
    for (const Menu::TabbedBox& b : items) {
      EXPECT_GE(b.x, painter.X0) << w;
      EXPECT_LE(b.x + b.width, painter.X0 + painter.PW + 0.01f) << w;
    }
    for (size_t i = 1; i < items.size(); ++i) EXPECT_LE(items[i - 1].x + items[i - 1].width, items[i].x + 0.01f) << w;
    // Back is the first item; its box only ever narrows as the panel does.
    EXPECT_LE(items[0].width, lastBack + 0.01f) << w;
    lastBack = items[0].width;
    // The label alone says nothing about what was drawn; a box under 30 pixels is taken as the
    // sign that the bar really shrank Back to its arrow.
    if (m.BarItemLabel(m.bar[0], true, 3) == "<" && items[0].width < 30) backArrow = true;
  }
  EXPECT_TRUE(backArrow);
  Menu m;
  m.slot = 4;
  // A higher last argument asks for a shorter label: Back still has its word at 2 and is only "<"
  // at 3.
  EXPECT_EQ(m.BarItemLabel({Menu::kRowSlot, 0}, false, 0), "Slot  < 4 >");
  EXPECT_EQ(m.BarItemLabel({Menu::kRowSlot, 0}, true, 1), "< 4 >");
  EXPECT_EQ(m.BarItemLabel({Menu::kRowSaveState, 0}, true, 1), "Save");
  EXPECT_EQ(m.BarItemLabel({Menu::kRowBack, 0}, true, 2), "Back");
  EXPECT_EQ(m.BarItemLabel({Menu::kRowBack, 0}, true, 3), "<");
}

// An arrow appears only on the side where tabs are hidden, and the current tab must stay among the
// visible cells. Twelve more tabs in 800 pixels force the cut; on tab 7 the left arrow has to show
// up.
TEST(MenuDrawTabbed, TabArrowsOnlyWhenTabsAreCutOff) {
  auto few = MakeMenuScene(true);
  few->Background(1280, 720);
  few->Drawn();
  EXPECT_TRUE(BoxesOf(few->menu, 2).empty());
  EXPECT_TRUE(BoxesOf(few->menu, 3).empty());
  EXPECT_EQ(BoxesOf(few->menu, 1).size(), few->menu.shownTabs.size());

  auto many = MakeMenuScene(true);
  recomp::MenuConfig c = many->menu.config;
  for (int k = 0; k < 12; ++k) c.tabs.push_back({"Another tab " + std::to_string(k), {"Sound"}, {}});
  // The changed copy has no effect on the menu until it is handed back through Configure.
  many->menu.Configure(c);
  many->menu.ShowTab(0);
  many->Background(800, 720);
  many->Drawn();
  EXPECT_TRUE(BoxesOf(many->menu, 2).empty());  // the first tab is current: nothing cut at the left
  EXPECT_EQ(BoxesOf(many->menu, 3).size(), 1u);
  many->menu.ShowTab(7);
  many->Drawn();
  EXPECT_EQ(BoxesOf(many->menu, 2).size(), 1u);
  const std::vector<Menu::TabbedBox> cells = BoxesOf(many->menu, 1);
  EXPECT_LT(cells.size(), many->menu.shownTabs.size());
  EXPECT_TRUE(std::any_of(cells.begin(), cells.end(), [](const Menu::TabbedBox& b) { return b.value == 7; }));
}

// rowScroll lasts from one draw to the next and changes only as far as the cursor requires. If
// rows 0 to 9 are visible, the cursor on 11 scrolls to 2 and shows 2 to 11; moving it back to 1
// scrolls to 1, not to 0.
TEST(MenuDrawTabbed, TheRowsScrollJustEnoughToShowTheCursor) {
  auto scene = MakeMenuScene(true);
  recomp::MenuConfig c = scene->menu.config;
  for (int k = 0; k < 30; ++k) c.features.push_back({"Sound", "Extra " + std::to_string(k), "More.", {}, false});
  scene->menu.Configure(c);
  scene->menu.ShowTab(2);
  scene->Background(1280, 720);
  Menu& m = scene->menu;
  // Draws before reading, because both the boxes and rowScroll are brought up to date by the draw.
  auto drawnRows = [&] {
    scene->Drawn();
    std::vector<int> rows;
    for (const Menu::TabbedBox& b : BoxesOf(m, 4)) rows.push_back(b.value);
    return rows;
  };
  const std::vector<int> start = drawnRows();
  ASSERT_LT(start.size(), m.rows.size());
  EXPECT_EQ(start.front(), 0);
  EXPECT_EQ(BoxesOf(m, 8).size(), 1u);
  m.cursor = start.back() + 2;
  const std::vector<int> down = drawnRows();
  EXPECT_EQ(m.rowScroll, 2);
  EXPECT_EQ(down.front(), 2);
  EXPECT_EQ(down.back(), m.cursor);
  m.cursor = 1;
  EXPECT_EQ(drawnRows().front(), 1);
  EXPECT_EQ(m.rowScroll, 1);
}

// A left or right control is expected only where a press could change the value: both for a list
// with several offered choices, one for a switch, none where offered leaves nothing else to pick.
TEST(MenuDrawTabbed, ChoiceControlsOnlyWhereTheValueCanChange) {
  auto scene = MakeMenuScene(true);
  recomp::MenuConfig c = scene->menu.config;
  // Preset (feature 2) offers only its current choice.
  c.offered = [](size_t f, int v) { return f != 2 || v == 0; };
  scene->menu.Configure(c);
  scene->menu.ShowTab(1);
  scene->Background(1280, 720);
  scene->Drawn();
  std::vector<int> left, right;
  for (const Menu::TabbedBox& b : BoxesOf(scene->menu, 5)) left.push_back(b.value);
  for (const Menu::TabbedBox& b : BoxesOf(scene->menu, 6)) right.push_back(b.value);
  int preset = -1, scaling = -1, widescreen = -1;
  // The boxes name a row by its position on the page, while offered works with feature numbers, so
  // the position of each feature has to be looked up first.
  for (size_t i = 0; i < scene->menu.rows.size(); ++i) {
    const Menu::Row& r = scene->menu.rows[i];
    if (r.kind != Menu::kRowFeature) continue;
    if (r.index == 2) preset = int(i);
    if (r.index == 1) scaling = int(i);
    if (r.index == 0) widescreen = int(i);
  }
  ASSERT_GE(preset, 0);
  EXPECT_EQ(std::count(left.begin(), left.end(), preset), 0);
  EXPECT_EQ(std::count(right.begin(), right.end(), preset), 0);
  EXPECT_EQ(std::count(left.begin(), left.end(), scaling), 1);
  EXPECT_EQ(std::count(right.begin(), right.end(), scaling), 1);
  // A switch has one control and no "<".
  EXPECT_EQ(std::count(left.begin(), left.end(), widescreen), 0);
  EXPECT_EQ(std::count(right.begin(), right.end(), widescreen), 1);

  // A switch the port will not turn (its feature cannot be had) is shown without its control.
  c.offered = [](size_t f, int) { return f != 0; };
  scene->menu.Configure(c);
  scene->menu.ShowTab(1);
  scene->Drawn();
  int switches = 0;
  for (const Menu::TabbedBox& b : BoxesOf(scene->menu, 6)) switches += b.value == widescreen;
  EXPECT_EQ(switches, 0);
}

// Texts scroll by the time since animationStart, which a draw resets only when the described item
// changes. Resetting it on every draw would keep a text at its start for ever.
TEST(MenuDrawTabbed, ANewDescriptionRestartsTheScrollingClock) {
  auto scene = MakeMenuScene(true);
  using Clock = std::chrono::steady_clock;
  Clock::time_point now{};
  // The lambda holds now by reference, so adding to the local variable moves the menu's time
  // without any waiting.
  scene->menu.clock = [&now] { return now; };
  scene->menu.ShowTab(1);
  scene->Background(800, 720);
  Menu& m = scene->menu;
  scene->Drawn();
  const Clock::time_point first = m.animationStart;
  now += std::chrono::seconds(5);
  scene->Drawn();
  EXPECT_EQ(m.animationStart, first);  // the same row keeps cycling
  m.cursor = 2;
  scene->Drawn();
  EXPECT_EQ(m.animationStart, now);
  const std::vector<uint32_t> fresh = scene->Drawn();
  now += std::chrono::milliseconds(500);
  // Within its first second a text rests at its start, so the picture stays the same.
  EXPECT_EQ(scene->Drawn(), fresh);
}

// A thumbnail is drawn only if both sides are above 0 and there are enough pixels for them: 32 x
// 24 needs 768, and 767 draw nothing. The check guards against reading past the end of the pixel
// data.
TEST(MenuDrawTabbed, SlotsWithoutAWholeThumbnailDrawNoPicture) {
  auto picture = [](std::function<recomp::MenuSlotInfo(int)> info) {
    auto scene = MakeMenuScene(true);
    recomp::MenuConfig c = scene->menu.config;
    c.slotInfo = std::move(info);
    scene->menu.Configure(c);
    scene->menu.focus = 0;
    scene->menu.barCursor = 1;  // Save state
    scene->menu.crt = true;
    scene->Background(320, 240);
    return scene->Drawn();
  };
  auto with = [](int w, int h, size_t pixels) {
    // Captured by value, because the menu calls this function after with() has returned.
    return [=](int) {
      recomp::MenuSlotInfo info = testsupport::SceneSlot();
      info.width = w;
      info.height = h;
      info.thumbnail.resize(pixels, 0xFF00FF00);
      return info;
    };
  };
  const std::vector<uint32_t> none = picture(with(0, 0, 0));
  // Shows first that a whole thumbnail does change the picture; without that, the equalities below
  // would hold even if thumbnails were never drawn.
  EXPECT_NE(picture(with(32, 24, 32 * 24)), none);
  EXPECT_EQ(picture(with(0, 24, 32 * 24)), none);
  EXPECT_EQ(picture(with(32, 0, 32 * 24)), none);
  EXPECT_EQ(picture(with(32, 24, 32 * 24 - 1)), none);
}

// In UTF-8 these small letters become capitals by taking 0x20 off the second byte: C3 B1 becomes
// C3 91.
TEST(MenuDrawTabbed, CrtTextsAreCapitalsIncludingLatinLetters) {
  EXPECT_EQ(recomp::UpperText("Ação rápida: ok"), "AÇÃO RÁPIDA: OK");
  // The division sign and y with diaeresis fall in the same byte range but have no capital 0x20
  // below, so they stay. So does a lead byte at the very end, which has no second byte to look at.
  EXPECT_EQ(recomp::UpperText("\xC3\xB7 \xC3\xBF \xC3"), "\xC3\xB7 \xC3\xBF \xC3");
  // The literals are split because a hex escape would otherwise take the following a or A as
  // another digit.
  EXPECT_EQ(recomp::UpperText("Pe\xC3\xB1""a"), "PE\xC3\x91""A");
}

}  // namespace

namespace {

// The description shown for the focused item is the end of animationKey, after a "|", which lets
// the test read the text without looking at pixels.
TEST(MenuDrawTabbed, TheBackButtonTellsWhereItLeadsTo) {
  auto scene = MakeMenuScene(true);
  scene->Background(640, 480);
  Menu& m = scene->menu;
  m.focus = 0;
  m.barCursor = 0;
  scene->Drawn();
  const std::string root = m.animationKey;
  EXPECT_EQ(root.substr(root.size() - std::string("|Back to the game.").size()), "|Back to the game.");
  m.ShowTab(1);
  m.Enter("Shader");
  m.focus = 0;
  m.barCursor = 0;
  scene->Drawn();
  // Display is one of the tab's own pages, so the way back names the tab.
  const std::string sub = m.animationKey;
  const std::string want = "|To the Picture page (Left does the same).";
  EXPECT_EQ(sub.substr(sub.size() - want.size()), want);
}

// With the panel centred, its lower edge is at 193 on the short screen and 232 on the other. Below
// the rows that leaves 193 - 152 = 41 and 232 - 181 = 51, so the difference is exactly one line of
// 10.
TEST(MenuDrawTabbed, ShortCrtScreensGiveTheDescriptionTwoLines) {
  struct Case {
    int w, h;
    float rowsTop, rowsHeight;  // the rows' area, between the strip and the description box
  };
  const Case cases[] = {
      {288, 200, 40, 112},  // the panel is 186 units high: two lines of 10
      {320, 240, 41, 140},  // 224 units: three
  };
  for (const Case& c : cases) {
    auto scene = MakeMenuScene(true);
    scene->menu.crt = true;
    scene->Background(c.w, c.h);
    scene->Drawn();
    const std::vector<Menu::TabbedBox> area = BoxesOf(scene->menu, 8);
    ASSERT_EQ(area.size(), 1u);
    EXPECT_FLOAT_EQ(area[0].y, c.rowsTop) << c.h;
    EXPECT_FLOAT_EQ(area[0].height, c.rowsHeight) << c.h;
  }
}

}  // namespace
