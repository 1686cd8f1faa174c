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

namespace {

using nemrecomp::u16;
using nemrecomp::u32;
using nemrecomp::u8;

class Ram final : public nemrecomp::sound::M68KBus {
 public:
  std::vector<u8> mem = std::vector<u8>(0x10000, 0);
  u8 Read8(u32 address) override { return mem[address & 0xFFFF]; }
  u16 Read16(u32 address) override {
    return u16((mem[address & 0xFFFF] << 8) | mem[(address + 1) & 0xFFFF]);
  }
  void Write8(u32 address, u8 value) override { mem[address & 0xFFFF] = value; }
  void Write16(u32 address, u16 value) override {
    mem[address & 0xFFFF] = u8(value >> 8);
    mem[(address + 1) & 0xFFFF] = u8(value);
  }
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
