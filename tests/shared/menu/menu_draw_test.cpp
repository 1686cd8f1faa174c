// The menu's drawing routines on small canvases: the blend, rounded rectangles and frames, the
// small font, fitted and blitted pictures, and the texts that shorten, wrap and scroll.
#include "shared/menu/menu_draw.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace {

using namespace recomp;

constexpr uint32_t kWhite = 0xFFFFFFFF;

// A small picture with a text context whose view points into pixels. Moving a Canvas keeps that
// buffer, so returning one from a function works, but a copy's view would still point at the
// original's pixels.
struct Canvas {
  Canvas(int w, int h, uint32_t fill = 0) : pixels(size_t(w) * size_t(h), fill) { context.view = {pixels.data(), w, h}; }
  uint32_t At(int x, int y) const { return pixels[size_t(y) * size_t(context.view.width) + size_t(x)]; }
  // One line a row: '#' where the pixel differs from the ground.
  std::string Art(uint32_t ground = 0) const {
    std::string s;
    for (int y = 0; y < context.view.height; ++y) {
      for (int x = 0; x < context.view.width; ++x) s += At(x, y) != ground ? '#' : '.';
      s += '\n';
    }
    return s;
  }
  std::vector<uint32_t> pixels;
  MenuTextContext context;
  port::PixelView& view() { return context.view; }
};

// Each channel becomes (colour * alpha + pixel * (255 - alpha)) / 255, cut down to a whole number,
// and the drawn pixel ends up opaque. In the last case 12 * 190 + 255 * 65 = 18855 gives 73.9, so
// 0x49 and not 0x4A.
TEST(MenuDraw, BlendWeighsEachChannelByTheAlphaAndTruncates) {
  struct Case {
    uint32_t colour, pixel, want;
  };
  const Case cases[] = {
      {0x80FFFFFF, 0x00000000, 0xFF808080},  // 255*128/255 = 128
      {0x46FFFFFF, 0xFF102030, 0xFF515D68},  // (255*70 + v*185)/255
      {0xFF123456, 0xFFABCDEF, 0xFF123456},
      {0x00FFFFFF, 0xFF010203, 0xFF010203},  // nothing drawn at alpha 0
      {0xBE0C0907, 0xFFFFFFFF, 0xFF494746},  // (k*190 + 255*65)/255 per channel
  };
  for (const Case& c : cases) {
    Canvas canvas(1, 1, c.pixel);
    BlendRect(canvas.view(), c.colour, 0, 0, 1, 1);
    EXPECT_EQ(canvas.At(0, 0), c.want) << std::hex << c.colour << " over " << c.pixel;
  }
}

// The asked radius of 8 is limited to half the height, 2. The first and last rows then start one
// pixel further in, and a radius of 0.5 leaves all rows whole.
TEST(MenuDraw, RoundRectanglesCutTheirRadiusAndInsetTheCornerRows) {
  Canvas big(12, 6);
  FillRoundRect(big.view(), kWhite, 1, 1, 10, 4, 8);  // radius 2
  EXPECT_EQ(big.Art(),
            "............\n"
            "..#########.\n"
            ".##########.\n"
            ".##########.\n"
            "..#########.\n"
            "............\n");
  Canvas plain(12, 6);
  FillRoundRect(plain.view(), kWhite, 1, 1, 10, 4, 0.5f);
  EXPECT_EQ(plain.Art(),
            "............\n"
            ".##########.\n"
            ".##########.\n"
            ".##########.\n"
            ".##########.\n"
            "............\n");
  Canvas clipped(4, 4);
  // The corners lie outside the canvas, so only the filled middle shows, and nothing may be
  // written beyond the buffer.
  FillRoundRect(clipped.view(), kWhite, -3, -3, 20, 20, 4);
  EXPECT_EQ(clipped.Art(), "####\n####\n####\n####\n");
}

TEST(MenuDraw, FramesDrawBandsAndSidesAndOverlapWhenThick) {
  Canvas thin(6, 5);
  FrameRect(thin.view(), kWhite, 0, 0, 6, 5, 1);
  EXPECT_EQ(thin.Art(), "######\n#....#\n#....#\n#....#\n######\n");
  // Thicker than half the height: the two bands overlap, so the middle rows are blended twice.
  Canvas thick(6, 4);
  // The bands cover rows 0 to 2 and 1 to 3. One pass over black gives 128; the second gives (255 *
  // 128 + 128 * 127) / 255 = 191, which is 0xBF.
  FrameRect(thick.view(), 0x80FFFFFF, 0, 0, 6, 4, 3);
  EXPECT_EQ(thick.At(0, 0), 0xFF808080u);
  EXPECT_EQ(thick.At(3, 1), 0xFFBFBFBFu);
  EXPECT_EQ(thick.At(3, 3), 0xFF808080u);
}

TEST(MenuDraw, SmallTextIsCapitalsInThreeByFiveCells) {
  Canvas upper(8, 5), lower(8, 5), odd(4, 5), big(6, 10);
  DrawSmallText(upper.view(), kWhite, "A0", 0, 0, 1);
  DrawSmallText(lower.view(), kWhite, "a0", 0, 0, 1);
  EXPECT_EQ(upper.Art(),
            ".#..###.\n"
            "#.#.#.#.\n"
            "###.#.#.\n"
            "#.#.#.#.\n"
            "#.#.###.\n");
  EXPECT_EQ(lower.Art(), upper.Art());
  // A byte that starts no whole character, and a character outside the font, are "?".
  DrawSmallText(odd.view(), kWhite, "\xC3", 0, 0, 1);
  EXPECT_EQ(odd.Art(), "###.\n..#.\n.#..\n....\n.#..\n");
  Canvas other(4, 5);
  DrawSmallText(other.view(), kWhite, "\xC3\xA9", 0, 0, 1);
  EXPECT_EQ(other.Art(), odd.Art());
  DrawSmallText(big.view(), kWhite, "-", 0, 0, 2);
  EXPECT_EQ(big.Art(), "......\n......\n......\n......\n######\n######\n......\n......\n......\n......\n");
}

TEST(MenuDraw, FittedPicturesKeepTheirShapeAndWeighColoursByAlpha) {
  std::vector<uint32_t> thumb(320 * 224, 0xFF00FF00);
  Canvas box(64, 64);
  // The width decides the scale: 64 / 320 = 0.2, and 224 * 0.2 = 44.8 rounds to 45 rows.
  DrawPictureFit(box.view(), {thumb.data(), 320, 224}, 0, 0, 64, 64);
  int top = -1, bottom = -1;
  for (int y = 0; y < 64; ++y)
    if (box.At(32, y) == 0xFF00FF00) {
      if (top < 0) top = y;
      bottom = y;
    }
  EXPECT_EQ(top, 10);  // 45 rows, centred: round(19 / 2)
  EXPECT_EQ(bottom - top + 1, 45);
  EXPECT_EQ(box.At(0, 32), 0xFF00FF00u);
  EXPECT_EQ(box.At(63, 32), 0xFF00FF00u);

  // Clear pixels are white here, so any colour leaking from them would lighten the ground.
  std::vector<uint32_t> clear(320 * 224, 0x00FFFFFF);
  Canvas untouched(64, 64, 0xFF101010);
  DrawPictureFit(untouched.view(), {clear.data(), 320, 224}, 0, 0, 64, 64);
  for (uint32_t p : untouched.pixels) ASSERT_EQ(p, 0xFF101010u);

  // Opaque red beside a clear pixel, shrunk to one: red at half strength (255 / 2 = 127).
  const uint32_t pair[2] = {0xFF0000FF, 0x00FFFFFF};
  Canvas one(1, 1, 0xFF000000);
  DrawPictureFit(one.view(), {pair, 2, 1}, 0, 0, 1, 1);
  EXPECT_EQ(one.At(0, 0), 0xFF00007Fu);
}

TEST(MenuDraw, BlitsSkipClearPixelsAndClipAtTheEdges) {
  const uint32_t source[9] = {0xFF0000FF, 0xFF0000FF, 0xFF0000FF, 0xFF0000FF, 0x00FFFFFF,
                              0x80FFFFFF, 0xFF0000FF, 0xFF0000FF, 0xFF0000FF};
  Canvas c(4, 4, 0xFF000000);
  // At -1, -1 the first row and column of the source fall outside, so the clear pixel in its
  // centre lands on 0, 0 and the half-transparent one on 1, 0.
  BlitPicture(c.context, source, 3, 3, -1, -1);
  EXPECT_EQ(c.Art(0xFF000000), ".#..\n##..\n....\n....\n");
  EXPECT_EQ(c.At(0, 0), 0xFF000000u);  // the clear pixel
  EXPECT_EQ(c.At(1, 0), 0xFF808080u);  // blended with its own alpha
  EXPECT_EQ(c.At(0, 1), 0xFF0000FFu);  // copied
}

// A character takes 6 pixels at scale 1, so 42 pixels hold 7. The ".." counts towards the width,
// but one character is kept even when the result is wider than the box, as with "Never" in 1
// pixel.
TEST(MenuDraw, FitTextKeepsWholeCharactersAndAtLeastOne) {
  MenuTextContext context;
  struct Case {
    std::string text;
    float width;
    std::string want;
  };
  const Case cases[] = {
      {"Fits", 24, "Fits"},
      {"Sharp pixels", 42, "Sharp.."},           // 7 characters: 5 kept and ".."
      {"a\xC3\xA9z", 17, "a.."},                 // the two-byte letter is dropped whole
      {"a\xC3\xA9zzz", 24, "a\xC3\xA9.."},
      {"Never", 1, "N.."},
  };
  for (const Case& c : cases) EXPECT_EQ(FitText(context, c.text, 1, c.width), c.want) << c.text;
}

// Blanks inside a line are kept as they are. A word wider than the line is not split: 30 pixels
// hold 5 characters, yet "enormousword" stays whole on its own line. An empty text gives no lines
// at all.
TEST(MenuDraw, WrapTextBreaksAtBlanksAndLetsLongWordsStandAlone) {
  MenuTextContext context;
  using Lines = std::vector<std::string>;
  EXPECT_EQ(WrapText(context, "one two three four", 1, 42), (Lines{"one two", "three", "four"}));
  EXPECT_EQ(WrapText(context, "a  b", 1, 60), (Lines{"a  b"}));
  EXPECT_EQ(WrapText(context, "tiny enormousword x", 1, 30), (Lines{"tiny", "enormousword", "x"}));
  EXPECT_EQ(WrapText(context, "", 1, 30), Lines{});
}

// CountTextLines has to follow the same breaking rules as DrawTextLines, or space set aside by the
// count would not fit the drawn text. The texts cover blanks at both ends, two-byte letters and a
// character cut off at the end.
TEST(MenuDraw, CountTextLinesAgreesWithTheDrawnLines) {
  const std::string texts[] = {"",
                               "word",
                               "abcdefghijklmnopqrstuvwxyz",
                               "the quick brown fox jumps over the lazy dog",
                               "   leading blanks  and  doubles   ",
                               "Acentua\xC3\xA7\xC3\xA3o e op\xC3\xA7\xC3\xB5""es na mesma linha",
                               "x\xC3"};
  const float widths[] = {0, 6, 30, 59, 120};
  std::vector<uint32_t> pixels(64 * 64);
  port::PixelView view{pixels.data(), 64, 64};
  for (const std::string& text : texts)
    for (float width : widths)
      for (float scale : {1.0f, 2.0f})
        EXPECT_EQ(CountTextLines(text, scale, width), port::DrawTextLines(view, kWhite, text.c_str(), 0, 0, scale, width))
            << '"' << text << "\" at width " << width << " scale " << scale;
  // Without blanks a text takes one line per full run of columns; width 0 means one line.
  EXPECT_EQ(CountTextLines("abcdefghij", 1, 24), 3);
  EXPECT_EQ(CountTextLines("abcdefghij", 1, 0), 1);
}

// The time wraps at the end of a cycle: the single line repeats every 1 + 30 / 30 + 1 = 3 s, so
// 4.5 s equals 1.5 s and gives 15. The block repeats every 2 + 28 / 14 + 1.5 = 5.5 s, so 8.5 s
// equals 3 s. A time before the start counts as rest.
TEST(MenuDraw, ScrollingRestsAtBothEndsOfEachCycle) {
  // 30 pixels too wide at 30 a second: still 1 s, moving 1 s, still 1 s.
  const std::pair<double, float> line[] = {{-1, 0}, {0, 0}, {0.5, 0}, {1, 0}, {1.5, 15}, {1.9, 27}, {2, 30}, {2.9, 30}, {3.5, 0}, {4.5, 15}};
  for (const auto& [t, want] : line) EXPECT_NEAR(ScrollingLineShift(30, 30, t), want, 1e-3) << t;
  // 28 pixels too tall at 14 a second: 2 s at the top, 2 s moving, 1.5 s at the bottom.
  const std::pair<double, float> lines[] = {{1, 0}, {2, 0}, {3, 14}, {4, 28}, {5.4, 28}, {5.5, 0}, {8.5, 14}};
  for (const auto& [t, want] : lines) EXPECT_NEAR(ScrollingLinesShift(28, 14, t), want, 1e-3) << t;
}

TEST(MenuDraw, ScrollingTextsStayInsideTheirBoxAndMoveWithTime) {
  const std::string text = "a line far too wide for its box";
  auto drawn = [&](double seconds) {
    Canvas c(80, 30, 0xFF000000);
    DrawScrollingLine(c.context, kWhite, text, 10, 10, 40, 1, seconds, 0);
    return c;
  };
  const Canvas start = drawn(0), later = drawn(2), stillStart = drawn(1);
  EXPECT_NE(start.pixels, later.pixels);
  EXPECT_EQ(start.pixels, stillStart.pixels);
  for (const Canvas* c : {&start, &later})
    for (int y = 0; y < 30; ++y)
      for (int x = 0; x < 80; ++x)
        if (x < 10 || x >= 50 || y < 7) {
          ASSERT_EQ(c->At(x, y), 0xFF000000u) << x << "," << y;
        }

  // Five lines at a step of 10 need 50 pixels, so they scroll in a box of 20 but not in the one of
  // 80 below, where the result must be false.
  const std::vector<std::string> block = {"one", "two", "three", "four", "five"};
  auto lines = [&](double seconds, bool& scrolled) {
    Canvas c(40, 60, 0xFF000000);
    scrolled = DrawScrollingLines(c.context, kWhite, block, 4, 20, 30, 20, 1, 10, seconds, 0);
    return c;
  };
  bool scrolled = false;
  const Canvas top = lines(0, scrolled);
  EXPECT_TRUE(scrolled);
  const Canvas moved = lines(3, scrolled);
  EXPECT_NE(top.pixels, moved.pixels);
  for (const Canvas* c : {&top, &moved})
    for (int y = 0; y < 60; ++y)
      for (int x = 0; x < 40; ++x)
        if (x < 4 || x >= 34 || y < 17 || y >= 40) {
          ASSERT_EQ(c->At(x, y), 0xFF000000u) << x << "," << y;
        }
  Canvas roomy(40, 80, 0xFF000000);
  EXPECT_FALSE(DrawScrollingLines(roomy.context, kWhite, block, 0, 0, 40, 80, 1, 10, 3, 0));
}

}  // namespace
