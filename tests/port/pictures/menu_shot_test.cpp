// The picture the window writes for MENUSHOT= is the drawn menu, the same as the kept one.
#include "port/pictures/menu_shot.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <string>

#include "tests/support/golden_image.h"
#include "tests/support/menu_scenes.h"

namespace {

TEST(MenuShot, WritesTheDrawnMenuAsTheKeptPicture) {
  auto scene = testsupport::MakeMenuScene(true);
  scene->Background(1280, 720);
  scene->menu.focus = 0;
  scene->menu.barCursor = 1;  // Save state, with the slot's thumbnail
  const std::string path = std::string(std::getenv("TEST_TMPDIR") ? std::getenv("TEST_TMPDIR") : "/tmp/") + "menu_shot.png";
  ASSERT_TRUE(port::WriteMenuShot(path, scene->menu, scene->picture.data(), 1280, 720));
  int w = 0, h = 0;
  std::vector<uint8_t> rgb;
  ASSERT_TRUE(testsupport::ReadRgbPng(path, w, h, rgb));
  EXPECT_TRUE(testsupport::MatchesGolden("menu_tabbed_wide", rgb, w, h));
  // The picture handed over is left as it was: the window keeps showing the game under the menu.
  auto fresh = testsupport::MakeMenuScene(true);
  fresh->Background(1280, 720);
  EXPECT_EQ(scene->picture, fresh->picture);

  EXPECT_FALSE(port::WriteMenuShot("", scene->menu, scene->picture.data(), 1280, 720));
  EXPECT_FALSE(port::WriteMenuShot(path, scene->menu, nullptr, 1280, 720));
}

}  // namespace
