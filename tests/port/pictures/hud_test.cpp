#include "port/pictures/hud.h"

#include <gtest/gtest.h>

namespace {
struct Bounds {
  int left = 1 << 30, top = 1 << 30, right = -1, bottom = -1;
};
Bounds AlphaBounds(const std::vector<uint32_t>& px, int w, int h, uint32_t alpha) {
  Bounds b;
  for (int y = 0; y < h; ++y)
    for (int x = 0; x < w; ++x)
      if ((px[size_t(y) * w + x] >> 24) == alpha) {
        b.left = std::min(b.left, x);
        b.right = std::max(b.right, x);
        b.top = std::min(b.top, y);
        b.bottom = std::max(b.bottom, y);
      }
  return b;
}
}  // namespace

TEST(Hud, NoteBoxAtDoubleScale) {
  port::SetHudNote("SCREENSHOT SAVED");
  const int w = 640, h = 480;
  std::vector<uint32_t> layer(size_t(w) * h, 0);
  port::DrawHud(layer.data(), w, h);
  // s = 2: box 6*2*16 + 12 = 204 wide, 28 high, centred, top at 9.6 (row 9).
  const Bounds box = AlphaBounds(layer, w, h, 215);
  EXPECT_EQ(box.top, 9);
  EXPECT_EQ(box.bottom, 9 + 28 - 1);
  EXPECT_EQ(box.left, 320 - 102);
  EXPECT_EQ(box.right, 320 + 102 - 1);
  const Bounds glyphs = AlphaBounds(layer, w, h, 255);
  EXPECT_GT(glyphs.right, glyphs.left);
  EXPECT_EQ(layer[0], 0u);  // nothing drawn there keeps alpha 0
  port::SetHudNote("");
}

TEST(Hud, ChangesAreCountedOnlyWhenSomethingChanged) {
  const uint64_t s0 = port::HudShownSerial();
  port::SetHudNote("A");
  port::SetHudNote("A");
  EXPECT_EQ(port::HudShownSerial(), s0 + 1);
  port::SetHudPortLines({{0.5f, 0.5f, 0, "X"}});
  port::SetHudPortLines({{0.5f, 0.5f, 0, "X"}});
  EXPECT_EQ(port::HudShownSerial(), s0 + 2);
  port::SetHudPanel(nullptr);
  EXPECT_EQ(port::HudShownSerial(), s0 + 3);
  EXPECT_TRUE(port::HudShows());
  port::SetHudNote("");
  port::SetHudPortLines({});
  EXPECT_FALSE(port::HudShows());
}

TEST(Hud, LineEdgesAndWideText) {
  const int w = 200, h = 100;
  std::vector<uint32_t> a(size_t(w) * h, 0), b(size_t(w) * h, 0);
  port::SetHudPortLines({{1.0f, 0.0f, 1, "AB"}});
  port::DrawHud(a.data(), w, h);
  EXPECT_EQ(AlphaBounds(a, w, h, 215).right, w - 1);  // ends exactly at the right edge
  port::SetHudPortLines({{0.0f, 0.0f, -1, "A\xC3\xA9"}});  // a two-byte letter: one more cell, drawn as "?"
  port::DrawHud(b.data(), w, h);
  const Bounds boxB = AlphaBounds(b, w, h, 215);
  EXPECT_EQ(boxB.right - boxB.left + 1, 6 * 2 + 6);
  port::SetHudPortLines({});
}

// A note longer than the picture is wide goes on in a second row instead of running off its side.
TEST(Hud, ALongNoteGoesOnInRowsBelow) {
  const int w = 320, h = 224;
  std::vector<uint32_t> one(size_t(w) * h, 0), long_(size_t(w) * h, 0);
  port::SetHudNote("SAVED");
  port::DrawHud(one.data(), w, h);
  port::SetHudNote("SAVED FOR THIS RUN ONLY: START FROM THE LAUNCHER, OR PASS --backup FILE, TO KEEP IT");
  port::DrawHud(long_.data(), w, h);
  const Bounds row = AlphaBounds(one, w, h, 215), rows = AlphaBounds(long_, w, h, 215);
  EXPECT_GE(rows.left, 0);
  EXPECT_LE(rows.right, w - 1);
  EXPECT_GE(rows.bottom - rows.top + 1, 2 * (row.bottom - row.top + 1));  // at least two rows of text
  port::SetHudNote("");
}
