// Every page of the game program's menu, at the sizes a window gives it and in both looks: each
// text stays inside the button, tab, row or choice it stands in, inside the panel, and clear of
// every other text. A kept picture cannot tell an overlap; these checks can.
#include <gtest/gtest.h>

#include <chrono>
#include <functional>
#include <set>
#include <string>
#include <vector>

#include "console/game_side/features.h"
#include "console/game_side/game_definition.h"
#include "console/runtime/runtime.h"
#include "port/menu/port_menu.h"
#include "port/port.h"
#include "shared/i18n/i18n.h"
#include "shared/menu/menu_draw_tabbed.h"
#include "tests/support/golden_image.h"
#include "tests/support/menu_layout_check.h"

namespace {

using testsupport::LayoutFaults;
using testsupport::LayoutRect;

struct Canvas {
  int width, height;
  bool crt;
  const char* what;
};

// The menu is drawn at the size of the picture's place in the window (both presenters), or at the
// CRT screen's mode in the CRT look.
const Canvas kCanvases[] = {
    {640, 480, false, "the smallest window"},
    {853, 480, false, "the smallest widescreen window"},
    {960, 720, false, "960x720"},
    {1280, 720, false, "widescreen"},
    {1920, 1080, false, "full HD"},
    {320, 224, true, "CRT look"},
    {352, 240, true, "CRT look, wide mode"},
};

class MenuLayout : public testing::Test {
 protected:
  static void SetUpTestSuite() {
    nemrecomp::RegisterGame();
    nemrecomp::Game& g = *nemrecomp::TheGame();
    if (!g.matchResult) g.matchResult = [] { return -1; };
    if (!g.versus) g.versus = [] { return 1; };
    port::RegisterPortFeatures();
    // Every page there is: the pictures' page names a folder a long way down, as a player's is.
    keptExport = g.exportPictures;
    if (!g.exportPictures) g.exportPictures = [](nemrecomp::PictureExport&) {};
    nemrecomp::LoadFeatures("/home/a-player-with-a-long-name/.local/share/the-game-program-folder/settings.ini", "");
  }
  static void TearDownTestSuite() {
    nemrecomp::TheGame()->exportPictures = keptExport;
    nemrecomp::LoadFeatures("", "");
  }
  // Every feature at its value from a fresh start and available, whatever ran before.
  void SetUp() override {
    menu.touchEditing = true;
    nemrecomp::LoadFeatures("/home/a-player-with-a-long-name/.local/share/the-game-program-folder/settings.ini", "");
    for (const nemrecomp::Feature& f : nemrecomp::TheGame()->features) nemrecomp::SetFeatureUnavailable(f.key, "");
  }

  // Draws the menu as it stands and keeps what is wrong with it, named by where it was seen.
  void Check(const Canvas& c, const std::string& where) {
    recomp::Menu& m = menu.menu;
    m.crt = c.crt;
    pixels.assign(size_t(c.width) * size_t(c.height), 0xFF202020u);
    m.Draw(pixels.data(), c.width, c.height);
    const recomp::TabbedPainter painter(m, nullptr, c.width, c.height);
    ++drawings;
    for (const std::string& fault : LayoutFaults(m, {painter.X0, painter.Y0, painter.PW, painter.PH}))
      faults.insert(std::string(c.what) + ", " + where + ": " + fault);
  }

  // Each row under the cursor on this page, then every page its rows lead to.
  void Walk(const Canvas& c, const std::string& where, int depth) {
    recomp::Menu& m = menu.menu;
    m.focus = 2;
    for (int row = 0; row < int(m.rows.size()); ++row) {
      m.cursor = row;
      Check(c, where + " row " + std::to_string(row));
    }
    if (depth > 4) return;
    std::vector<std::string> links;
    for (const recomp::Menu::Row& r : m.rows)
      if (r.kind == recomp::Menu::kRowPage) links.push_back(r.text);
    for (const std::string& link : links) {
      m.Enter(link);
      Walk(c, where + " > " + link, depth + 1);
      m.Leave();
    }
  }

  void WalkAll(const Canvas& c) {
    menu.Open(true);
    recomp::Menu& m = menu.menu;
    ASSERT_FALSE(m.shownTabs.empty());
    m.focus = 0;
    for (int item = 0; item < int(m.bar.size()); ++item) {
      m.barCursor = item;
      Check(c, "bar item " + std::to_string(item));
    }
    for (int tab = 0; tab < int(m.shownTabs.size()); ++tab) {
      m.ShowTab(tab);
      m.focus = 1;
      Check(c, "tab " + std::to_string(tab));
      Walk(c, "tab " + std::to_string(tab), 0);
    }
  }

  static inline decltype(nemrecomp::Game::exportPictures) keptExport{};
  port::Menu menu;
  std::vector<uint32_t> pixels;
  std::set<std::string> faults;
  int drawings = 0;
};

TEST_F(MenuLayout, EveryTextStaysInItsBoxAndClearOfTheOthers) {
  for (const char* language : {"en", "pt-BR", "es"}) {
    recomp::i18n::SetLanguage(language);
    for (const Canvas& c : kCanvases) {
      faults.clear();
      drawings = 0;
      WalkAll(c);
      EXPECT_GT(drawings, 20) << c.what;
      int shown = 0;
      for (const std::string& f : faults)
        if (shown++ < 6) ADD_FAILURE() << language << ", " << f;
      EXPECT_TRUE(faults.empty()) << faults.size() << " faults at " << c.what << " in " << language;
    }
  }
  recomp::i18n::SetLanguage("en");
}

// Below the smallest window the menu no longer fits, and the same check says so.
TEST_F(MenuLayout, BelowTheSmallestWindowTheCheckFindsOverlaps) {
  WalkAll({160, 120, false, "a window of 160x120"});
  EXPECT_FALSE(faults.empty());
}

// The first page as the player first sees it, kept at the sizes that matter, so a later change shows.
TEST_F(MenuLayout, KeptPicturesOfTheFirstPage) {
  const struct {
    Canvas canvas;
    const char* name;
  } kept[] = {
      {{640, 480, false, "the smallest window"}, "game_menu_smallest"},
      {{960, 720, false, "960x720"}, "game_menu_960x720"},
      {{1280, 720, false, "widescreen"}, "game_menu_widescreen"},
      {{320, 224, true, "CRT look"}, "game_menu_crt"},
  };
  for (const auto& k : kept) {
    SCOPED_TRACE(k.name);
    menu.Open(true);
    recomp::Menu& m = menu.menu;
    m.clock = [] { return std::chrono::steady_clock::time_point{}; };
    m.crt = k.canvas.crt;
    const int w = k.canvas.width, h = k.canvas.height;
    std::vector<uint32_t> picture(size_t(w) * size_t(h));
    for (int y = 0; y < h; ++y)
      for (int x = 0; x < w; ++x)
        picture[size_t(y) * size_t(w) + size_t(x)] = (x / 40 + y / 40) % 2 ? 0xFF3070C0u : 0xFFC08030u;
    m.Draw(picture.data(), w, h);
    EXPECT_TRUE(testsupport::MatchesGolden(k.name, testsupport::RgbOf(picture.data(), w, h), w, h));
  }
}

// The Shader row's long note is drawn whole beside its long list of choices: it does not scroll
// (the column looks the same seconds later), and it stays in the panel clear of the list.
TEST_F(MenuLayout, TheShaderNoteIsDrawnWholeBesideItsChoices) {
  const Canvas sizes[] = {
      {960, 720, false, "960x720"},
      {1280, 720, false, "widescreen"},
      {1920, 1080, false, "full HD"},
  };
  std::chrono::seconds elapsed{0};
  for (const char* language : {"en", "pt-BR", "es"}) {
    recomp::i18n::SetLanguage(language);
    for (const Canvas& c : sizes) {
      SCOPED_TRACE(std::string(language) + ", " + c.what);
      menu.Open(true);
      recomp::Menu& m = menu.menu;
      m.clock = [&elapsed] { return std::chrono::steady_clock::time_point{} + elapsed; };
      int tab = -1;
      for (int j = 0; j < int(m.shownTabs.size()); ++j)
        if (m.config.tabs[size_t(m.shownTabs[size_t(j)])].name == "Display") tab = j;
      ASSERT_GE(tab, 0);
      m.ShowTab(tab);
      m.focus = 2;
      m.cursor = -1;
      for (int row = 0; row < int(m.rows.size()); ++row)
        if (m.rows[size_t(row)].kind == recomp::Menu::kRowFeature &&
            m.config.features[m.rows[size_t(row)].index].label == "Shader")
          m.cursor = row;
      ASSERT_GE(m.cursor, 0);
      const std::string note = recomp::i18n::tr_string(m.config.features[m.rows[size_t(m.cursor)].index].note);

      elapsed = std::chrono::seconds{0};
      faults.clear();
      Check(c, "the Shader row");
      for (const std::string& f : faults) ADD_FAILURE() << f;
      const recomp::Menu::TextBox* placed = nullptr;
      for (const recomp::Menu::TextBox& t : m.textBoxes)
        if (t.text == note) placed = &t;
      ASSERT_NE(placed, nullptr) << "the note is not in the side column";
      const recomp::Menu::TextBox box = *placed;
      // Only the note's own box: a current choice too long for its row scrolls there by design.
      auto noteArea = [&] {
        std::vector<uint32_t> area;
        for (int y = int(box.y); y < int(box.y + box.height); ++y)
          for (int x = int(box.x); x < int(box.x + box.width); ++x) area.push_back(pixels[size_t(y) * size_t(c.width) + size_t(x)]);
        return area;
      };
      const std::vector<uint32_t> atRest = noteArea();
      // Seconds that fall in every part of a scrolling cycle, whatever its length.
      for (int later : {3, 5, 8, 13, 21, 30}) {
        elapsed = std::chrono::seconds{later};
        Check(c, "the Shader row, " + std::to_string(later) + " s on");
        EXPECT_TRUE(noteArea() == atRest) << "the note scrolls at " << later << " s, so part of it is hidden";
      }
    }
  }
  recomp::i18n::SetLanguage("en");
}

// Without a side column a long note takes the room the page's rows leave free above the
// description box: the Speed note is drawn whole rather than cut with "..", and the Shader note,
// with only three rows above it, gets more than the box's own lines.
TEST_F(MenuLayout, WithoutASideColumnALongNoteTakesTheRoomTheRowsLeave) {
  const struct Case {
    Canvas canvas;
    const char* tab;
    const char* feature;  // the row described; none: the tab's first row
    bool whole;
  } cases[] = {
      {{320, 224, true, "CRT look"}, "Game", nullptr, true},
      {{352, 240, true, "CRT look, wide mode"}, "Game", nullptr, true},
      {{320, 224, true, "CRT look"}, "Display", "Shader", false},
      {{352, 240, true, "CRT look, wide mode"}, "Display", "Shader", false},
  };
  recomp::i18n::SetLanguage("en");
  for (const Case& c : cases) {
    SCOPED_TRACE(std::string(c.canvas.what) + ", " + c.tab + ", " + (c.feature ? c.feature : "first row"));
    menu.Open(true);
    recomp::Menu& m = menu.menu;
    int tab = -1;
    for (int j = 0; j < int(m.shownTabs.size()); ++j)
      if (m.config.tabs[size_t(m.shownTabs[size_t(j)])].name == c.tab) tab = j;
    ASSERT_GE(tab, 0);
    m.ShowTab(tab);
    m.focus = 2;
    m.cursor = c.feature ? -1 : 0;
    for (int row = 0; c.feature && row < int(m.rows.size()); ++row)
      if (m.rows[size_t(row)].kind == recomp::Menu::kRowFeature &&
          m.config.features[m.rows[size_t(row)].index].label == c.feature)
        m.cursor = row;
    ASSERT_GE(m.cursor, 0);
    std::string label, value, note;
    int state = 0;
    m.Describe(m.rows[size_t(m.cursor)], label, value, state, note);
    note = recomp::UpperText(note);

    faults.clear();
    Check(c.canvas, "the described row");
    for (const std::string& f : faults) ADD_FAILURE() << f;
    float rowsBottom = 0;
    for (const recomp::Menu::TabbedBox& b : m.tabbedBoxes)
      if (b.kind == 8) rowsBottom = b.y + b.height;
    // The description's lines, in the order drawn, below the rows.
    std::string drawn;
    int lines = 0;
    for (const recomp::Menu::TextBox& t : m.textBoxes)
      if (t.y >= rowsBottom && note.find(t.text) != std::string::npos) {
        drawn += (drawn.empty() ? "" : " ") + t.text;
        ++lines;
      }
    if (c.whole) {
      EXPECT_EQ(drawn, note);
    } else {
      EXPECT_GT(lines, 3);
      EXPECT_EQ(note.rfind(drawn, 0), 0u) << "the lines drawn whole are not the note's start";
    }
  }
}

// The check itself finds the faults it is there for, in a layout made to have them.
TEST(MenuLayoutCheck, FindsTextsThatLeaveTheirBoxOrCoverOthers) {
  struct Case {
    std::vector<recomp::Menu::TextBox> texts;
    size_t faults;
    const char* what;
  };
  const Case cases[] = {
      {{{20, 22, 60, 7, "Speed"}, {120, 22, 30, 7, "1x"}}, 0, "a label and its value apart in their row"},
      {{{20, 22, 120, 7, "Resume"}, {100, 22, 50, 7, "Reset"}}, 1, "two texts over each other"},
      {{{20, 22, 200, 7, "A label too long for its row"}}, 1, "a text past its row's end"},
      {{{20, 33, 60, 14, "Help text"}}, 1, "a text that runs down into the next row"},
      {{{-10, 100, 30, 7, "Esc"}}, 1, "a text outside the panel"},
  };
  for (const Case& c : cases) {
    recomp::Menu m;
    m.tabbedBoxes = {{4, 0, 10, 20, 180, 11}, {4, 1, 10, 31, 180, 11}};
    m.textBoxes = c.texts;
    EXPECT_EQ(LayoutFaults(m, LayoutRect{0, 0, 400, 300}).size(), c.faults) << c.what;
  }
}

}  // namespace
