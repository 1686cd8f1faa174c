// Reads arbitrary bytes as the launcher's disc check sees a disc: the first bytes as a cue sheet's
// text, and the same bytes as the header of sector 150, judged for its release and title.
#include <algorithm>
#include <array>
#include <cstdint>
#include <cstring>
#include <string>
#include <string_view>
#include <vector>

#include "launcher/library/disc_check.h"
#include "tests/support/fuzz_seeds.h"

std::vector<std::vector<uint8_t>> FuzzSeeds() {
  std::vector<uint8_t> header(256, ' ');
  std::memcpy(header.data(), "KAVO KAVONEMBRA ", 16);
  std::memcpy(header.data() + 32, "VR-30418", 8);
  std::memcpy(header.data() + 42, "V1.003", 6);
  const std::string cue = "REM x\nFILE \"disc (Track 1).bin\" BINARY\n  TRACK 01 MODE1/2352\n";
  return {header, std::vector<uint8_t>(cue.begin(), cue.end())};
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  const std::string name = launcher::cue_track_name(std::string_view(reinterpret_cast<const char*>(data), size));
  if (name.size() > size) __builtin_trap();
  std::array<uint8_t, launcher::kHeaderBytes> header{};
  std::memcpy(header.data(), data, std::min(size, header.size()));
  const launcher::FileCheck check = launcher::judge_header(header);
  if (check.state < 0 || check.state > 2 || check.message.empty()) __builtin_trap();
  launcher::lower_extension(std::string(reinterpret_cast<const char*>(data), size));
  return 0;
}
