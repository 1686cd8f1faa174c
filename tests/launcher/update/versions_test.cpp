/*
 * Holds the updater's ordering of version texts to a table of pairs, each compared in both
 * directions.
 */
#include <gtest/gtest.h>

#include "launcher/update/updater.h"

using launcher::Updater;

TEST(versions, OrderOfVersionTexts) {
  struct Case {
    const char* a;
    const char* b;
    // The exact result for a against b, -1, 0 or 1; another number of the same sign fails.
    int order;
  };
  // Number parts rank by value, not as text: 1.10 is above 1.9 because 10 > 9, and rc.2 is below
  // rc.10.
  const Case cases[] = {
      {"V1.2", "1.2.0", 0},
      {"v1.0", "1.0.0.0", 0},
      {"1.10", "1.9", 1},
      {"2.0", "1.99.99", 1},
      {"01.2", "1.2", 0},
      {"1.0.0-rc.1", "1.0.0", -1},
      {"1.0.0-alpha", "1.0.0-alpha.1", -1},
      {"1.0.0-alpha.1", "1.0.0-beta", -1},
      {"1.0.0-2", "1.0.0-rc", -1},
      {"1.0.0-rc.2", "1.0.0-rc.10", -1},
      {"1.0-", "1.0", -1},
      {"1..2", "1.0.2", 1},
      {"1.", "1", 0},
      {"", "", 0},
      {"", "0.1", -1},
      {"vv1", "v1", 1},
      {"1.0+build", "1.0", 1},
      {"0.4.0", "0.4.1", -1},
      {"0.4.0", "0.4.0", 0},
      // Parts beyond 64 bits all read as the largest value, and still order above smaller numbers.
      {"1.99999999999999999999", "1.18446744073709551615", 0},
      {"1.99999999999999999999", "1.18446744073709551614", 1},
      {"1.0.0-99999999999999999999", "1.0.0-x", -1},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(Updater::compare_versions(c.a, c.b), c.order) << c.a << " vs " << c.b;
    // Swapping the texts must negate the result, so equal pairs have to give 0 both ways.
    EXPECT_EQ(Updater::compare_versions(c.b, c.a), -c.order) << c.b << " vs " << c.a;
  }
}
