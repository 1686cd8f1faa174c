// The notice strip drawn headless: its slide from nothing to its full height, its height in each
// arrangement, and nothing drawn outside the part shown.
#include <gtest/gtest.h>

#include <imgui.h>

#include "launcher/pages/notice_strip.h"
#include "launcher/ui/theme.h"
#include "launcher/ui/widgets.h"
#include "tests/support/launcher_harness.h"

namespace {

// Two seconds of frames on the clock, long past the end of the slide; the heights seen in order.
std::vector<float> slide(testsupport::LauncherHarness& harness, const std::function<float()>& strip) {
  std::vector<float> heights;
  for (int i = 0; i < 120; ++i) {
    // The clock moves before the frame, so even the first height belongs to a slide already 1/60
    // second old.
    harness.clock().advance(1.0 / 60);
    float v = 0;
    harness.frame([&] { v = strip(); });
    heights.push_back(v);
  }
  return heights;
}

TEST(notice_strip, SlidesInToFiftyEightBesideButtons36High) {
  testsupport::LauncherHarness harness(800, 300);
  ASSERT_TRUE(harness.ok());
  std::vector<float> heights = slide(harness, [] {
    return launcher::notice_strip("##update", 800, "A new version is ready", "", true, ImVec2(220, 36), [](ImVec2) {
      ui::button("Later", ui::Kind::on_notice, 100, true, 36);
    });
  });
  // front() and back() need a filled vector, and the loop needs neighbours to compare.
  ASSERT_GE(heights.size(), 3u);
  EXPECT_LT(heights.front(), 58.0f) << "a new strip starts small";
  for (size_t i = 1; i < heights.size(); ++i) EXPECT_GE(heights[i], heights[i - 1]);
  // An exact comparison: the slide must end on its full height, 22 more than the buttons, and not
  // just close to it.
  EXPECT_EQ(heights.back(), 58.0f);
}

TEST(notice_strip, StackedStripWithoutTextIsShorterByTheTextAndItsGap) {
  testsupport::LauncherHarness harness(800, 300);
  ASSERT_TRUE(harness.ok());
  // Each call takes its own id, so that the second strip does not carry on from the first one's
  // finished slide. The last height is returned by value, as the vector it comes from is gone
  // after the call.
  auto stacked = [&](const char* id, const char* text) {
    return slide(harness, [=] {
      return launcher::notice_strip(id, 500, "Message", text, false, ImVec2(200, 36), nullptr);
    }).back();
  };
  float with_text = stacked("##with", "The servers are down tonight.");
  float without = stacked("##without", "");
  float text_h = 0;
  // Measured inside a frame, with the font and size the strip's text is expected to have.
  harness.frame([&] { text_h = ui::text_size("The servers are down tonight.", ui::Font::regular, 12.5f).y; });
  // The 2 is the gap between the message and the text; a pixel of difference is allowed for
  // rounding.
  EXPECT_NEAR(with_text - without, text_h + 2, 1.0f);
}

TEST(notice_strip, NothingIsDrawnOutsideTheHeightShown) {
  testsupport::LauncherHarness harness(640, 400);
  ASSERT_TRUE(harness.ok());
  const float y0 = 100;
  float v = 0;
  auto body = [&] {
    ImGui::SetCursorScreenPos(ImVec2(0, y0));
    v = launcher::notice_strip("##message", 640, "Tonight's tournament", "Sign up on the online page.", true,
                               ImVec2(120, 36), [](ImVec2) { ui::button("Open", ui::Kind::on_notice, 120, true, 36); });
    EXPECT_EQ(ImGui::GetCursorScreenPos().y, y0) << "the strip leaves the cursor where it was";
  };
  const uint32_t background = ui::palette()->background;
  // Four frames are about 0.07 seconds, early enough to catch the strip while it is still sliding.
  for (int frame = 0; frame < 4; ++frame) {
    harness.clock().advance(1.0 / 60);
    harness.frame(body);
    std::vector<uint32_t> pixels = harness.pixels();
    ASSERT_FALSE(pixels.empty());
    ASSERT_GT(v, 0.0f);
    // The casts drop the fraction: a height of 20.6 gives end = 120, so row 120 must already be
    // plain background.
    int top = static_cast<int>(y0), end = static_cast<int>(y0 + v);
    for (int y = 0; y < 400; ++y) {
      if (y >= top && y < end) continue;
      // Every seventh column is enough to find a stray drawing and keeps the test quick.
      for (int x = 0; x < 640; x += 7) {
        ASSERT_EQ(harness.pixel(pixels, x, y), background) << "frame " << frame << " at " << x << "," << y;
      }
    }
    // The last row shown, near the left edge and away from the text and button, must already have
    // the strip's colour.
    EXPECT_EQ(harness.pixel(pixels, 5, end - 1), ui::notice_color()) << "the part shown is the strip's bottom";
  }
}

}  // namespace
