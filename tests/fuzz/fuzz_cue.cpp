// Reads arbitrary bytes as a CUE sheet beside two small data files, then reads from every track.
#include <cstdint>
#include <filesystem>
#include <string>
#include <vector>

#include "shared/disc/disc_image.h"
#include "tests/support/disc_test_util.h"
#include "tests/support/fuzz_scratch.h"
#include "tests/support/fuzz_seeds.h"

namespace {
// Tests cue parsing and the sector reads that follow from it. The data files are written once per
// process, and each input replaces only the sheet beside them. The seeds name those files, so a
// sheet mutated from them can still open and reach the reads.
std::vector<uint8_t> Text(const std::string& s) { return std::vector<uint8_t>(s.begin(), s.end()); }
}  // namespace

std::vector<std::vector<uint8_t>> FuzzSeeds() {
  return {
      Text("FILE \"a b.bin\" BINARY\r\n  TRACK 01 MODE1/2352\r\n    INDEX 01 00:00:00\r\n  TRACK 02 AUDIO\r\n"
           "    INDEX 00 00:00:05\r\n    INDEX 01 00:00:07\r\n"),
      Text("REM x\nFILE a.bin BINARY\nTRACK 01 MODE2/2048\nINDEX 01 00:00:00\nFILE c.bin WAVE\nTRACK 02 AUDIO\n"
           "PREGAP 00:02:00\nINDEX 01 00:00:01\nTRACK 03 MODE2/2336\nINDEX 01 00:00:02\n"),
  };
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  static const std::filesystem::path dir = [] {
    auto d = FuzzScratch("cue");
    std::vector<uint8_t> bytes(2352 * 12);
    for (size_t i = 0; i < bytes.size(); ++i) bytes[i] = uint8_t(i);
    disctest::Save(d / "a b.bin", bytes);
    disctest::Save(d / "a.bin", bytes);
    // Shrinks the pattern to 7,156 bytes, three whole raw sectors and 100 bytes of a fourth, so a
    // track in c.bin can end inside a sector.
    bytes.resize(2352 * 3 + 100);
    disctest::Save(d / "c.bin", bytes);
    return d;
  }();
  disctest::Save(dir / "disc.cue", std::vector<uint8_t>(data, data + size));
  port::DiscImage image;
  if (image.Open((dir / "disc.cue").string())) {
    uint8_t sector[2352];
    for (const auto& t : image.tracks) {
      for (uint32_t s = 0; s < 16 && uint64_t(t.start) + s <= t.last; ++s) image.ReadRaw(t, s, sector);
      image.ReadRaw(t, t.last - t.start, sector);
      // ReadRaw takes an offset from the track's start, while ReadUserData takes the absolute
      // sector.
      image.ReadUserData(t.start, sector);
    }
  }
  return 0;
}
