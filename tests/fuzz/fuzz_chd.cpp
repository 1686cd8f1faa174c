// Reads arbitrary bytes as a CHD disc image: open, then read the start and end of every track.
#include <cstdint>
#include <string>
#include <vector>

#include "shared/disc/disc_image.h"
#include "tests/support/disc_test_util.h"
#include "tests/support/fuzz_scratch.h"
#include "tests/support/fuzz_seeds.h"

// Saves each input over one scratch file, opens it as a disc image and, if that works, reads
// sectors near both ends of each track; the seeds are a small built image and a ready-made one.
std::vector<std::vector<uint8_t>> FuzzSeeds() {
  std::vector<uint8_t> hunk(19584);
  for (size_t i = 0; i < hunk.size(); ++i) hunk[i] = uint8_t(i * 13);
  disctest::ChdLayout plain(19584, 3, {"TRACK:1 TYPE:MODE1_RAW SUBTYPE:NONE FRAMES:8",
                                     "TRACK:2 TYPE:AUDIO SUBTYPE:NONE FRAMES:8 PREGAP:2 PGTYPE:VAUDIO PGSUB:RW POSTGAP:0"},
                          0x43485432, {{0, hunk}});
  return {disctest::MakeChd(plain), disctest::Load(disctest::Built("testdisc.chd"))};
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  static const std::string path = (FuzzScratch("chd") / "disc.chd").string();
  disctest::Save(path, std::vector<uint8_t>(data, data + size));
  port::DiscImage image;
  if (image.Open(path)) {
    uint8_t sector[2352];
    for (const auto& t : image.tracks) {
      // ReadRaw counts sectors from the track's start; the 64-bit sum cannot wrap, however large a
      // start the image claims.
      for (uint32_t s = 0; s < 8 && uint64_t(t.start) + s <= t.last; ++s) image.ReadRaw(t, s, sector);
      image.ReadRaw(t, t.last - t.start, sector);
    }
    // 150 is an absolute sector number, not an offset into a track.
    image.ReadUserData(150, sector);
  }
  return 0;
}
