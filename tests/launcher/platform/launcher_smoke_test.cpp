// A launcher frame drawn offscreen, read back and saved: the buttons show on the background and
// report what they were drawn with.
#include <gtest/gtest.h>

#include <fstream>
#include <iterator>

#include "launcher/ui/widgets.h"
#include "tests/support/launcher_harness.h"
#include "tests/support/png_decode.h"

namespace {

TEST(launcher_smoke, FrameIsDrawnOffscreenReadBackAndSaved) {
  // Look and theme are set before anything is drawn, because the expected colours below are read
  // from the current palette.
  ui::set_menu_look(false);
  ui::set_dark(false);
  testsupport::LauncherHarness harness(480, 240);
  ASSERT_TRUE(harness.ok());
  auto draw = [] {
    ImGui::SetCursorPos(ImVec2(ui::px(40), ui::px(40)));
    ui::text("Kestrune", ui::Font::semibold, 28, ui::palette()->text);
    ImGui::SetCursorPos(ImVec2(ui::px(40), ui::px(120)));
    // Dear ImGui uses all of the label for the id but shows only what precedes "##", so the item
    // is looked up as "Play".
    ui::button("Play##test", ui::Kind::primary, 160, true, 44);
    ImGui::SetCursorPos(ImVec2(ui::px(240), ui::px(120)));
    ui::button("Update", ui::Kind::secondary, 160, false, 44);
  };
  harness.frame(draw);  // the first frame only lays the window out
  // Moving the clock by 16 ms gives the second frame some elapsed time.
  harness.clock().advance(0.016);
  harness.frame(draw);

  const ui::DrawnItem* play = harness.item("Play");
  const ui::DrawnItem* update = harness.item("Update");
  ASSERT_NE(play, nullptr);
  ASSERT_NE(update, nullptr);
  EXPECT_TRUE(play->enabled);
  EXPECT_FALSE(update->enabled);
  EXPECT_EQ(play->h, 44);
  ASSERT_NE(harness.item("Kestrune"), nullptr);

  std::vector<uint32_t> pixels = harness.pixels();
  ASSERT_EQ(pixels.size(), 480u * 240u);
  // The OR forces the top byte, alpha, to 255, so the palette colour can be compared with an
  // opaque pixel read back.
  const uint32_t background = ui::palette()->background | 0xFF000000u;
  // The point (2, 2) lies outside everything drawn, since the items start 40 design pixels in.
  EXPECT_EQ(harness.pixel(pixels, 2, 2), background);
  // The primary button's fill, left of its centred label.
  uint32_t fill = harness.pixel(pixels, static_cast<int>(play->x + 12), static_cast<int>(play->y + play->h / 2));
  EXPECT_NE(fill, background);
  EXPECT_EQ(fill, ui::palette()->primary | 0xFF000000u);
  // The title's ink somewhere in its box.
  const ui::DrawnItem* title = harness.item("Kestrune");
  // One pixel that differs from the background is enough, so the check does not depend on glyph
  // shapes or on how their edges are smoothed.
  bool inked = false;
  for (int y = static_cast<int>(title->y); y < title->y + title->h; ++y) {
    for (int x = static_cast<int>(title->x); x < title->x + title->w; ++x) inked |= harness.pixel(pixels, x, y) != background;
  }
  EXPECT_TRUE(inked);

  std::string path = harness.scratch_file("launcher-smoke-", ".png");
  ASSERT_FALSE(path.empty());
  ASSERT_TRUE(harness.save_png(path));
  std::ifstream in(path, std::ios::binary);
  std::vector<uint8_t> file((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
  uint32_t w = 0, h = 0;
  std::vector<uint8_t> rgb;
  // The saved file is decoded again, so the size and colour below come from the PNG and not from
  // the pixels in memory.
  ASSERT_TRUE(testsupport::DecodePngRgb(file, w, h, rgb));
  EXPECT_EQ(w, 480u);
  EXPECT_EQ(h, 240u);
  // Three bytes a pixel, row by row. With the button at (40, 120) and 44 high, the sample is row
  // 142, column 52: (142 * 480 + 52) * 3 = 204636.
  size_t at = (static_cast<size_t>(play->y + play->h / 2) * w + static_cast<size_t>(play->x + 12)) * 3;
  // The packed pixel holds red in its lowest byte, then green, then blue, which is the byte order
  // of the decoded image.
  EXPECT_EQ(rgb[at], fill & 0xFF);
  EXPECT_EQ(rgb[at + 1], (fill >> 8) & 0xFF);
  EXPECT_EQ(rgb[at + 2], (fill >> 16) & 0xFF);
  // The variable only has to exist: even an empty value keeps the image from being removed here.
  if (!std::getenv("KESTRUNE_KEEP_SMOKE_PNG")) std::remove(path.c_str());
}

}  // namespace
