// The notification chime's samples, and playing it on SDL's dummy audio device.
#include <gtest/gtest.h>

#include <SDL.h>

#include <algorithm>
#include <cmath>
#include <cstdlib>

#include "launcher/platform/chime.h"

namespace {

TEST(chime, SamplesHoldTwoNotesAtThePeak) {
  std::vector<float> samples = launcher::chime_samples(44100, 0.35f);
  ASSERT_EQ(samples.size(), 27342u);
  float largest = 0;
  for (float s : samples) largest = std::max(largest, std::fabs(s));
  EXPECT_FLOAT_EQ(largest, 0.35f);

  // Before 5,733 only the first note sounds (the samples are it, scaled); there the second joins.
  auto first_note = [](int n) {
    double t = n / 44100.0;
    double tone = std::sin(2 * M_PI * 880 * t) + 0.25 * std::exp(-14 * t) * std::sin(2 * M_PI * 1760 * t);
    return tone * std::min(t / 0.006, 1.0) * std::exp(-7 * t);
  };
  const double scale = samples[1000] / first_note(1000);
  EXPECT_EQ(samples[0], 0.0f);
  for (int n = 5600; n <= 5733; ++n) EXPECT_NEAR(samples[n], scale * first_note(n), 1e-5) << n;
  EXPECT_GT(std::fabs(samples[5743] - scale * first_note(5743)), 1e-3);
  // The first note ends at half a second, the second runs to the end.
  EXPECT_NE(samples.back(), 0.0f);

  EXPECT_TRUE(launcher::chime_samples(0, 0.35f).empty());
  std::vector<float> small = launcher::chime_samples(1000, 1.0f);
  EXPECT_EQ(small.size(), 620u);
}

// The player is made once a process, so each case runs in a fresh copy of the test program.
TEST(chime, PlaysOnTheDummyDeviceAndRestartsInsteadOfQueuing) {
  GTEST_FLAG_SET(death_test_style, "threadsafe");
  EXPECT_EXIT(
      {
        setenv("SDL_AUDIODRIVER", "dummy", 1);
        const int whole = static_cast<int>(27342 * sizeof(float));
        launcher::play_chime();
        int one = launcher::chime_bytes_queued();
        launcher::play_chime();
        int two = launcher::chime_bytes_queued();
        std::exit(one >= 0 && one <= whole && two >= 0 && two <= whole ? 0 : 1);
      },
      testing::ExitedWithCode(0), "");
}

TEST(chime, WithoutADeviceNothingHappens) {
  GTEST_FLAG_SET(death_test_style, "threadsafe");
  EXPECT_EXIT(
      {
        setenv("SDL_AUDIODRIVER", "no-such-driver", 1);
        launcher::play_chime();
        launcher::play_chime();
        std::exit(launcher::chime_bytes_queued() == -1 ? 0 : 1);
      },
      testing::ExitedWithCode(0), "");
}

}  // namespace
