/*
 * Checks the date conversion behind backup records and the saved state of the BIOS services. Dates
 * count minutes from the start of 1980, with the year given as an offset from it. The second half
 * works on state shared by the whole process, so it uninstalls the services before filling that
 * state.
 */
#include "console/boot/backup_services.h"

#include <gtest/gtest.h>

#include "console/boot/hle.h"

using namespace nemrecomp;

TEST(BackupDates, ConversionPair) {
  // 20 years with 5 leap days are 7305 days; 59 more lead to 29 February, and 7364 * 1440 =
  // 10604160.
  EXPECT_EQ(hle::DateToMinutes(20, 2, 29, 0, 0), 10604160u);
  const hle::GuestDate d = hle::MinutesToDate(10604160);
  EXPECT_EQ(d.year, 20);
  EXPECT_EQ(d.month, 2);
  EXPECT_EQ(d.day, 29);
  EXPECT_EQ(d.hour, 0);
  EXPECT_EQ(d.minute, 0);
  // 7364 days are exactly 1052 weeks, so the weekday equals that of the first day, 2.
  EXPECT_EQ(d.weekday, 2);
}

TEST(BackupDates, OutOfRangeFieldsAreClamped) {
  EXPECT_EQ(hle::DateToMinutes(5, 13, 1, 0, 0), hle::DateToMinutes(5, 12, 1, 0, 0));
  EXPECT_EQ(hle::DateToMinutes(5, 0, 0, 0, 0), hle::DateToMinutes(5, 1, 1, 0, 0));
  EXPECT_EQ(hle::DateToMinutes(0, 1, 1, 0, 0), 0u);
  // 1980-01-01 was a Tuesday.
  EXPECT_EQ(hle::MinutesToDate(0).weekday, 2);
  // 2000 is a leap year, 2100 is not.
  EXPECT_EQ(hle::MinutesToDate(hle::DateToMinutes(20, 3, 1, 0, 0) - 1).day, 29);
  EXPECT_EQ(hle::MinutesToDate(hle::DateToMinutes(120, 3, 1, 0, 0) - 1).day, 28);
  for (u32 m : {0u, 59u, 1439u, 1440u, 525600u * 3 + 77u, 20000000u}) {
    const hle::GuestDate d = hle::MinutesToDate(m);
    EXPECT_EQ(hle::DateToMinutes(d.year, d.month, d.day, d.hour, d.minute), m) << m;
  }
}

TEST(StartUpState, BiosSectionRoundTripsAndRefusesAHugeCount) {
  hle::Uninstall();
  hle::KeptUnlockValues() = {1, 2, 3};
  auto w = Archive::Writer();
  hle::Serialize(w);
  ASSERT_EQ(std::string(w.data.begin(), w.data.begin() + 4), "SOIB");
  EXPECT_EQ(w.data.size(), 4 + 1 + 4 * 4 + 8 + 12u);
  hle::KeptUnlockValues().clear();
  auto r = Archive::Reader(w.data);
  hle::Serialize(r);
  EXPECT_TRUE(r.Ok());
  EXPECT_EQ(hle::KeptUnlockValues(), (std::vector<u32>{1, 2, 3}));

  // The count occupies bytes 21 to 28, lowest byte first, after 4 + 1 + 16 bytes. The two writes
  // turn 3 into 0xFF000000000000FF, which must be refused before anything is allocated for it.
  std::vector<u8> bad = w.data;
  bad[21] = 0xFF;  // the count's top byte
  bad[28] = 0xFF;
  auto rb = Archive::Reader(bad);
  hle::Serialize(rb);
  EXPECT_FALSE(rb.Ok());
  // A refused section leaves the earlier values in place.
  EXPECT_EQ(hle::KeptUnlockValues(), (std::vector<u32>{1, 2, 3}));
}
