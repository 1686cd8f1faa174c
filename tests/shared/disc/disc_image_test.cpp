// Disc images: the test disc as chdman, the CUE/BIN packer and genisoimage wrote it, and the
// layout rules of CUE sheets, single files and CHD track lists on small made-up images.
#include "shared/disc/disc_image.h"

#include <gtest/gtest.h>

#include <cstring>
#include <functional>

#include "tests/support/disc_test_util.h"

using disctest::Built;
using disctest::Load;
using port::DiscImage;

namespace {

// Start and last are disc addresses, both inclusive, and in these tables track 1 starts at 150.
// {1, false, 150, 328, 2352, 16} therefore means 328 - 150 + 1 = 179 sectors of 2352 bytes whose
// user data begins at byte 16.
struct Layout {
  int number;
  bool audio;
  uint32_t start, last, sectorSize, dataOffset;
};

// The track count is asserted first because the loop indexes image.tracks by the expected size. A
// failed ASSERT returns from this helper only, so the calling test goes on with its next
// statement.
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

// The test disc: 179 data sectors in track 1, then a 150-sector pregap and 750 sectors of tone.
const std::vector<Layout> kTestDisc = {{1, false, 150, 328, 2352, 16}, {2, true, 479, 1228, 2352, 16}};

// The parameter is a file name that the test body hands to Built, so one body checks every packing
// of the same disc.
class TestDiscImage : public ::testing::TestWithParam<const char*> {};

// Every sector of both tracks must come back as the BIN files hold it: data unchanged, audio in the
// BIN's little-endian order although the CHD keeps it big-endian.
TEST_P(TestDiscImage, ReadsBackTheBinFiles) {
  const auto track1 = Load(Built("testdisc (Track 1).bin"));
  const auto track2 = Load(Built("testdisc (Track 2).bin"));
  // The data loop below compares up to byte 179 * 2352 of this buffer, so a shorter file has to
  // stop the test here.
  ASSERT_EQ(track1.size(), 179u * 2352);
  DiscImage image;
  ASSERT_TRUE(image.Open(Built(GetParam()))) << image.error;
  ExpectTracks(image, kTestDisc, 1229);
  uint8_t sector[2352];
  for (uint32_t s = 0; s < 179; ++s) {
    ASSERT_TRUE(image.ReadRaw(image.tracks[0], s, sector)) << s;
    ASSERT_EQ(0, std::memcmp(sector, &track1[s * 2352], 2352)) << "data sector " << s;
  }
  // ReadRaw counts sectors from the track's start at index 1, while the BIN file begins with the
  // 150-sector pregap. Sector 0 of the track is thus sector 150 of the file, and disc address 479
  // = 329 + 150.
  for (uint32_t s = 0; s < 750; ++s) {
    ASSERT_TRUE(image.ReadRaw(image.tracks[1], s, sector)) << s;
    ASSERT_EQ(0, std::memcmp(sector, &track2[(150 + s) * 2352], 2352)) << "audio sector " << s;
  }
  // Sector numbers run from 0 within a track. Sector 179 would be address 150 + 179 = 329, one
  // past the last data sector at 328, and 750 is likewise one past the end of the audio.
  EXPECT_FALSE(image.ReadRaw(image.tracks[0], 179, sector));
  EXPECT_FALSE(image.ReadRaw(image.tracks[1], 750, sector));
  // An odd byte count leaves the unpaired last byte alone.
  uint8_t three[3] = {0xAA, 0xAA, 0xAA};
  // The arguments after the track are the sector, the byte offset in it and the byte count. Sector
  // 10 of the audio lies at sector 150 + 10 = 160 of the BIN file.
  ASSERT_TRUE(image.Read(image.tracks[1], 10, 0, 3, three));
  EXPECT_EQ(three[0], track2[160 * 2352]);
  EXPECT_EQ(three[1], track2[160 * 2352 + 1]);
  // Only a CHD is held to the untouched third byte, since only there are audio bytes swapped in
  // pairs. The handle is what tells a CHD from the sheet here.
  if (image.chd) {
    EXPECT_EQ(three[2], 0xAA);
  }
}

// One sheet and five CHDs run through the same checks, so each must give the same tracks and the
// same bytes.
INSTANTIATE_TEST_SUITE_P(Images, TestDiscImage,
                         ::testing::Values("testdisc.cue", "testdisc.chd", "testdisc-cdzl.chd", "testdisc-cdlz.chd",
                                           "testdisc-cdfl.chd", "testdisc-none.chd"));

// An ISO stores only the 2048 user bytes of a sector, hence a data offset of 0. The addresses
// match those of the raw disc's first track, 150 to 328, with the lead-out right behind at 329.
TEST(DiscImage, IsoImageIsOneTrackOfUserData) {
  const auto iso = Load(Built("testdisc.iso"));
  DiscImage image;
  ASSERT_TRUE(image.Open(Built("testdisc.iso")));
  ExpectTracks(image, {{1, false, 150, 328, 2048, 0}}, 329);
  uint8_t user[2048];
  // ReadUserData takes a disc address, not a sector number within the track, so 150 comes off to
  // find the place in the file.
  for (uint32_t a = 150; a < 329; ++a) {
    ASSERT_TRUE(image.ReadUserData(a, user));
    ASSERT_EQ(0, std::memcmp(user, &iso[(a - 150) * 2048], 2048)) << a;
  }
  // The raw form puts the stored bytes behind 16 zero bytes and rebuilds nothing.
  uint8_t raw[2352];
  // The 0xEE fill proves that ReadRaw itself writes the zeros checked below; bytes it left alone
  // would show up as 0xEE.
  std::memset(raw, 0xEE, sizeof raw);
  ASSERT_TRUE(image.ReadRaw(image.tracks[0], 3, raw));
  for (int i = 0; i < 16; ++i) EXPECT_EQ(raw[i], 0) << i;
  EXPECT_EQ(0, std::memcmp(raw + 16, &iso[3 * 2048], 2048));
  // The user data ends at 16 + 2048 = 2064, which leaves 288 bytes up to 2352 that must be cleared
  // too.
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
    // Track 1 is stored as raw sectors, so the user data of its first sector begins 16 bytes into
    // the BIN file, behind the sync and header bytes.
    EXPECT_EQ(0, std::memcmp(user, &track1[16], 2048));
    EXPECT_EQ(0, std::memcmp(user, "KAVO KAVONEMBRA ", 16));
    // Address 328 is the last data sector. The pregap fills 329 to 478 and the audio begins at
    // 479, so the refusals below probe each border in turn.
    EXPECT_TRUE(image.ReadUserData(328, user));
    EXPECT_FALSE(image.ReadUserData(329, user));   // the audio track's pregap belongs to no track
    EXPECT_FALSE(image.ReadUserData(479, user));   // audio
    EXPECT_FALSE(image.ReadUserData(1229, user));  // lead-out
  }
}

}  // namespace

namespace {

using disctest::Scratch;
using disctest::SaveText;

TEST(DiscImage, ExtensionChoosesTheKindWithoutRegardToCase) {
  Scratch dir("disc-ext");
  std::filesystem::copy_file(Built("testdisc.chd"), dir / "disc.Chd");
  std::filesystem::copy_file(Built("testdisc.iso"), dir / "x.ISO");
  // The sheet names its data file without a folder, so the track must lie next to the sheet for
  // the open to find it.
  std::filesystem::copy_file(Built("testdisc (Track 1).bin"), dir / "track.bin");
  SaveText(dir / "DISC.CUE", "FILE \"track.bin\" BINARY\n  TRACK 01 MODE1/2352\n    INDEX 01 00:00:00\n");
  DiscImage chd, iso, cue;
  ASSERT_TRUE(chd.Open((dir / "disc.Chd").string()));
  // Each kind is recognised by something that the others would not give: a CHD handle, 2048-byte
  // sectors, or a list of data files. The sheet's last sector, 328, comes from the size of the
  // copied track.
  EXPECT_TRUE(chd.chd != nullptr);
  ASSERT_TRUE(iso.Open((dir / "x.ISO").string()));
  EXPECT_EQ(iso.tracks[0].sectorSize, 2048u);
  ASSERT_TRUE(cue.Open((dir / "DISC.CUE").string()));
  EXPECT_EQ(cue.files.size(), 1u);
  EXPECT_EQ(cue.tracks[0].last, 328u);
}

// A single file becomes one track of as many whole sectors as fit. A thousand raw sectors end at
// 150 + 1000 - 1 = 1149. For x.iso, 2048 * 10 + 100 bytes make ten sectors, and the 100 bytes left
// over are dropped, so the last is 159.
TEST(DiscImage, SingleFileSizes) {
  Scratch dir("disc-single");
  struct Case {
    const char* name;
    uint64_t size;
    bool opens;
    uint32_t last, sectorSize, dataOffset;
  };
  const Case cases[] = {
      {"game.bin", 2352 * 1000, true, 1149, 2352, 16},
      {"noext", 2352 * 1000, true, 1149, 2352, 16},
      {"x.iso", 2048 * 10 + 100, true, 159, 2048, 0},
      {"short.iso", 2000, false, 149, 2048, 0},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    // Only name and size decide the layout here, so files without real content will do.
    disctest::SparseFile(dir / c.name, c.size);
    DiscImage image;
    EXPECT_EQ(image.Open((dir / c.name).string()), c.opens);
    // This also holds for short.iso, whose open fails: 2000 bytes are less than one sector, yet
    // its track is still listed, with last = 149, one below its start, and the lead-out at 150.
    ASSERT_EQ(image.tracks.size(), 1u);
    EXPECT_EQ(image.tracks[0].start, 150u);
    EXPECT_EQ(image.tracks[0].last, c.last);
    EXPECT_EQ(image.tracks[0].sectorSize, c.sectorSize);
    EXPECT_EQ(image.tracks[0].dataOffset, c.dataOffset);
    EXPECT_EQ(image.leadOut, int(c.last + 1));
  }
  DiscImage missing;
  EXPECT_FALSE(missing.Open((dir / "missing.iso").string()));
}

TEST(DiscImage, CueSheetLayouts) {
  Scratch dir("disc-cue");
  // 60,000 sectors in one file; 1,000 in each of two more.
  disctest::SparseFile(dir / "one file (v1.0).bin", 2352ull * 60000);
  disctest::SparseFile(dir / "a.bin", 2352ull * 1000);
  disctest::SparseFile(dir / "b.bin", 2352ull * 1000);
  // Tracks and leadOut are compared only for sheets that open.
  struct Case {
    const char* name;
    std::string sheet;
    bool opens;
    std::vector<Layout> tracks;
    int leadOut;
  };
  // CUE times are minutes, seconds and frames, 75 frames to the second. INDEX 01 at 10:02:00 is
  // 602 * 75 = 45150, so track 2 starts at 45300 and track 1 runs to 45299; INDEX 00 does not end
  // it. Across files, each file follows the whole of the one before: b.bin begins at address 1150,
  // and 30 frames in gives 1180. For MODE2/2048, 2352000 / 2048 leaves 1148 whole sectors, ending
  // at 1297. MODE2/2336 is laid out like a raw mode 2 sector, 2352 bytes with data at 24.
  const Case cases[] = {
      {"pregap in the same file",
       "REM a comment\r\nFILE \"one file (v1.0).bin\" BINARY\r\n  TRACK 01 MODE1/2352\r\n    INDEX 01 00:00:00\r\n"
       "  TRACK 02 AUDIO\r\n    FLAGS DCP\r\n    INDEX 00 10:00:00\r\n    INDEX 01 10:02:00\r\n",
       true, {{1, false, 150, 45299, 2352, 16}, {2, true, 45300, 60149, 2352, 16}}, 60150},
      {"files end to end",
       "FILE a.bin BINARY\nTRACK 01 MODE2/2352\nINDEX 01 00:00:00\nFILE \"b.bin\" WAVE\nTRACK 02 AUDIO\n"
       "INDEX 01 00:00:30\n",
       true, {{1, false, 150, 1149, 2352, 24}, {2, true, 1180, 2149, 2352, 16}}, 2150},
      {"sector forms",
       "FILE a.bin BINARY\nTRACK 01 MODE2/2048\nINDEX 01 00:00:00\nFILE b.bin BINARY\nTRACK 02 MODE2/2336\n"
       "INDEX 01 00:00:00\n",
       true, {{1, false, 150, 1297, 2048, 0}, {2, false, 1298, 2297, 2352, 24}}, 2298},
      {"lower-case keywords and early INDEX ignored",
       "INDEX 01 00:00:05\nFILE a.bin BINARY\ntrack 01 audio\nTRACK 01 MODE1/2352\nINDEX 01 00:00:00\n"
       "index 01 00:00:07\n",
       true, {{1, false, 150, 1149, 2352, 16}}, 1150},
      {"no track", "FILE a.bin BINARY\n", false, {}, 1150},
      {"missing data file", "FILE nothere.bin BINARY\nTRACK 01 MODE1/2352\nINDEX 01 00:00:00\n", false, {}, 150},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    // Each pass overwrites the same sheet, so the image has to be a new object that holds nothing
    // of the pass before.
    SaveText(dir / "disc.cue", c.sheet);
    DiscImage image;
    ASSERT_EQ(image.Open((dir / "disc.cue").string()), c.opens);
    if (c.opens) ExpectTracks(image, c.tracks, c.leadOut);
  }
  // The byte offset of a track lies at its index 1 inside its file.
  SaveText(dir / "disc.cue", "FILE \"one file (v1.0).bin\" BINARY\nTRACK 01 MODE1/2352\nINDEX 01 00:00:00\n"
                             "TRACK 02 AUDIO\nINDEX 01 10:02:00\n");
  DiscImage image;
  ASSERT_TRUE(image.Open((dir / "disc.cue").string()));
  // For a sheet the offset is in bytes: 45150 * 2352 = 106,192,800. The 150 added to disc
  // addresses plays no part in it.
  EXPECT_EQ(image.tracks[1].offset, 45150ull * 2352);
  // Two tracks under one FILE line share a single entry, so the number of files does not follow
  // the number of tracks.
  EXPECT_EQ(image.files.size(), 1u);
}

TEST(DiscImage, CueUserDataStartsBehindTheSectorHeader) {
  Scratch dir("disc-cue-user");
  std::vector<uint8_t> bin(2352 * 4);
  // The pattern repeats every 256 bytes, and 2352 is no multiple of 256, so the four sectors
  // differ and a read from the wrong one cannot match.
  for (size_t i = 0; i < bin.size(); ++i) bin[i] = uint8_t(i * 7 + 3);
  disctest::Save(dir / "t.bin", bin);
  SaveText(dir / "t.cue", "FILE t.bin BINARY\nTRACK 01 MODE1/2352\nINDEX 01 00:00:00\n");
  DiscImage image;
  ASSERT_TRUE(image.Open((dir / "t.cue").string()));
  uint8_t user[2048];
  ASSERT_TRUE(image.ReadUserData(150, user));
  EXPECT_EQ(0, std::memcmp(user, &bin[16], 2048));
  // Address 153 is the fourth and last sector, 153 - 150 = 3, so its data lies at 3 * 2352 + 16 in
  // the file.
  ASSERT_TRUE(image.ReadUserData(153, user));
  EXPECT_EQ(0, std::memcmp(user, &bin[3 * 2352 + 16], 2048));
  EXPECT_FALSE(image.ReadUserData(154, user));
  EXPECT_FALSE(image.Read(image.tracks[0], 4, 0, 16, user));
  // Added to the start in 32 bits, this sector number wraps to 150 + 0xFFFFFFFF = 149, which is
  // below the track's last address. A range check that adds first would let it through.
  EXPECT_FALSE(image.Read(image.tracks[0], 0xFFFFFFFFu, 0, 16, user));
}

// The offsets of CHD tracks count frames inside the CHD, not bytes as they do for sheets. They can
// run ahead of the disc addresses, because padding between tracks takes up frames but no
// addresses.
struct ChdCase {
  const char* name;
  disctest::ChdLayout layout;
  bool opens;
  std::vector<Layout> tracks;
  std::vector<uint64_t> offsets;
  int leadOut;
};

TEST(DiscImage, ChdTrackLists) {
  const std::string data = "TRACK:1 TYPE:MODE1_RAW SUBTYPE:NONE FRAMES:1000";
  // The two audio lines differ only in PGTYPE, where the leading V says that the pregap's frames
  // are stored. FRAMES then includes them, which leaves 2000 - 150 = 1850 audible sectors, 1300 to
  // 3149, from CHD frame 1150. Without the V all 2000 follow the pregap, up to 3299, and are read
  // from frame 1000.
  const std::string audioStored = "TRACK:2 TYPE:AUDIO SUBTYPE:NONE FRAMES:2000 PREGAP:150 PGTYPE:VAUDIO PGSUB:RW POSTGAP:0";
  const std::string audioNotStored = "TRACK:2 TYPE:AUDIO SUBTYPE:NONE FRAMES:2000 PREGAP:150 PGTYPE:AUDIO PGSUB:RW POSTGAP:0";
  // A hunk of 19584 bytes holds eight frames of 2448. Seventeen frames need three such hunks, as
  // two hold only 16, and 4096 bytes are no whole number of frames. Tracks are padded to a
  // multiple of four frames in the CHD: after ten frames the next track begins at frame 12, though
  // its disc address is 160, directly after 159.
  const ChdCase cases[] = {
      {"stored pregap", {19584, 400, {data, audioStored}}, true,
       {{1, false, 150, 1149, 2352, 16}, {2, true, 1300, 3149, 2352, 16}}, {0, 1150}, 3150},
      {"pregap not stored", {19584, 400, {data, audioNotStored}}, true,
       {{1, false, 150, 1149, 2352, 16}, {2, true, 1300, 3299, 2352, 16}}, {0, 1000}, 3300},
      {"older CHTR lines", {19584, 400, {"TRACK:1 TYPE:MODE2_FORM1 SUBTYPE:NONE FRAMES:10"}, 0x43485452}, true,
       {{1, false, 150, 159, 2048, 0}}, {0}, 160},
      {"mode 2 forms", {19584, 400, {"TRACK:1 TYPE:MODE2_RAW SUBTYPE:NONE FRAMES:10",
                                     "TRACK:2 TYPE:MODE2_FORM_MIX SUBTYPE:NONE FRAMES:10"}}, true,
       {{1, false, 150, 159, 2352, 24}, {2, false, 160, 169, 2336, 8}}, {0, 12}, 170},
      {"unknown type", {19584, 400, {"TRACK:1 TYPE:MODE2_FORM2 SUBTYPE:NONE FRAMES:10"}}, false, {}, {}, 0},
      {"no frames", {19584, 400, {"TRACK:1 TYPE:AUDIO SUBTYPE:NONE FRAMES:0"}}, false, {}, {}, 0},
      {"negative pregap", {19584, 400, {"TRACK:1 TYPE:AUDIO SUBTYPE:NONE FRAMES:5 PREGAP:-1"}}, false, {}, {}, 0},
      {"short line", {19584, 400, {"TRACK:1 TYPE:AUDIO"}}, false, {}, {}, 0},
      {"no track list", {19584, 400, {}}, false, {}, {}, 0},
      {"eight-frame hunks too few", {19584, 2, {"TRACK:1 TYPE:AUDIO SUBTYPE:NONE FRAMES:17"}}, false, {}, {}, 0},
      {"eight-frame hunks just enough", {19584, 3, {"TRACK:1 TYPE:AUDIO SUBTYPE:NONE FRAMES:17"}}, true,
       {{1, true, 150, 166, 2352, 16}}, {0}, 167},
      {"hunks that are not whole frames", {4096, 400, {data}}, false, {}, {}, 0},
  };
  Scratch dir("disc-chd");
  for (const ChdCase& c : cases) {
    SCOPED_TRACE(c.name);
    disctest::Save(dir / "t.chd", disctest::MakeChd(c.layout));
    DiscImage image;
    ASSERT_EQ(image.Open((dir / "t.chd").string()), c.opens) << image.error;
    // A refused CHD must leave no tracks behind and must give a reason.
    if (!c.opens) {
      EXPECT_TRUE(image.tracks.empty());
      EXPECT_FALSE(image.error.empty());
      continue;
    }
    ExpectTracks(image, c.tracks, c.leadOut);
    for (size_t i = 0; i < c.offsets.size(); ++i) EXPECT_EQ(image.tracks[i].offset, c.offsets[i]);
  }
}

TEST(DiscImage, ChdSectorsAudioSwappedDataNot) {
  std::vector<uint8_t> hunk(19584);
  // Neighbouring bytes differ by 13, so a missing or doubled swap always shows.
  for (size_t i = 0; i < hunk.size(); ++i) hunk[i] = uint8_t(i * 13 + 1);
  disctest::ChdLayout layout{19584, 2, {"TRACK:1 TYPE:MODE1_RAW SUBTYPE:NONE FRAMES:4",
                                    "TRACK:2 TYPE:AUDIO SUBTYPE:NONE FRAMES:4"}, 0x43485432, {{0, hunk}}};
  Scratch dir("disc-chd-swap");
  disctest::Save(dir / "t.chd", disctest::MakeChd(layout));
  DiscImage image;
  ASSERT_TRUE(image.Open((dir / "t.chd").string())) << image.error;
  uint8_t sector[2352];
  // Track 1 fills frames 0 to 3, so its sector 1 is frame 1, at byte 2448. Only the first 2352
  // bytes of a frame belong to the sector; the 96 behind them are not returned.
  ASSERT_TRUE(image.ReadRaw(image.tracks[0], 1, sector));
  EXPECT_EQ(0, std::memcmp(sector, &hunk[2448], 2352));
  ASSERT_TRUE(image.ReadRaw(image.tracks[1], 1, sector));  // CHD frame 5
  // In each pair the first byte comes from the odd place in the hunk and the second from the even
  // one, the reverse of the stored order.
  for (size_t i = 0; i < 2352; i += 2) {
    ASSERT_EQ(sector[i], hunk[5 * 2448 + i + 1]) << i;
    ASSERT_EQ(sector[i + 1], hunk[5 * 2448 + i]) << i;
  }
  // Frames 8 and beyond lie in the second hunk, which was never written: zeros.
  ASSERT_TRUE(image.ReadRaw(image.tracks[1], 3, sector));
  // Sector 3 of track 2 is frame 4 + 3 = 7, the last one in the first hunk. The swap puts stored
  // byte 1 first.
  EXPECT_EQ(sector[0], hunk[7 * 2448 + 1]);
  // Sector 4 would be frame 8, which the CHD has room for in its second hunk, so it is the track's
  // length that refuses it.
  EXPECT_FALSE(image.ReadRaw(image.tracks[1], 4, sector));
  // A read that would leave the sector is refused instead of running through the hunk.
  EXPECT_FALSE(image.Read(image.tracks[0], 0, 2000, 400, sector));
}

// Damaged copies of a real CHD: each must fail to open, or open and then fail the read it damages,
// with a reason to show.
TEST(DiscImage, DamagedChdsAreRefused) {
  const auto good = Load(Built("testdisc.chd"));
  ASSERT_GT(good.size(), 1000u);
  Scratch dir("disc-chd-bad");
  struct Damage {
    const char* name;
    std::function<void(std::vector<uint8_t>&)> apply;
  };
  // CHD header numbers are big-endian, so the highest byte goes first: put32(f, 12, 4) writes 0,
  // 0, 0, 4 at bytes 12 to 15.
  auto put32 = [](std::vector<uint8_t>& f, size_t at, uint32_t v) {
    for (int i = 0; i < 4; ++i) f[at + size_t(i)] = uint8_t(v >> (24 - 8 * i));
  };
  // The map offset and the logical size are 64-bit fields. Writing at 44 replaces the low half of
  // the map offset at 40, while writing at 32 replaces the high half of the logical size and makes
  // it enormous.
  const Damage damages[] = {
      {"truncated header", [](auto& f) { f.resize(60); }},
      {"wrong magic", [](auto& f) { f[0] = 'X'; }},
      {"version 4", [&](auto& f) { put32(f, 12, 4); }},
      {"zero hunk size", [&](auto& f) { put32(f, 56, 0); }},
      {"huge hunk size", [&](auto& f) { put32(f, 56, 0x7FFFFFFF); }},
      {"unknown codec", [&](auto& f) { put32(f, 16, 0x41424344); }},
      {"map beyond the file", [&](auto& f) { put32(f, 44, 0x7FFFFFF0); }},
      {"huge logical size", [&](auto& f) { put32(f, 32, 0x7FFFFFFF); }},
      {"truncated file", [](auto& f) { f.resize(f.size() / 2); }},
  };
  for (const Damage& d : damages) {
    SCOPED_TRACE(d.name);
    // Each damage works on a fresh copy, so no failure can come from the one before.
    auto bytes = good;
    d.apply(bytes);
    disctest::Save(dir / "bad.chd", bytes);
    DiscImage image;
    if (!image.Open((dir / "bad.chd").string())) {
      EXPECT_FALSE(image.error.empty());
      continue;
    }
    // Opened: some read must fail rather than return garbage.
    bool failed = false;
    uint8_t sector[2352];
    // The |= evaluates ReadRaw even after a failure, so every sector is tried and reads after a
    // failed one are covered too.
    for (const auto& t : image.tracks)
      for (uint32_t s = 0; t.start + s <= t.last; ++s) failed |= !image.ReadRaw(t, s, sector);
    EXPECT_TRUE(failed);
  }
  // Flipping a byte of every compressed hunk in turn makes that hunk fail its check, never crash.
  auto bytes = good;
  // Both offsets are eight big-endian bytes in the header, the map's at 40 and the metadata's at
  // 48, gathered one byte per step.
  uint64_t mapOffset = 0, metaOffset = 0;
  for (int i = 0; i < 8; ++i) {
    mapOffset = mapOffset << 8 | bytes[40 + size_t(i)];
    metaOffset = metaOffset << 8 | bytes[48 + size_t(i)];
  }
  ASSERT_LT(metaOffset + 1000, mapOffset - 4000);  // hunks lie between the metadata and the map
  // Steps of 97 back from the map change 42 bytes within the last 4000 before it. Header, metadata
  // and map stay as they were, so the open must still succeed and the damage can only show when
  // hunks are read.
  for (size_t at = size_t(mapOffset) - 1; at > mapOffset - 4000; at -= 97) bytes[at] ^= 0x5A;
  disctest::Save(dir / "flipped.chd", bytes);
  DiscImage image;
  ASSERT_TRUE(image.Open((dir / "flipped.chd").string())) << image.error;
  int failures = 0;
  uint8_t sector[2352];
  for (const auto& t : image.tracks)
    for (uint32_t s = 0; t.start + s <= t.last; ++s) failures += !image.ReadRaw(t, s, sector);
  // Sectors whose hunks were not touched may still read well, so one failure is enough.
  EXPECT_GT(failures, 0);
}

}  // namespace
