// Loads arbitrary bytes as the sound chip's save-state section, then plays on, slot-time by slot-time
// and a sample at once: whatever the file holds, the chip must neither read nor write outside its
// arrays or sound RAM.
#include <cstdint>
#include <vector>

#include "console/sound/chip.h"
#include "tests/support/fuzz_seeds.h"

namespace {

using namespace nemrecomp;

std::vector<u8>& Ram() {
  static std::vector<u8> ram(512 * 1024);
  return ram;
}

void Play(sound::Chip& chip, u32 samples) {
  for (u32 k = 0; k < samples; ++k)
    for (u32 i = 0; i < 32; ++i) chip.Step(i);
}

}  // namespace

std::vector<std::vector<uint8_t>> FuzzSeeds() {
  std::vector<u8> ram(512 * 1024);
  for (u32 k = 0; k < ram.size(); ++k) ram[k] = u8(k * 131);
  sound::Chip chip(ram.data());
  chip.Write(0x400, 0x000F, true);
  for (u32 n = 0; n < 32; n += 3) {
    chip.Write(n * 32 + 0x06, 0x0400, true);
    chip.Write(n * 32 + 0x08, 0x001F, true);
    chip.Write(n * 32 + 0x0E, 0x6041, true);
    chip.Write(n * 32 + 0x12, 0x24E5, true);
    chip.Write(n * 32 + 0x14, u16((n << 3) | 5), true);
    chip.Write(n * 32 + 0x16, 0xE0A0, true);
    chip.Write(n * 32 + 0x00, u16(0x0840 | (n == 30 ? 0x1000 : 0)), true);
  }
  for (u32 s = 0; s < 8; ++s)
    for (u32 j = 0; j < 4; ++j) chip.Write(0x800 + s * 8 + j * 2, u16(0x6F31 * (s + j + 1)), true);
  Play(chip, 20);
  Archive ar = Archive::Writer();
  chip.Serialize(ar);
  return {ar.data};
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  static sound::Chip chip(Ram().data());
  Archive ar = Archive::Reader(std::vector<uint8_t>(data, data + size));
  chip.Serialize(ar);
  for (u32 n = 0; n < 32; ++n)
    if (!chip.slots[n].Valid(n)) __builtin_trap();
  if (!chip.dsp.Valid()) __builtin_trap();
  Play(chip, 3);
  for (u32 k = 0; k < 64; ++k) chip.Sample();  // long enough for quiet slots to be left out
  for (u32 a = 0x400; a < 0x440; a += 2) (void)chip.Read(a, true);
  return 0;
}
