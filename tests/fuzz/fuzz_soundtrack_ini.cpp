// Reads arbitrary bytes as soundtrack.ini lines, then opens a soundtrack folder that holds them.
#include <cstdint>
#include <filesystem>
#include <string>
#include <vector>

#include "port/soundtrack/soundtrack.h"
#include "tests/support/disc_test_util.h"
#include "tests/support/fuzz_scratch.h"
#include "tests/support/fuzz_seeds.h"

// Hands the same bytes over twice, as lines split in memory and as a file in the folder a
// Soundtrack opens; it checks no result, so only a crash or a sanitizer report shows a failure.
std::vector<std::vector<uint8_t>> FuzzSeeds() {
  const std::string ini =
      "volume = 150 ; loud\ndisc = other.cue\n[ Track5 ]\nfile = a#b.ogg\nloop = 0:10 - 1:00\nvolume = 90\n"
      "[selector]\ntrack = 3\ndisc = x.chd\nloop = once\n[broken\nkey\n";
  return {std::vector<uint8_t>(ini.begin(), ini.end())};
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  // Starts with one empty line so back() is valid from the first byte; "a\n" gives "a" and an
  // empty line.
  std::vector<std::string> lines(1);
  for (size_t i = 0; i < size; ++i) {
    if (data[i] == '\n') lines.emplace_back();
    else lines.back() += char(data[i]);
  }
  port::ReadSoundtrackIni(lines);
  static const auto dir = FuzzScratch("ini");
  disctest::Save(dir / "soundtrack.ini", std::vector<uint8_t>(data, data + size));
  port::Soundtrack st;
  st.Open(dir.string());
  return 0;
}
