// The touch overlay picture: compositing, when it is redrawn, fading, and the TOUCHSHOT= picture.
#include "port/window/touch_controls.h"

#include <gtest/gtest.h>

#include <cmath>
#include <cstdlib>

#include "port/window/touch_canvas.h"
#include "port/window/touch_shot.h"
#include "tests/port/window/touch_test_util.h"
#include "tests/support/golden_image.h"

namespace {

using touchtest::Rig;

// Draws on small canvases and on whole touch controls, and checks single pixels, whole pictures
// and the times at which a picture changes. The tests of the controls go through a Rig, whose
// clock they move by hand, and through TakePicture, which answers true when the picture differs
// from the last one taken; a call that takes the waiting picture therefore has to come before a
// check that nothing changed. Pixels hold premultiplied colour with red in the lowest byte and
// alpha in the highest, which is the order Rgba packs and AlphaAt reads. The overlay is half the
// drawable's size in both directions.
uint32_t Rgba(int r, int g, int b, int a) { return uint32_t(r) | uint32_t(g) << 8 | uint32_t(b) << 16 | uint32_t(a) << 24; }

TEST(TouchCanvas, BlendsPremultipliedWithRoundedSources) {
  std::vector<uint32_t> pixels(40 * 40, 0);
  port::TouchCanvas canvas{pixels.data(), 40, 40};
  canvas.Circle({255, 255, 255}, 20, 20, 10, 0, 0.5f);
  // Half of 255 is 127.5, and the source rounds up to 128.
  EXPECT_EQ(pixels[20 * 40 + 20], Rgba(128, 128, 128, 128));
  canvas.Circle({255, 255, 255}, 20, 20, 10, 0, 0.5f);
  // The second disc leaves 128 x 127 / 255 = 63.75 of the first, which is cut to 63: 128 + 63 =
  // 191. Rounding both parts would give 192.
  EXPECT_EQ(pixels[20 * 40 + 20], Rgba(191, 191, 191, 191));
  EXPECT_EQ(pixels[0], 0u);  // outside the disc nothing is touched
  // A ring leaves its middle alone; its edge pixels are partly covered.
  std::vector<uint32_t> ring(40 * 40, 0);
  port::TouchCanvas r{ring.data(), 40, 40};
  r.Circle({240, 70, 70}, 20, 20, 10, 2, 1.0f);
  EXPECT_EQ(ring[20 * 40 + 20], 0u);
  EXPECT_EQ(ring[20 * 40 + 11], Rgba(240, 70, 70, 255));  // 8.5 from the centre, inside the ring
  // Shapes that run off the layer are cut at its edges.
  r.Circle({255, 255, 255}, -3, 45, 12, 0, 1.0f);
  // The arguments are two corners, not a corner and a size. The right edge 2.9 is cut to column 2,
  // which is left out, so the white disc drawn before still shows there.
  r.Rect({0, 0, 0}, -5.5f, 38.7f, 2.9f, 99, 1.0f);
  EXPECT_EQ(ring[39 * 40 + 1], Rgba(0, 0, 0, 255));
  EXPECT_EQ(ring[39 * 40 + 2], Rgba(255, 255, 255, 255));  // the rectangle's end is excluded
  // Text: "A" at scale 1, the glyph's first column is 0x7E (rows 1 to 6).
  std::vector<uint32_t> text(10 * 10, 0);
  port::TouchCanvas t{text.data(), 10, 10};
  t.Text("A", 5, 5, 1, 1.0f);  // 5 wide from column 2.5, rows from 1.5
  // The top 1.5 is cut to row 1 and the left 2.5 to column 2. Bit 0 of 0x7E is clear, so row 1
  // stays empty, bits 1 to 6 fill rows 2 to 7, and row 8 lies past the last set bit.
  EXPECT_EQ(text[1 * 10 + 2], 0u);
  EXPECT_EQ(text[2 * 10 + 2], Rgba(255, 255, 255, 255));
  EXPECT_EQ(text[7 * 10 + 2], Rgba(255, 255, 255, 255));
  EXPECT_EQ(text[8 * 10 + 2], 0u);
}

TEST(TouchOverlay, PictureSizesAndWhenThereIsNone) {
  // Halves are cut down, 1601 to 800, but a 1 x 1 drawable still gets one pixel. A width of 0
  // gives no picture.
  const struct {
    int w, h;
    int pw, ph;
  } kCases[] = {{1, 1, 1, 1}, {1601, 901, 800, 450}, {0, 900, 0, 0}};
  for (const auto& c : kCases) {
    SCOPED_TRACE(testing::Message() << c.w << "x" << c.h);
    Rig rig(c.w, c.h, {0, 0, 0, 0});
    rig.touch.SetMode(1);
    // Three stale pixels, so the size check also proves that the old contents are replaced, or
    // emptied where there is no picture.
    std::vector<uint32_t> pixels{1, 2, 3};
    int w = -1, h = -1;
    ASSERT_TRUE(rig.touch.TakePicture(pixels, w, h));
    EXPECT_EQ(pixels.size(), size_t(c.pw) * size_t(c.ph));
    if (c.pw) {
      EXPECT_EQ(w, c.pw);
      EXPECT_EQ(h, c.ph);
    }
    EXPECT_FALSE(rig.touch.TakePicture(pixels, w, h));  // nothing changed since
  }
  Rig hidden;  // mode 0 before any touch: nothing to show
  std::vector<uint32_t> pixels{1};
  int w = 0, h = 0;
  // The first call reports a change even when the picture is an empty one, so the caller learns
  // that there is nothing to draw.
  ASSERT_TRUE(hidden.touch.TakePicture(pixels, w, h));
  EXPECT_TRUE(pixels.empty());
}

TEST(TouchOverlay, FadesAfterFiveIdleSecondsButNeverWhileEditing) {
  Rig rig;
  std::vector<uint32_t> pixels;
  int w = 0, h = 0;
  const auto& guard = rig.Named("b0");
  rig.Down(1, guard.x, guard.y);
  // The clock counts milliseconds, so this is a minute.
  rig.now += 60000;  // a held finger keeps the controls up
  ASSERT_TRUE(rig.touch.TakePicture(pixels, w, h));
  EXPECT_FALSE(pixels.empty());
  rig.Up(1);
  // Takes the picture without the pressed button. The five seconds run from the release: counted
  // from the press they would be long over here.
  rig.touch.TakePicture(pixels, w, h);
  // At exactly 5000 ms the controls still stand; the millisecond after it takes them away.
  rig.now += 5000;
  EXPECT_FALSE(rig.touch.TakePicture(pixels, w, h));
  rig.now += 1;
  ASSERT_TRUE(rig.touch.TakePicture(pixels, w, h));
  EXPECT_TRUE(pixels.empty());
  EXPECT_TRUE(rig.touch.Faded());
  rig.Down(2, 800, 100);  // any touch brings them back
  ASSERT_TRUE(rig.touch.TakePicture(pixels, w, h));
  EXPECT_FALSE(pixels.empty());

  rig.touch.EditStart();
  // Takes the editor's first picture, so the next call can answer only for the hour that passes.
  rig.touch.TakePicture(pixels, w, h);
  rig.now += 3600000;
  EXPECT_FALSE(rig.touch.TakePicture(pixels, w, h));
  EXPECT_FALSE(rig.touch.Faded());
}

TEST(TouchOverlay, SetToOnTheControlsStayWithoutATouch) {
  Rig rig;
  rig.touch.SetMode(1);
  std::vector<uint32_t> pixels;
  int w = 0, h = 0;
  ASSERT_TRUE(rig.touch.TakePicture(pixels, w, h));
  EXPECT_FALSE(pixels.empty()) << "shown before any touch";
  rig.now += 3600000;
  EXPECT_FALSE(rig.touch.TakePicture(pixels, w, h)) << "an hour idle changes nothing";
  EXPECT_FALSE(rig.touch.Faded());
  EXPECT_TRUE(rig.touch.Shown());
}

// Takes a place in drawable pixels and the overlay's own width. Nothing checks the bounds, so the
// place must lie inside the picture.
uint32_t AlphaAt(const std::vector<uint32_t>& pixels, int w, float x, float y) {
  return pixels[size_t(int(y / 2)) * size_t(w) + size_t(int(x / 2))] >> 24;
}

TEST(TouchOverlay, EveryLabelFitsInsideItsCircleAtEverySize) {
  const struct {
    int w, h;
  } sizes[] = {{640, 480}, {853, 480}, {960, 720}, {1280, 720}, {1600, 900}, {1920, 1080}, {3840, 2160}};
  for (const auto& s : sizes) {
    // A 4:3 picture in the middle of the drawable: at 1280x720 it is 960 wide and starts at column
    // 160, at 640x480 it leaves no margin at all.
    const float pictureWidth = float(s.h) * 4 / 3;
    Rig rig(s.w, s.h, {(float(s.w) - pictureWidth) / 2, 0, pictureWidth, float(s.h)});
    const auto& controls = rig.touch.Controls();
    const std::vector<port::TouchControls::LabelPlace> places = rig.touch.LabelPlaces();
    // Stops here on a mismatch, because the loop uses one index for both lists.
    ASSERT_EQ(places.size(), controls.size());
    for (size_t i = 0; i < controls.size(); ++i) {
      const port::TouchControls::Control& c = controls[i];
      const port::TouchControls::LabelPlace& p = places[i];
      // In the overlay's pixels the circle is half the control's radius; the ring takes its edge.
      const float cx = c.x / 2, cy = c.y / 2, inner = c.size / 2 - 1;
      // A disc is convex, so a box whose four corners lie inside it lies inside it whole.
      for (float x : {p.x0, p.x1})
        for (float y : {p.y0, p.y1})
          EXPECT_LE(std::hypot(x - cx, y - cy), inner) << c.label << " at " << s.w << "x" << s.h;
    }
  }
}

TEST(TouchOverlay, OpacityScalesTheControlsButNotThePanel) {
  const struct {
    const char* file;
    uint32_t fill;  // a face's idle fill
    uint32_t stick;
  } kCases[] = {{"", 64, 26}, {"opacity=0.2\n", 13, 5}};
  for (const auto& c : kCases) {
    SCOPED_TRACE(c.file);
    Rig rig;
    rig.touch.ReadLayout(c.file);
    rig.touch.SetMode(1);
    std::vector<uint32_t> pixels;
    int w = 0, h = 0;
    ASSERT_TRUE(rig.touch.TakePicture(pixels, w, h));
    const auto& kick = rig.Named("b2");
    // The place is off the centre, where the fill is seen without anything drawn over it; the
    // stick is sampled in the same way.
    EXPECT_EQ(AlphaAt(pixels, w, kick.x, kick.y - 0.6f * kick.size), c.fill);
    EXPECT_EQ(AlphaAt(pixels, w, rig.touch.StickX(), rig.touch.StickY() - 0.7f * rig.touch.StickRadius()), c.stick);
    rig.touch.EditStart();
    ASSERT_TRUE(rig.touch.TakePicture(pixels, w, h));
    const auto button = rig.touch.Panel()[0];
    // One number serves both layouts, which is what shows that the panel ignores their opacity.
    EXPECT_EQ(AlphaAt(pixels, w, button.x + 2, button.y + 2), 243u);  // 0.9 over the 0.55 backdrop: 230 + 140 x 25 / 255
  }
}

// What the window writes for TOUCHSHOT=: the overlay over grey 90.
std::vector<uint8_t> Shot(port::TouchControls& touch, const std::string& name, int& w, int& h) {
  std::vector<uint32_t> pixels;
  // Checks here are EXPECT, since ASSERT returns without a value and does not compile in a
  // function that returns one.
  EXPECT_TRUE(touch.TakePicture(pixels, w, h));
  const char* tmp = std::getenv("TEST_TMPDIR");
  const std::string path = std::string(tmp ? tmp : "/tmp") + "/" + name + ".png";
  // Written to a file and read back, so the comparison covers the PNG as well as the blending.
  EXPECT_TRUE(port::WriteTouchShot(path, pixels, w, h));
  std::vector<uint8_t> rgb;
  EXPECT_TRUE(testsupport::ReadRgbPng(path, w, h, rgb));
  return rgb;
}

TEST(TouchOverlay, PlayAndEditPicturesMatchTheKeptOnes) {
  Rig rig;
  const auto& guard = rig.Named("b0");
  rig.Down(1, guard.x, guard.y);
  rig.Down(2, rig.touch.StickX() + 100, rig.touch.StickY() - 100);
  int w = 0, h = 0;
  std::vector<uint8_t> rgb = Shot(rig.touch, "touch_overlay_play", w, h);
  EXPECT_EQ(w, 800);
  EXPECT_EQ(h, 450);
  EXPECT_TRUE(testsupport::MatchesGolden("touch_overlay_play", rgb, w, h));

  // The editor opens on the state the play picture left, so the kept edit picture depends on all
  // the steps above.
  rig.touch.EditStart();
  const auto& punch = rig.Named("b1");
  // A third finger number, because fingers 1 and 2 have not been lifted.
  rig.Down(3, punch.x, punch.y);
  rig.Up(3);
  rig.touch.EditAct(port::TouchControls::kActSizeUp);
  rig.touch.EditAct(port::TouchControls::kActOpacityDown);
  rgb = Shot(rig.touch, "touch_overlay_edit", w, h);
  EXPECT_TRUE(testsupport::MatchesGolden("touch_overlay_edit", rgb, w, h));
}

TEST(TouchShot, LaysTheOverlayOverGrey) {
  const std::vector<uint32_t> overlay = {0, Rgba(191, 191, 191, 191), Rgba(255, 0, 10, 255), Rgba(250, 250, 250, 1)};
  // For the second pixel the grey adds 90 x 64 / 255 = 22.6, cut to 22, and 191 + 22 = 213. The
  // last would come to 250 + 89 = 339 and stops at 255 instead of running into the next colour.
  const std::vector<uint32_t> want = {Rgba(90, 90, 90, 255), Rgba(213, 213, 213, 255), Rgba(255, 0, 10, 255),
                                      Rgba(255, 255, 255, 255)};
  EXPECT_EQ(port::TouchShotPixels(overlay), want);
  const char* tmp = std::getenv("TEST_TMPDIR");
  const std::string path = std::string(tmp ? tmp : "/tmp") + "/touch_shot_empty.png";
  EXPECT_FALSE(port::WriteTouchShot(path, {}, 0, 0));
  EXPECT_FALSE(port::WriteTouchShot(path, overlay, 3, 3));  // the size does not match the pixels
}

}  // namespace
