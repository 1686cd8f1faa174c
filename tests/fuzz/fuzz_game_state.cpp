// Reads arbitrary bytes as the game's own save-state section (the routine replacements' open files
// and controller clock, then the modes' bytes), and checks that whatever was accepted writes out
// and reads back whole.
#include <cstdint>
#include <cstdlib>
#include <vector>

#include "console/archive.h"
#include "console/game_side/routine_replacements.h"
#include "game/registration.h"
#include "tests/support/fuzz_seeds.h"

using nemrecomp::Archive;

namespace {

void GameSection(Archive& ar) {
  nemrecomp::shared::State(ar);
  nemrecomp::ModesState(ar);
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  Archive in = Archive::Reader(std::vector<uint8_t>(data, data + size));
  GameSection(in);
  Archive out = Archive::Writer();
  GameSection(out);
  Archive again = Archive::Reader(out.data);
  GameSection(again);
  if (!again.Ok() || again.Remaining() != 0) std::abort();
  return 0;
}

std::vector<std::vector<uint8_t>> FuzzSeeds() {
  std::vector<uint8_t> seed;
  auto put = [&](uint64_t v, int bytes) {
    for (int i = 0; i < bytes; ++i) seed.push_back(uint8_t(v >> (8 * i)));
  };
  put(2, 4);  // two file slots
  put(3, 8);
  seed.insert(seed.end(), {1, 2, 3});
  put(0x103, 4);
  seed.push_back(1);
  put(0, 8);
  put(0x101, 4);
  seed.push_back(0);
  seed.insert(seed.end(), {1, 0});  // reset disabled, sound on
  put(12345, 8);
  seed.insert(seed.end(), {1, 0, 0, 0, 0, 0, 0, 0, 0x91, 0xF4, 0x45, 0x25});
  return {seed};
}
