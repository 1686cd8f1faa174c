// The refresh clock's arithmetic, fed with refresh times as a display link would call them back:
// the smoothed period, the lead, the grid it predicts on and the staleness that stops it guessing.
#include "shared/sdl/refresh_clock.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <memory>

#include "tests/support/fed_display_links.h"

namespace rs = recomp::sdl;

namespace {

constexpr uint64_t kMs = 1000000;


}  // namespace

TEST(RefreshClock, LeadFromTheSetting) {
  struct Case {
    const char* text;
    double ms;
  } cases[] = {{nullptr, 5}, {"", 5}, {"0", 0}, {"-4", 0}, {"20", 12}, {"2.5", 2.5}, {"nan", 0}, {"junk", 0}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.text ? c.text : "(unset)");
    EXPECT_DOUBLE_EQ(rs::LeadFromSetting(c.text), c.ms * 1e6);
  }
}

TEST(RefreshClock, SmoothsThePeriodAndPassesOverMissedRefreshes) {
  rs::RefreshRecord record(0);
  uint64_t t = 1000 * kMs;
  record.Record(double(t));
  EXPECT_EQ(record.Period(), 0) << "one refresh is no interval";
  t += 16 * kMs;
  record.Record(double(t));
  EXPECT_DOUBLE_EQ(record.Period(), 16e6);
  t += 17 * kMs;
  record.Record(double(t));
  EXPECT_DOUBLE_EQ(record.Period(), 16015625.0);
  t += 33 * kMs;  // a refresh that was missed
  record.Record(double(t));
  EXPECT_DOUBLE_EQ(record.Period(), 16015625.0);
  EXPECT_EQ(record.LastRefresh(), t);
  EXPECT_EQ(record.Count(), 4);
  // Not later than the latest: changes nothing.
  record.Record(double(t));
  record.Record(double(t - kMs));
  record.Record(0);
  record.Record(-5);
  EXPECT_EQ(record.Count(), 4);
  EXPECT_EQ(record.LastRefresh(), t);
}

TEST(RefreshClock, TakesTheLeadOffEachRefresh) {
  rs::RefreshRecord record(5e6);
  record.Record(100e6);
  EXPECT_EQ(record.LastRefresh(), 95 * kMs);
  rs::RefreshRecord early(5e6);
  early.Record(3e6);  // the lead is not smaller than the time: kept as it is
  EXPECT_EQ(early.LastRefresh(), 3 * kMs);
  EXPECT_DOUBLE_EQ(rs::RefreshTicksFromHost(1000, 500, 300, 2.0), 1400.0);
  EXPECT_DOUBLE_EQ(rs::RefreshTicksFromHost(1000, 300, 500, 2.0), 600.0);
}

TEST(RefreshClock, PredictsOnTheGridFromTheThirtiethRefreshUntilItGoesStale) {
  rs::RefreshRecord record(0);
  const uint64_t start = 1000 * kMs, period = 16 * kMs;
  uint64_t next = 0;
  double p = 0;
  uint64_t last = 0;
  for (int i = 0; i < 30; ++i) {
    last = start + uint64_t(i) * period;
    EXPECT_FALSE(record.Predict(last, next, p)) << "after " << i << " refreshes";
    record.Record(double(last));
  }
  struct Case {
    int64_t nowFromLast;
    bool usable;
    int64_t nextFromLast;
  } cases[] = {
      {1, true, 16 * int64_t(kMs)},
      {0, true, 16 * int64_t(kMs)},
      {-1, true, 0},  // the latest refresh itself is the first grid point after now
      {-20 * int64_t(kMs), true, -16 * int64_t(kMs)},
      {40 * int64_t(kMs), true, 48 * int64_t(kMs)},
      {64 * int64_t(kMs), true, 80 * int64_t(kMs)},
      {64 * int64_t(kMs) + 1, false, 0},  // four periods without a refresh: stale
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.nowFromLast);
    next = 7;
    p = 7;
    ASSERT_EQ(record.Predict(uint64_t(int64_t(last) + c.nowFromLast), next, p), c.usable);
    if (c.usable) {
      EXPECT_EQ(int64_t(next) - int64_t(last), c.nextFromLast);
      EXPECT_DOUBLE_EQ(p, 16e6);
    } else {
      EXPECT_EQ(next, 7u) << "outputs untouched";
      EXPECT_EQ(p, 7);
    }
  }
}

// Without a screen to follow (here: no video at all) this system has no display link; its links
// under an X server are the UnderX tests'.
TEST(RefreshClock, WithoutAScreenThisSystemHasNoDisplayLinkSoTheClockStaysStoppedQuietly) {
  EXPECT_FALSE(rs::SystemDisplayLinks().Present());
  rs::RefreshClock clock;
  ::testing::internal::CaptureStderr();
  clock.Stop();
  clock.Start(SomeWindow());
  clock.Start(nullptr);
  EXPECT_EQ(::testing::internal::GetCapturedStderr(), "");
  EXPECT_FALSE(clock.Started());
  uint64_t next = 0;
  double period = 0;
  EXPECT_FALSE(clock.Next(1, next, period));
  EXPECT_EQ(clock.Lead(), 0);
  EXPECT_TRUE(rs::RefreshClock::FollowsWindows());
}

TEST(RefreshClock, FollowsThroughALinkAndStartsAfreshEachTime) {
  FedLinks links;
  rs::RefreshClock clock(links);
  const char* kept = std::getenv("RECOMP_SCREEN_LEAD_MS");
  const std::string keptText = kept ? kept : "";
  setenv("RECOMP_SCREEN_LEAD_MS", "2.5", 1);
  clock.Start(nullptr);
  EXPECT_FALSE(clock.Started()) << "no window";
  clock.Start(SomeWindow());
  if (kept) setenv("RECOMP_SCREEN_LEAD_MS", keptText.c_str(), 1); else unsetenv("RECOMP_SCREEN_LEAD_MS");
  ASSERT_TRUE(clock.Started());
  EXPECT_DOUBLE_EQ(clock.Lead(), 2.5e6);
  std::shared_ptr<rs::RefreshRecord> first = links.record;
  for (int i = 0; i < 30; ++i) first->Record(double(1000 * kMs + uint64_t(i) * 16 * kMs));
  uint64_t next = 0;
  double period = 0;
  const uint64_t last = first->LastRefresh();
  ASSERT_TRUE(clock.Next(last + 1, next, period));
  EXPECT_EQ(next, last + 16 * kMs);

  clock.Start(SomeWindow());
  EXPECT_NE(links.record, first) << "a restart begins with a fresh record";
  EXPECT_FALSE(clock.Next(last + 1, next, period));
  clock.Stop();
  EXPECT_FALSE(clock.Started());
  EXPECT_EQ(clock.Lead(), 0);
  first->Record(double(2000 * kMs));  // a callback after the stop still finds its record

  links.makes = false;
  ::testing::internal::CaptureStderr();
  clock.Start(SomeWindow());
  EXPECT_EQ(::testing::internal::GetCapturedStderr(),
            "sync to the screen: the screen's refreshes can't be followed (no display link)\n");
  EXPECT_FALSE(clock.Started());
}
