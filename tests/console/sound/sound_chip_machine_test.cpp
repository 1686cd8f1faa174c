// A sound program without the 68000: the main processors' bus loads a generated wave into sound
// RAM, plays an arpeggio on three slots with an echo from the effects program, and the machine's
// sample event runs the chip. The result is written as a WAV file to listen to, and pinned.
#include <gtest/gtest.h>

#include <cstdio>
#include <string>
#include <vector>

#include "console/fnv1a.h"
#include "console/machine/machine.h"
#include "console/sound/chip.h"

namespace {

using namespace nemrecomp;

constexpr u32 kRam = 0x05A00000, kRegs = 0x05B00000;

// One cycle of 256 samples, a sine by Bhaskara's rational approximation (integers only, so the
// wave is the same everywhere).
s16 Wave(u32 k) {
  const s64 x = k & 127;
  const s64 v = 30000 * 16 * x * (128 - x) / (5 * 128 * 128 - 4 * x * (128 - x));
  return s16(k < 128 ? v : -v);
}

std::vector<u8> Wav(const std::vector<s16>& samples) {
  std::vector<u8> f;
  auto u32le = [&](u32 v) {
    for (int i = 0; i < 4; ++i) f.push_back(u8(v >> (8 * i)));
  };
  auto u16le = [&](u16 v) {
    f.push_back(u8(v));
    f.push_back(u8(v >> 8));
  };
  const u32 bytes = u32(samples.size() * 2);
  f.insert(f.end(), {'R', 'I', 'F', 'F'});
  u32le(36 + bytes);
  f.insert(f.end(), {'W', 'A', 'V', 'E', 'f', 'm', 't', ' '});
  u32le(16);
  u16le(1);  // PCM
  u16le(2);
  u32le(44100);
  u32le(44100 * 4);
  u16le(4);
  u16le(16);
  f.insert(f.end(), {'d', 'a', 't', 'a'});
  u32le(bytes);
  for (s16 s : samples) u16le(u16(s));
  return f;
}


TEST(SoundChipMachineTest, ArpeggioWithEchoThroughTheMainBus) {
  machine::Machine m;
  m.Reset(true);
  ASSERT_EQ(m.soundCpuOn, 0);
  std::vector<s16> pcm;
  m.chip->onSample = [&](s16 l, s16 r) {
    pcm.push_back(l);
    pcm.push_back(r);
  };
  auto reg = [&](u32 offset, u16 v) { m.BusWrite16(kRegs + offset, v); };
  for (u32 k = 0; k < 256; ++k) m.BusWrite16(kRam + 2 * k, u16(Wave(k)));

  reg(0x400, 0x000F);
  reg(0x402, 0x0004);  // the echo's ring at word 16,384 (byte 0x8000), 8,192 words
  for (u32 k = 0; k < 8192; ++k) m.BusWrite16(kRam + 0x8000 + 2 * k, 0x6000);  // silence as floats
  // Echo: send in, write the ring, read it back 8,000 samples later, halve it into effect out 0.
  constexpr u64 kWrite = 1ull << 30, kRead = 1ull << 29, kX = 1ull << 47, kYCoef = 1ull << 45;
  constexpr u64 kBZero = 1ull << 17, kMemReg = 1ull << 37, kEffect = 1ull << 28;
  const u64 program[] = {
      (32ull << 38) | kX | kYCoef | (0ull << 9) | kBZero,  // input mix 0 x coefficient 0
      kWrite | (0ull << 2),                                // into the ring at address 0
      kRead | (1ull << 2),                                 // from the ring at address 1
      0,
      kMemReg | (0ull << 32),                              // the read into memory register 0
      (0ull << 38) | kX | kYCoef | (1ull << 9) | kBZero,   // memory register 0 x coefficient 1
      kEffect | (0ull << 24),
  };
  for (u32 s = 0; s < 7; ++s)
    for (u32 j = 0; j < 4; ++j) reg(0x800 + s * 8 + j * 2, u16(program[s] >> (48 - 16 * j)));
  reg(0x700, 0x0FFF << 3);
  reg(0x702, 0x0800 << 3);
  reg(0x780, 0);
  reg(0x782, 8000);

  // A major: 220, 277.2 and 329.6 Hz from a 172.3 Hz wave (frequency = 1024 x (ratio - 1)).
  const u16 pitch[] = {284, 624, 935};
  const u16 pan[] = {0x00, 0x0A, 0x1A};
  for (u32 n = 0; n < 3; ++n) {
    const u32 b = n * 32;
    reg(b + 0x02, 0x0000);  // start
    reg(b + 0x04, 0);       // loop start
    reg(b + 0x06, 256);     // loop end
    reg(b + 0x08, 0x229F);  // attack 31, first decay 10, second decay 4
    reg(b + 0x0A, 0x3C8E);  // release 14, decay level 4, no key rate scaling
    reg(b + 0x0C, 0x0010);  // total level 16
    reg(b + 0x10, pitch[n]);
    reg(b + 0x14, (0 << 3) | 6);  // send to input 0
    reg(b + 0x16, u16(0xA000 | (pan[n] << 8) | (n == 0 ? 0x00E0 : 0)));
  }

  auto run = [&](u32 samples) {
    for (u32 k = 0; k < samples; ++k) m.SoundSample();
  };
  for (u32 n = 0; n < 3; ++n) {
    reg(n * 32, 0x1820);  // key on with a forward loop
    run(11025);
  }
  run(11025);
  for (u32 n = 0; n < 3; ++n) reg(n * 32, 0x1020);  // key off
  run(22050);
  ASSERT_EQ(pcm.size(), 2u * 66150);

  const std::vector<u8> wav = Wav(pcm);
  const std::string path = std::string(KESTRUNE_BINARY_DIR) + "/sound_chip_arpeggio.wav";
  if (FILE* f = std::fopen(path.c_str(), "wb")) {
    std::fwrite(wav.data(), 1, wav.size(), f);
    std::fclose(f);
  }

  // Loud enough to hear, never clipped.
  s16 peak = 0;
  for (s16 s : pcm) peak = std::max<s16>(peak, s16(s < 0 ? -s : s));
  EXPECT_GT(peak, 4000);
  EXPECT_LT(peak, 32767);
  // The first note alone, before its echo comes back: 220 Hz crosses zero 44 times in a tenth of
  // a second, whatever the pin says.
  int crossings = 0;
  for (size_t i = 1001; i < 1000 + 4410; ++i) crossings += (pcm[2 * (i - 1)] < 0) != (pcm[2 * i] < 0);
  EXPECT_NEAR(crossings, 44, 2) << "the first note's pitch";
  EXPECT_EQ(Fnv1a(wav.data(), wav.size()), 0x9972b0a6568739c2ull) << "listen to " << path;
}

}  // namespace
