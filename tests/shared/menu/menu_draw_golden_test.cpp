// The plain and the tabbed menu in both looks, drawn over a fixed picture and compared with the
// pictures kept in tests/shared/golden/.
#include <gtest/gtest.h>

#include <functional>
#include <string>

#include "tests/support/golden_image.h"
#include "tests/support/menu_scenes.h"

namespace {

using recomp::Menu;
using testsupport::MenuScene;

struct GoldenCase {
  const char* name;
  bool tabs;
  bool crt;
  int width, height;
  std::function<void(MenuScene&)> arrange;
};

int BarIndex(const Menu& m, uint32_t kind) {
  for (size_t i = 0; i < m.bar.size(); ++i)
    if (m.bar[i].kind == kind) return int(i);
  return 0;
}

TEST(MenuDrawGolden, MenusMatchTheKeptPictures) {
  const GoldenCase cases[] = {
      {"menu_plain", false, false, 640, 480, [](MenuScene& s) { s.menu.cursor = 1; }},
      {"menu_plain_crt", false, true, 320, 240, [](MenuScene& s) { s.menu.cursor = 7; }},
      // The bar on Save state: the slot's thumbnail and its line in the side column.
      {"menu_tabbed_wide", true, false, 1280, 720,
       [](MenuScene& s) {
         s.menu.focus = 0;
         s.menu.barCursor = BarIndex(s.menu, Menu::kRowSaveState);
       }},
      // A feature with a long description and its list of choices, in the narrow layout.
      {"menu_tabbed_narrow", true, false, 800, 720,
       [](MenuScene& s) {
         s.menu.ShowTab(1);
         s.menu.cursor = 1;
       }},
      {"menu_tabbed_crt", true, true, 320, 240,
       [](MenuScene& s) {
         s.menu.focus = 0;
         s.menu.barCursor = BarIndex(s.menu, Menu::kRowLoadState);
       }},
      {"menu_tabbed_crt_rows", true, true, 640, 480,
       [](MenuScene& s) {
         s.menu.ShowTab(1);
         s.menu.cursor = 1;
       }},
      {"menu_tabbed_hotkey", true, false, 960, 540,
       [](MenuScene& s) {
         s.menu.ShowTab(1);
         s.menu.hotkeyFeature = 0;
         s.menu.hotkeyMessage = "F5 is taken by Quick save.";
       }},
  };
  for (const GoldenCase& c : cases) {
    SCOPED_TRACE(c.name);
    auto scene = testsupport::MakeMenuScene(c.tabs);
    scene->menu.crt = c.crt;
    scene->Background(c.width, c.height);
    c.arrange(*scene);
    const std::vector<uint32_t> drawn = scene->Drawn();
    EXPECT_TRUE(testsupport::MatchesGolden(c.name, testsupport::RgbOf(drawn.data(), c.width, c.height), c.width,
                                           c.height));
  }
}

}  // namespace
