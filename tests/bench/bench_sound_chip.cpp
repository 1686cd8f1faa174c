// One second of sound. The worst case: every slot playing a looped 16-bit wave with its LFOs,
// sends and an effects program busy in all 128 steps. The game's case: six slots playing, the rest
// keyed off and silent, and a short reverb at the start of an otherwise empty 128-step program.
#include <benchmark/benchmark.h>

#include <vector>

#include "console/sound/chip.h"

namespace {

using nemrecomp::u16;
using nemrecomp::u32;
using nemrecomp::u64;
using nemrecomp::u8;
using nemrecomp::sound::Chip;

void SetUp(Chip& chip, std::vector<u8>& ram) {
  for (u32 i = 0; i < 0x10000; ++i) {
    const u16 v = u16((i * 2654435761u) >> 16);
    ram[2 * i] = u8(v >> 8);
    ram[2 * i + 1] = u8(v);
  }
  chip.Write(0x400, 0x000F, true);
  chip.Write(0x402, 0x0040, true);  // ring base 64: word 0x40000 lies past sound RAM, so the
                                    // ring reads 0 and its writes are dropped
  for (u32 n = 0; n < 32; ++n) {
    const u32 base = n * 32;
    chip.Write(base + 0x02, u16(n * 0x400), true);    // start
    chip.Write(base + 0x04, 0x0100, true);            // loop start
    chip.Write(base + 0x06, 0x3F00, true);            // loop end
    chip.Write(base + 0x08, 0x001F, true);            // attack 31, decays 0
    chip.Write(base + 0x0A, 0x3C1F, true);            // key rate scale 15, release 31
    chip.Write(base + 0x0C, u16(n), true);            // total level
    chip.Write(base + 0x0E, n & 1 ? 0x6041 : 0, true);  // frequency modulation on odd slots
    chip.Write(base + 0x10, u16(0x0200 + n * 0x31), true);  // pitch
    chip.Write(base + 0x12, u16(0x24E5 + (n << 10)), true);  // both LFOs
    chip.Write(base + 0x14, u16(((n & 15) << 3) | 5), true);  // send to the DSP
    chip.Write(base + 0x16, u16(0xE000 | ((n & 31) << 8) | 0x00A0 | (n & 31)), true);
    chip.Write(base + 0x00, u16(0x0820 | (n == 31 ? 0x1000 : 0)), true);  // loop, key on
  }
  for (u32 s = 0; s < 128; ++s) {
    // Reads and writes the ring, multiplies inputs by coefficients, sends to effect outputs.
    const u64 op = (u64(s & 127) << 56) | (u64(1) << 55) | (u64((s + 1) & 127) << 48) |
                   (u64(s & 1) << 47) | (u64(1) << 45) | (u64(32 + (s & 15)) << 38) |
                   (u64(s & 1) << 37) | (u64(s & 31) << 32) | (u64(s % 3 == 0) << 29) |
                   (u64(s % 3 == 1) << 30) | (u64(1) << 28) | (u64(s & 15) << 24) |
                   (u64(s & 3) << 20) | (u64(1) << 16) | (u64(s & 63) << 9) | (u64(s & 31) << 2) | 1;
    for (u32 j = 0; j < 4; ++j) chip.Write(0x800 + s * 8 + j * 2, u16(op >> (48 - 16 * j)), true);
  }
  for (u32 c = 0; c < 64; ++c) chip.Write(0x700 + c * 2, u16(0x1000 + c * 0x40), true);
  for (u32 a = 0; a < 32; ++a) chip.Write(0x780 + a * 2, u16(a * 0x101), true);
}

void BM_SoundChipSecond(benchmark::State& state) {
  std::vector<u8> ram(512 * 1024);
  Chip chip(ram.data());
  SetUp(chip, ram);
  u64 sum = 0;
  chip.onSample = [&](nemrecomp::s16 l, nemrecomp::s16 r) { sum += u16(l) + u16(r); };
  for (auto _ : state) {
    for (u32 n = 0; n < 44100; ++n)
      chip.Sample();
    benchmark::DoNotOptimize(sum);
  }
  u32 active = 0;
  for (const auto& s : chip.slots) active += s.active;
  state.counters["active"] = active;
  state.counters["dsp_steps"] = chip.dsp.programLength;
}
BENCHMARK(BM_SoundChipSecond)->Unit(benchmark::kMillisecond);

void SetUpGame(Chip& chip, std::vector<u8>& ram, bool notes) {
  for (u32 i = 0; i < 0x10000; ++i) {
    const u16 v = u16((i * 2654435761u) >> 16);
    ram[2 * i] = u8(v >> 8);
    ram[2 * i + 1] = u8(v);
  }
  chip.Write(0x400, 0x000F, true);
  chip.Write(0x402, 0x01A0, true);  // a 64K-word ring at the upper half of sound RAM
  for (u32 n = 0; n < 32; ++n) {
    const u32 base = n * 32;
    const bool playing = notes && n % 5 == 0 && n < 30;  // slots 0, 5, ..., 25
    chip.Write(base + 0x02, u16(n * 0x400), true);
    chip.Write(base + 0x04, 0x0100, true);
    chip.Write(base + 0x06, 0x3F00, true);
    chip.Write(base + 0x08, 0x001F, true);
    chip.Write(base + 0x0A, 0x3C1F, true);
    chip.Write(base + 0x0C, u16(n), true);
    chip.Write(base + 0x10, u16(0x0200 + n * 0x31), true);
    chip.Write(base + 0x12, n == 5 ? 0x24E5 : 0, true);  // one slot with vibrato and tremolo
    chip.Write(base + 0x14, playing ? 0x0005 : 0, true);  // send to input mix 0
    chip.Write(base + 0x16, u16(playing ? 0xE0A0 | (n & 31) << 8 : (n < 2 ? 0x00E0 | n * 31 : 0)), true);
    chip.Write(base + 0x00, u16((playing ? 0x0820 : 0x0020) | (n == 31 ? 0x1000 : 0)), true);
  }
  // A reverb: the send and the ring's taps into the accumulator, written back into the ring and
  // out to effect outputs 0 and 1; the other 104 steps stay zero.
  for (u32 s = 0; s < 128; ++s) {
    u64 op = 0;
    if (s < 24) {
      op = (u64(s & 7) << 56) | (u64(1) << 55) | (u64((s + 3) & 127) << 48) | (u64(s & 1) << 47) |
           (u64(1) << 45) | (u64(s == 0 ? 32 : 0) << 38) | (u64(s % 4 == 1) << 29) |
           (u64(s % 4 == 3) << 30) | (u64(s >= 22) << 28) | (u64(s & 1) << 24) | (u64(1) << 16) |
           (u64(s & 63) << 9) | (u64(s & 31) << 2);
    }
    for (u32 j = 0; j < 4; ++j) chip.Write(0x800 + s * 8 + j * 2, u16(op >> (48 - 16 * j)), true);
  }
  for (u32 c = 0; c < 64; ++c) chip.Write(0x700 + c * 2, u16(0x1000 + c * 0x40), true);
  for (u32 a = 0; a < 32; ++a) chip.Write(0x780 + a * 2, u16(a * 0x301), true);
}

void GameSecond(benchmark::State& state, bool notes) {
  std::vector<u8> ram(512 * 1024);
  Chip chip(ram.data());
  SetUpGame(chip, ram, notes);
  u64 sum = 0;
  chip.onSample = [&](nemrecomp::s16 l, nemrecomp::s16 r) { sum += u16(l) + u16(r); };
  for (u32 n = 0; n < 44100; ++n)  // let the idle slots' envelopes settle
    chip.Sample();
  for (auto _ : state) {
    for (u32 n = 0; n < 44100; ++n)
      chip.Sample();
    benchmark::DoNotOptimize(sum);
  }
  u32 active = 0;
  for (const auto& s : chip.slots) active += s.active;
  state.counters["active"] = active;
  state.counters["dsp_steps"] = chip.dsp.programLength;
}
void BM_SoundChipGameSecond(benchmark::State& state) { GameSecond(state, true); }
BENCHMARK(BM_SoundChipGameSecond)->Unit(benchmark::kMillisecond);

// The game between sounds: every slot keyed off and silent while its reverb goes on running.
void BM_SoundChipGameQuietSecond(benchmark::State& state) { GameSecond(state, false); }
BENCHMARK(BM_SoundChipGameQuietSecond)->Unit(benchmark::kMillisecond);

// Every slot keyed off and silent and no effects program: what the chip costs while the game is
// quiet.
void BM_SoundChipSilentSecond(benchmark::State& state) {
  std::vector<u8> ram(512 * 1024);
  Chip chip(ram.data());
  chip.Write(0x400, 0x000F, true);
  u64 sum = 0;
  chip.onSample = [&](nemrecomp::s16 l, nemrecomp::s16 r) { sum += u16(l) + u16(r); };
  for (auto _ : state) {
    for (u32 n = 0; n < 44100; ++n)
      chip.Sample();
    benchmark::DoNotOptimize(sum);
  }
}
BENCHMARK(BM_SoundChipSilentSecond)->Unit(benchmark::kMillisecond);

}  // namespace
