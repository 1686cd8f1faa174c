// Reads arbitrary bytes as the 68000's and the CD audio player's save-state sections, then runs
// both from what was loaded: the processor over RAM holding the rest of the input as its program,
// the player over a small disc.
#include <algorithm>
#include <cstdint>
#include <cstring>
#include <vector>

#include "console/archive.h"
#include "console/sound/m68k.h"
#include "console/sound/music.h"
#include "tests/support/fuzz_seeds.h"
#include "tests/support/m68k_ram_bus.h"

namespace {

using nemrecomp::u16;
using nemrecomp::u32;
using nemrecomp::u8;

struct Ram : testsupport::M68kRamBus {
  Ram() : M68kRamBus(0x10000) {}
};

void InstallDisc() {
  nemrecomp::music::SetDisc({[](int track) { return track >= 2 && track <= 3 ? 2u : 0u; },
                             [](int, unsigned sector, u8* bytes) {
                               std::memset(bytes, int(sector), nemrecomp::music::kSectorBytes);
                               return sector < 2;
                             }});
}

}  // namespace

std::vector<std::vector<uint8_t>> FuzzSeeds() {
  InstallDisc();
  Ram ram;
  nemrecomp::sound::M68K cpu;
  cpu.bus = &ram;
  cpu.Reset(true);
  nemrecomp::music::Play(2, 3, 2);
  short l, r;
  for (int i = 0; i < 700; ++i) nemrecomp::music::Next(l, r);
  auto ar = nemrecomp::Archive::Writer();
  cpu.Serialize(ar);
  nemrecomp::music::Serialize(ar);
  // A program after the sections: moveq, add, a loop and a trap.
  for (u8 b : {0x70, 0x05, 0xD0, 0x81, 0x53, 0x80, 0x66, 0xFA, 0x4E, 0x41}) ar.data.push_back(b);
  return {ar.data};
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  InstallDisc();
  auto ar = nemrecomp::Archive::Reader(std::vector<uint8_t>(data, data + size));
  Ram ram;
  nemrecomp::sound::M68K cpu;
  cpu.bus = &ram;
  cpu.Serialize(ar);
  nemrecomp::music::Serialize(ar);
  // Whatever follows the sections is the program, copied to where the loaded PC points.
  const size_t rest = ar.pos < size ? size - ar.pos : 0;
  for (size_t i = 0; i < rest && i < ram.mem.size(); ++i)
    ram.mem[(cpu.pc + i) & 0xFFFF] = data[ar.pos + i];
  for (int i = 0; i < 2000; ++i) cpu.Step();
  short l, r;
  for (int i = 0; i < 3000; ++i) nemrecomp::music::Next(l, r);
  return 0;
}
