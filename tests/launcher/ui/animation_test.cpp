// Animated values and the frames the event loop is asked to draw without waiting.
#include <gtest/gtest.h>

#include <cmath>

#include "launcher/ui/animation.h"

namespace {

// Ids of this file only; the store is never pruned.
constexpr uint32_t kId = 0xA11E0000;

TEST(ui_animation, NewValueStartsAtItsTargetThenEasesAndSnaps) {
  ui::begin_frame(0.016f);
  while (ui::frames_wanted() > 0) ui::begin_frame(0.016f);
  ui::begin_frame(0.016f);
  EXPECT_EQ(ui::animate(kId, 1.0f, 22.0f), 1.0f);
  EXPECT_FALSE(ui::animating());

  float v = ui::animate(kId, 0.0f, 22.0f);
  EXPECT_NEAR(v, std::exp(-0.016f * 22.0f), 1e-5f);
  EXPECT_TRUE(ui::animating());

  // A long frame moves as far as a tenth of a second would.
  ui::begin_frame(5.0f);
  EXPECT_FLOAT_EQ(ui::frame_time(), 0.1f);
  float after = ui::animate(kId, 0.0f, 22.0f);
  EXPECT_NEAR(after, v * std::exp(-0.1f * 22.0f), 1e-5f);

  // Within 0.002 of the target it lands there and stops moving.
  ui::begin_frame(0.1f);
  for (int i = 0; i < 20 && ui::animate(kId, 0.0f, 22.0f) != 0.0f; ++i) ui::begin_frame(0.1f);
  ui::begin_frame(0.1f);
  EXPECT_EQ(ui::animate(kId, 0.0f, 22.0f), 0.0f);
  EXPECT_FALSE(ui::animating());
}

TEST(ui_animation, SetValueMovesOnlyWhenItChanges) {
  ui::begin_frame(0.016f);
  while (ui::frames_wanted() > 0) ui::begin_frame(0.016f);
  ui::begin_frame(0.016f);
  ui::set_value(kId + 1, 0.5f);
  EXPECT_TRUE(ui::animating());
  ui::begin_frame(0.016f);
  ui::set_value(kId + 1, 0.5f);
  EXPECT_FALSE(ui::animating());
  EXPECT_EQ(ui::animate(kId + 1, 0.5f, 30.0f), 0.5f);
}

TEST(ui_animation, RequestedFramesAreRaisedNeverLoweredAndCountedOff) {
  while (ui::frames_wanted() > 0) ui::begin_frame(0.016f);
  ui::request_frames(3);
  ui::request_frames(1);
  EXPECT_EQ(ui::frames_wanted(), 3);
  for (int frame = 0; frame < 3; ++frame) {
    ui::begin_frame(0.016f);
    EXPECT_TRUE(ui::animating()) << frame;
  }
  ui::begin_frame(0.016f);
  EXPECT_FALSE(ui::animating());
}

}  // namespace
