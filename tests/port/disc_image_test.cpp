// Disc images: the test disc as chdman, the CUE/BIN packer and genisoimage wrote it, and the
// layout rules of CUE sheets, single files and CHD track lists on small made-up images.
#include "port/disc_image.h"

#include <gtest/gtest.h>

#include <cstring>

#include "tests/port/disc_test_util.h"

using disctest::Built;
using disctest::Load;
using port::DiscImage;

namespace {

struct Layout {
  int number;
  bool audio;
  uint32_t start, last, sectorSize, dataOffset;
};

void ExpectTracks(const DiscImage& image, const std::vector<Layout>& want, int leadOut) {
  ASSERT_EQ(image.tracks.size(), want.size());
  for (size_t i = 0; i < want.size(); ++i) {
    SCOPED_TRACE("track " + std::to_string(i));
    const DiscImage::Track& t = image.tracks[i];
    EXPECT_EQ(t.number, want[i].number);
    EXPECT_EQ(t.audio, want[i].audio);
    EXPECT_EQ(t.start, want[i].start);
    EXPECT_EQ(t.last, want[i].last);
    EXPECT_EQ(t.sectorSize, want[i].sectorSize);
    EXPECT_EQ(t.dataOffset, want[i].dataOffset);
  }
  EXPECT_EQ(image.leadOut, leadOut);
}

// The test disc: 178 data sectors in track 1, then a 150-sector pregap and 750 sectors of tone.
const std::vector<Layout> kTestDisc = {{1, false, 150, 327, 2352, 16}, {2, true, 478, 1227, 2352, 16}};

class TestDiscImage : public ::testing::TestWithParam<const char*> {};

// Every sector of both tracks must come back as the BIN files hold it: data unchanged, audio in the
// BIN's little-endian order although the CHD keeps it big-endian.
TEST_P(TestDiscImage, ReadsBackTheBinFiles) {
  const auto track1 = Load(Built("testdisc (Track 1).bin"));
  const auto track2 = Load(Built("testdisc (Track 2).bin"));
  ASSERT_EQ(track1.size(), 178u * 2352);
  DiscImage image;
  ASSERT_TRUE(image.Open(Built(GetParam()))) << image.error;
  ExpectTracks(image, kTestDisc, 1228);
  uint8_t sector[2352];
  for (uint32_t s = 0; s < 178; ++s) {
    ASSERT_TRUE(image.ReadRaw(image.tracks[0], s, sector)) << s;
    ASSERT_EQ(0, std::memcmp(sector, &track1[s * 2352], 2352)) << "data sector " << s;
  }
  for (uint32_t s = 0; s < 750; ++s) {
    ASSERT_TRUE(image.ReadRaw(image.tracks[1], s, sector)) << s;
    ASSERT_EQ(0, std::memcmp(sector, &track2[(150 + s) * 2352], 2352)) << "audio sector " << s;
  }
  EXPECT_FALSE(image.ReadRaw(image.tracks[0], 178, sector));
  EXPECT_FALSE(image.ReadRaw(image.tracks[1], 750, sector));
  // An odd byte count leaves the unpaired last byte alone.
  uint8_t three[3] = {0xAA, 0xAA, 0xAA};
  ASSERT_TRUE(image.Read(image.tracks[1], 10, 0, 3, three));
  EXPECT_EQ(three[0], track2[160 * 2352]);
  EXPECT_EQ(three[1], track2[160 * 2352 + 1]);
  if (image.chd) {
    EXPECT_EQ(three[2], 0xAA);
  }
}

INSTANTIATE_TEST_SUITE_P(Images, TestDiscImage,
                         ::testing::Values("testdisc.cue", "testdisc.chd", "testdisc-cdzl.chd", "testdisc-cdlz.chd",
                                           "testdisc-cdfl.chd", "testdisc-none.chd"));

TEST(DiscImage, IsoImageIsOneTrackOfUserData) {
  const auto iso = Load(Built("testdisc.iso"));
  DiscImage image;
  ASSERT_TRUE(image.Open(Built("testdisc.iso")));
  ExpectTracks(image, {{1, false, 150, 327, 2048, 0}}, 328);
  uint8_t user[2048];
  for (uint32_t a = 150; a < 328; ++a) {
    ASSERT_TRUE(image.ReadUserData(a, user));
    ASSERT_EQ(0, std::memcmp(user, &iso[(a - 150) * 2048], 2048)) << a;
  }
  // The raw form puts the stored bytes behind 16 zero bytes and rebuilds nothing.
  uint8_t raw[2352];
  std::memset(raw, 0xEE, sizeof raw);
  ASSERT_TRUE(image.ReadRaw(image.tracks[0], 3, raw));
  for (int i = 0; i < 16; ++i) EXPECT_EQ(raw[i], 0) << i;
  EXPECT_EQ(0, std::memcmp(raw + 16, &iso[3 * 2048], 2048));
  for (int i = 16 + 2048; i < 2352; ++i) EXPECT_EQ(raw[i], 0) << i;
}

TEST(DiscImage, UserDataOnlyFromDataTracks) {
  const auto track1 = Load(Built("testdisc (Track 1).bin"));
  for (const char* name : {"testdisc.cue", "testdisc.chd"}) {
    SCOPED_TRACE(name);
    DiscImage image;
    ASSERT_TRUE(image.Open(Built(name)));
    uint8_t user[2048];
    EXPECT_FALSE(image.ReadUserData(149, user));
    ASSERT_TRUE(image.ReadUserData(150, user));
    EXPECT_EQ(0, std::memcmp(user, &track1[16], 2048));
    EXPECT_EQ(0, std::memcmp(user, "KAVO KAVONEMBRA ", 16));
    EXPECT_TRUE(image.ReadUserData(327, user));
    EXPECT_FALSE(image.ReadUserData(328, user));   // the audio track's pregap belongs to no track
    EXPECT_FALSE(image.ReadUserData(478, user));   // audio
    EXPECT_FALSE(image.ReadUserData(1228, user));  // lead-out
  }
}

}  // namespace
