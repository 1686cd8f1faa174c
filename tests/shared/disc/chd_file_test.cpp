// The CHD hunk reader on chdman's plain (non-CD) images of the test disc's ISO, one per codec.
#include "shared/disc/chd_file.h"

#include <gtest/gtest.h>

#include <cstring>

#include "tests/support/disc_test_util.h"

namespace {

// The parameter is the codec part of the image's file name.
class PlainChd : public ::testing::TestWithParam<const char*> {};

TEST_P(PlainChd, HunksHoldTheIsoBytes) {
  const auto iso = disctest::Load(disctest::Built("testdisc.iso"));
  port::ChdFile chd;
  std::string error;
  ASSERT_TRUE(chd.Open(disctest::Built(std::string("testdisc-raw-") + GetParam() + ".chd"), &error)) << error;
  ASSERT_EQ(chd.HunkBytes(), 8192u);
  ASSERT_EQ(chd.LogicalBytes(), iso.size());
  // Rounds up, so a last part shorter than 8192 bytes still gets a hunk.
  ASSERT_EQ(chd.HunkCount(), (iso.size() + 8191) / 8192);
  std::vector<uint8_t> hunk(8192);
  for (uint32_t h = 0; h < chd.HunkCount(); ++h) {
    ASSERT_TRUE(chd.ReadHunk(h, hunk.data())) << "hunk " << h;
    // The last hunk may reach past the end of the ISO; only the bytes that the ISO has are
    // compared.
    const size_t n = std::min<size_t>(8192, iso.size() - size_t(h) * 8192);
    ASSERT_EQ(0, std::memcmp(hunk.data(), &iso[size_t(h) * 8192], n)) << "hunk " << h;
  }
  // Hunks count from 0, so the hunk count itself is the first invalid number.
  EXPECT_FALSE(chd.ReadHunk(chd.HunkCount(), hunk.data()));
  std::string meta;
  EXPECT_FALSE(chd.Metadata(0x43485432, 0, &meta));
}

INSTANTIATE_TEST_SUITE_P(Codecs, PlainChd, ::testing::Values("zlib", "lzma", "huff", "flac", "none"));

TEST(ChdFile, MetadataByTagAndIndex) {
  port::ChdFile chd;
  std::string error, meta;
  ASSERT_TRUE(chd.Open(disctest::Built("testdisc.chd"), &error)) << error;
  // The index counts from 0 among the entries with this tag: 1 finds track 2, and 2 is past the
  // end. A different tag finds nothing even at index 0.
  ASSERT_TRUE(chd.Metadata(0x43485432, 1, &meta));
  EXPECT_EQ(meta.rfind("TRACK:2 TYPE:AUDIO", 0), 0u) << meta;
  EXPECT_FALSE(chd.Metadata(0x43485432, 2, &meta));
  EXPECT_FALSE(chd.Metadata(0x43485452, 0, &meta));
}

}  // namespace
