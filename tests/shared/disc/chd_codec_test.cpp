// The CHD codecs that this machine's chdman cannot write (zstd and the CD zstd codec), on hunks
// packed here the way the format lays them out, and damaged payloads of each kind.
#include "shared/disc/chd_codec.h"

#include <gtest/gtest.h>
#include <zstd.h>

#include <cstring>
#include <vector>

#include "shared/disc/chd_sector.h"

namespace {

using port::chd::MakeCodec;
using port::chd::Tag;

// ZSTD_compressBound gives the worst-case size, so the output cannot run out of room; the second
// resize trims it to the length actually written.
std::vector<uint8_t> Zstd(const std::vector<uint8_t>& in) {
  std::vector<uint8_t> out(ZSTD_compressBound(in.size()));
  out.resize(ZSTD_compress(out.data(), out.size(), in.data(), in.size(), 3));
  return out;
}

TEST(ChdCodec, Zstd) {
  std::vector<uint8_t> hunk(8192);
  for (size_t i = 0; i < hunk.size(); ++i) hunk[i] = uint8_t((i * i) >> 5);
  const auto packed = Zstd(hunk);
  auto codec = MakeCodec(Tag('z', 's', 't', 'd'), 8192);
  ASSERT_TRUE(codec);
  std::vector<uint8_t> out(8192);
  ASSERT_TRUE(codec->Decode(packed.data(), packed.size(), out.data(), out.size()));
  EXPECT_EQ(out, hunk);
  // Half a zstd frame is a damaged payload and must be reported, not returned as a partly filled
  // hunk.
  EXPECT_FALSE(codec->Decode(packed.data(), packed.size() / 2, out.data(), out.size()));
  // The frame holds 8192 bytes, so asking for 8193 fails: the decoded length has to match the hunk
  // exactly.
  std::vector<uint8_t> longer(8193);
  EXPECT_FALSE(codec->Decode(packed.data(), packed.size(), longer.data(), longer.size()));
  // A tag without a codec gives a null result, which callers must check before decoding.
  EXPECT_FALSE(MakeCodec(Tag('a', 'v', 'h', 'u'), 8192));
}

// Eight CD frames: a mode 1 sector stored without sync and parity (its ECC flag set), seven
// sectors of patterned bytes, and patterned subcodes.
TEST(ChdCodec, CdZstdRebuildsStrippedSectors) {
  constexpr size_t kFrames = 8, kHunk = kFrames * port::cdsector::kFrameBytes;
  // `hunk` is the result expected from Decode; `base` and `subcode` collect what gets packed.
  std::vector<uint8_t> hunk(kHunk), base, subcode;
  for (size_t f = 0; f < kFrames; ++f) {
    uint8_t* frame = &hunk[f * port::cdsector::kFrameBytes];
    if (f == 0) {
      std::vector<uint8_t> user(2048);
      for (size_t i = 0; i < user.size(); ++i) user[i] = uint8_t(i * 3);
      port::cdsector::BuildMode1(frame, 150, user.data());
    } else {
      // The shift of 17 per frame makes the sectors differ, so frames put back in the wrong order
      // would show.
      for (size_t i = 0; i < 2352; ++i) frame[i] = uint8_t(i + f * 17);
    }
    for (size_t i = 0; i < 96; ++i) frame[2352 + i] = uint8_t(f * 96 + i);
    // A copy, so that the zeroing below strips only what is packed and leaves the expected hunk
    // whole.
    std::vector<uint8_t> sector(frame, frame + 2352);
    if (f == 0) {
      // Clears the 12 sync bytes and the 276 from 0x81C (2076) to the end of the sector, all of
      // which Decode has to rebuild.
      std::memset(sector.data(), 0, 12);
      std::memset(sector.data() + 0x81C, 0, 2352 - 0x81C);
    }
    base.insert(base.end(), sector.begin(), sector.end());
    // Sectors and subcodes are packed as two separate streams, while the hunk alternates them:
    // 2352 + 96 = 2448 bytes a frame.
    subcode.insert(subcode.end(), frame + 2352, frame + 2448);
  }
  const auto zb = Zstd(base), zs = Zstd(subcode);
  // Bit 0 of the first byte flags frame 0 as stripped. The next two bytes are the packed base
  // length, high byte first; the subcode has no length of its own and takes the rest.
  std::vector<uint8_t> payload = {0x01, uint8_t(zb.size() >> 8), uint8_t(zb.size())};
  payload.insert(payload.end(), zb.begin(), zb.end());
  payload.insert(payload.end(), zs.begin(), zs.end());

  auto codec = MakeCodec(Tag('c', 'd', 'z', 's'), kHunk);
  ASSERT_TRUE(codec);
  std::vector<uint8_t> out(kHunk);
  ASSERT_TRUE(codec->Decode(payload.data(), payload.size(), out.data(), out.size()));
  EXPECT_EQ(out, hunk);

  struct Damage {
    const char* name;
    std::vector<uint8_t> bytes;
  };
  auto baseTooLong = payload;
  // Makes the base length at least 0xFF00 = 65280, more than the whole payload.
  baseTooLong[1] = 0xFF;
  // The ten bytes come off the subcode stream, so the base still decodes and only the second stage
  // can fail.
  std::vector<uint8_t> cut(payload.begin(), payload.end() - 10);
  const Damage damages[] = {
      {"shorter than its header", {0x01, 0x00}},
      {"base length beyond the payload", baseTooLong},
      {"subcode cut short", cut},
  };
  for (const Damage& d : damages) {
    SCOPED_TRACE(d.name);
    EXPECT_FALSE(codec->Decode(d.bytes.data(), d.bytes.size(), out.data(), out.size()));
  }
  // Room for seven frames of a hunk that holds eight.
  EXPECT_FALSE(codec->Decode(payload.data(), payload.size(), out.data(), out.size() - 2448));
}

}  // namespace
