/*
 * Checks the HUD's starting state, its change counter and its log. That state lives as long as the
 * process and no test resets it, so the test of the starting values has to run first, and the
 * counter is compared with the value it had at the start of a test.
 */
#include "console/game_side/hud.h"

#include <gtest/gtest.h>

#include <cmath>
#include <cstdlib>

namespace {

using namespace nemrecomp;

// The log switch is read once, on the first change in the process: set it before any test runs.
const int kHudLogOn = ::setenv("NEMRECOMP_HUD_LOG", "1", 1);

TEST(Hud, StartsHiddenWithTheConsoleAspect) {
  EXPECT_EQ(TheHudDiagram().width, 0.0f);
  EXPECT_EQ(TheHudDiagram().xRange, 1.0f);
  EXPECT_EQ(TheHudDiagram().yRange, 1.0f);
  EXPECT_FLOAT_EQ(PictureAspect(), 1.3333334f);
  EXPECT_EQ(Look().x, 0.0f);
}

TEST(Hud, SerialMovesOnlyOnChange) {
  const std::vector<HudLine> lines = {{0.5f, 0.1f, 0, "ROUND 1"}, {0.1f, 0.9f, -1, "P1"}};
  const u64 start = HudSerial();
  SetHud(lines);
  SetHud(lines);
  EXPECT_EQ(HudSerial(), start + 1) << "the same lines twice count once";

  std::vector<HudLine> aligned = lines;
  aligned[1].align = 1;
  SetHud(aligned);
  EXPECT_EQ(HudSerial(), start + 2) << "align alone is a change";

  // Each of the two calls counts, because comparing a NaN with itself is false; the counter goes
  // from 2 to 4.
  const std::vector<HudLine> nan = {{std::nanf(""), 0, 0, "X"}};
  SetHud(nan);
  SetHud(nan);
  EXPECT_EQ(HudSerial(), start + 4) << "a NaN never equals";

  SetHudCircles({{0.5f, 0.5f, 0.1f, {255, 0, 0}, 1}});
  SetHudCircles({{0.5f, 0.5f, 0.1f, {255, 0, 0}, 1}});
  EXPECT_EQ(HudSerial(), start + 5);

  HudDiagram d;
  d.width = 0.3f;
  d.dots = {{1, 2, 0.5f, {0, 255, 0}, 0}};
  SetHudDiagram(d);
  SetHudDiagram(d);
  // The first diagram counts, its repeat does not, and this change to one dot does: 5 + 2 = 7.
  d.dots[0].filled = 1;
  SetHudDiagram(d);
  EXPECT_EQ(HudSerial(), start + 7);
  EXPECT_EQ(TheHudDiagram(), d);
}

TEST(Hud, LogsChangedLines) {
  ASSERT_EQ(kHudLogOn, 0);
  ::testing::internal::CaptureStderr();
  SetHud({{0, 0, 0, "A"}, {0, 0, 0, "B"}});
  // The repeat prints nothing, while clearing the lines is a change and prints an empty entry.
  SetHud({{0, 0, 0, "A"}, {0, 0, 0, "B"}});
  SetHud({});
  EXPECT_EQ(::testing::internal::GetCapturedStderr(), "hud: A | B\nhud: \n");
}

}  // namespace
