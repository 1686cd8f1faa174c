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
  chip.Write(0x402, 0x0020, true);  // an 8K-word ring at word 0x20000, inside sound RAM, so its
                                    // reads and writes do real memory work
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

// ---- The effects program alone ------------------------------------------------------------------
// Passes of a 128-step program with every step busy (random fields, a ring inside sound RAM), run
// step by step as decoded, one compiled step at a time, and compiled steps in a row; and the
// game's reverb (24 steps, the rest empty) in a row. The counter is nanoseconds a step.

namespace {

using nemrecomp::sound::Dsp;
using nemrecomp::sound::DspDecoded;
using nemrecomp::sound::DspProgram;

struct EffectsBlock {
  std::vector<u8> ram = std::vector<u8>(512 * 1024);
  Dsp dsp{};
  DspProgram program;
  explicit EffectsBlock(bool game) {
    dsp.ram = ram.data();
    dsp.Reset();
    u64 seed = 0x9E3779B97F4A7C15ull;
    auto next = [&seed] {
      seed ^= seed << 13;
      seed ^= seed >> 7;
      seed ^= seed << 17;
      return seed;
    };
    for (u8& b : ram) b = u8(next());
    for (u32 s = 0; s < 128; ++s) {
      if (game) {
        dsp.program[s] = s >= 24 ? 0
                                 : (u64(s & 7) << 56) | (u64(1) << 55) | (u64((s + 3) & 127) << 48) |
                                       (u64(s & 1) << 47) | (u64(1) << 45) | (u64(s == 0 ? 32 : 0) << 38) |
                                       (u64(s % 4 == 1) << 29) | (u64(s % 4 == 3) << 30) | (u64(s >= 22) << 28) |
                                       (u64(s & 1) << 24) | (u64(1) << 16) | (u64(s & 63) << 9) | (u64(s & 31) << 2);
      } else {
        dsp.program[s] = next() | 1;
      }
    }
    for (u16& c : dsp.coefficients) c = u16(next() & 0x1FFF);
    for (u16& a : dsp.addresses) a = u16(next());
    dsp.programLength = game ? 28 : 128;
    dsp.ringBaseReg = 0x20;
    dsp.ringBase = 0x20u * 4096;
    dsp.ringLengthReg = 3;
    dsp.ringMask = 0xFFFF;
    dsp.stepCounter = 0;
    program.Compile(dsp);
  }
};

void EffectsCounters(benchmark::State& state) {
  state.counters["ns_per_step"] = benchmark::Counter(double(state.iterations()) * 128,
                                                     benchmark::Counter::kIsRate | benchmark::Counter::kInvert);
}

void BM_EffectsPassDecoded(benchmark::State& state) {
  EffectsBlock b(false);
  DspDecoded decoded[128];
  for (u32 s = 0; s < 128; ++s) decoded[s] = DspDecoded::Decode(b.dsp.program[s]);
  for (auto _ : state) {
    Dsp& d = b.dsp;
    for (u32 s = 0; s < 128; ++s) decoded[s].run(d, decoded[s]);
    --d.ringOffset;
    benchmark::DoNotOptimize(d.accumulator);
  }
  EffectsCounters(state);
}
BENCHMARK(BM_EffectsPassDecoded);

void BM_EffectsPassCompiledSteps(benchmark::State& state) {
  EffectsBlock b(false);
  for (auto _ : state) {
    Dsp& d = b.dsp;
    for (u32 s = 0; s < 128; ++s) b.program.RunStep(d, s);
    --d.ringOffset;
    benchmark::DoNotOptimize(d.accumulator);
  }
  EffectsCounters(state);
}
BENCHMARK(BM_EffectsPassCompiledSteps);

void BM_EffectsPassCompiledRun(benchmark::State& state) {
  EffectsBlock b(false);
  bool zeroRan = false;
  for (auto _ : state) {
    b.program.Run(b.dsp, 128, zeroRan);
    benchmark::DoNotOptimize(b.dsp.accumulator);
  }
  EffectsCounters(state);
}
BENCHMARK(BM_EffectsPassCompiledRun);

// The counter here is per running (non-empty) step: 24 a pass.
void BM_EffectsGameReverbRun(benchmark::State& state) {
  EffectsBlock b(true);
  bool zeroRan = false;
  for (auto _ : state) {
    b.program.Run(b.dsp, 128, zeroRan);
    benchmark::DoNotOptimize(b.dsp.accumulator);
  }
  state.counters["ns_per_step"] = benchmark::Counter(double(state.iterations()) * 24,
                                                     benchmark::Counter::kIsRate | benchmark::Counter::kInvert);
}
BENCHMARK(BM_EffectsGameReverbRun);

}  // namespace

namespace {

// The game's reverb run the plain way: each step decoded as it comes, the steps past the program's
// end counted. The counter is per running step, as above.
void BM_EffectsGameReverbDecoded(benchmark::State& state) {
  EffectsBlock b(true);
  DspDecoded decoded[128];
  for (u32 s = 0; s < 128; ++s) decoded[s] = DspDecoded::Decode(b.dsp.program[s]);
  for (auto _ : state) {
    Dsp& d = b.dsp;
    for (u32 s = 0; s < 128; ++s) {
      if (s < d.programLength) decoded[s].run(d, decoded[s]);
      else if (d.writePending) d.FinishWrite();
    }
    --d.ringOffset;
    benchmark::DoNotOptimize(d.accumulator);
  }
  state.counters["ns_per_step"] = benchmark::Counter(double(state.iterations()) * 24,
                                                     benchmark::Counter::kIsRate | benchmark::Counter::kInvert);
}
BENCHMARK(BM_EffectsGameReverbDecoded);

}  // namespace

// ---- Threaded code against machine code for 128 busy steps ----------------------------------------
// What the size bound on machine code decides: the worst case's program (plain steps, each taking
// the temporary the one before wrote) or the random one above, on the threaded code (code 0) or on
// machine code whatever its size (code 1), in one run a pass or in the 18 that the worst case's
// effect-output watches cut it into when it runs on machine code. Inside the chip the slots' code
// shares the instruction cache with the program's, which only BM_SoundChipSecond shows.

namespace {

void BM_EffectsBusyProgramCode(benchmark::State& state) {
  const bool worst = state.range(0) != 0;
  const bool machineCode = state.range(1) != 0;
  const u32 runs = u32(state.range(2));
  std::vector<u8> ram(512 * 1024);
  Chip chip(ram.data());
  SetUp(chip, ram);
  EffectsBlock random(false);
  Dsp& d = worst ? chip.dsp : random.dsp;
  DspProgram program;
  program.Compile(d);
  program.UseMachineCode(machineCode, true);
  bool zeroRan = false;
  for (auto _ : state) {
    for (u32 n = 0; n < runs; ++n) program.Run(d, 128 / runs + (n < 128 % runs ? 1 : 0), zeroRan);
    benchmark::DoNotOptimize(d.accumulator);
  }
  state.counters["machine_code"] = program.RanMachineCode();
  EffectsCounters(state);
}
BENCHMARK(BM_EffectsBusyProgramCode)
    ->ArgNames({"worst", "code", "runs"})
    ->ArgsProduct({{0, 1}, {0, 1}, {1, 18}});

}  // namespace
