// The widget gallery at scales 1 and 2, saved as pictures to look at (widget_gallery_1.png and
// widget_gallery_2.png in the test's scratch folder), with a check that every widget drew.
#include <gtest/gtest.h>

#include <cstdlib>
#include <string>

#include "tests/support/launcher_harness.h"
#include "tests/support/widget_gallery.h"

namespace {

TEST(ui_widgets_gallery, DrawsAtScalesOneAndTwo) {
  for (float scale : {1.0f, 2.0f}) {
    SCOPED_TRACE(scale);
    testsupport::LauncherHarness harness(static_cast<int>(1280 * scale), static_cast<int>(720 * scale), scale);
    ASSERT_TRUE(harness.ok());
    testsupport::GalleryState state;
    // Long enough steps that the slides and fades are over by the last frame.
    for (int i = 0; i < 6; ++i) {
      harness.clock().advance(0.1);
      harness.frame([&] { testsupport::widget_gallery(state); });
    }
    for (const char* label : {"Play", "Delete", "Night Harbor II", "Press a key", "Full screen", "A new version is ready"}) {
      const ui::DrawnItem* item = harness.item(label);
      ASSERT_NE(item, nullptr) << label;
      EXPECT_LE(item->x + item->w, static_cast<float>(harness.width())) << label;
      EXPECT_LE(item->y + item->h, static_cast<float>(harness.height())) << label;
    }
    const char* tmp = std::getenv("TEST_TMPDIR");
    std::string folder = tmp ? tmp : "/tmp/";
    if (!folder.empty() && folder.back() != '/') folder += '/';
    EXPECT_TRUE(harness.save_png(folder + "widget_gallery_" + std::to_string(static_cast<int>(scale)) + ".png"));
  }
}

}  // namespace
