/*
 * Checks that the steady clock's two units fit together and that the manual clock moves by exactly
 * what a test adds.
 */
#include "port/netplay/net_clock.h"

#include <gtest/gtest.h>

#include "tests/support/manual_net_clock.h"

namespace {

TEST(NetClock, SteadyClockNeverRunsBackAndItsUnitsAgree) {
  const port::NetClock& clock = port::SteadyNetClock();
  const uint64_t ns = clock.Nanoseconds();
  const uint64_t ms = clock.Milliseconds();
  const uint64_t laterNs = clock.Nanoseconds();
  EXPECT_LE(ns, laterNs);
  // The millisecond reading was taken between the two nanosecond readings, so it must lie between
  // them once they are rounded down.
  EXPECT_LE(ns / 1000000, ms);
  EXPECT_LE(ms, laterNs / 1000000);
}

TEST(NetClock, ManualClockRunsLongTimersAtOnce) {
  testsupport::ManualNetClock clock;
  const port::NetClock& online = clock;
  const uint64_t start = online.Milliseconds();
  EXPECT_GT(start, 0u);
  clock.Advance(300000);
  EXPECT_EQ(online.Milliseconds(), start + 300000);
  clock.AdvanceNanoseconds(999999);
  // One nanosecond short of a whole millisecond, so the rounded-down reading stays.
  EXPECT_EQ(online.Milliseconds(), start + 300000);
  EXPECT_EQ(online.Nanoseconds(), (start + 300000) * 1000000 + 999999);
}

}  // namespace
