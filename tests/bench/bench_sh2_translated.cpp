// The same mixed loop (loads, stores, arithmetic, compares, branches) interpreted, run through its
// build-time translations by the runtime's dispatcher as the game program runs them, and by a bare
// loop of this file (the translations' own speed, without the dispatcher's work), in SH-2
// instructions executed per second; the ratios are the translations' gain and the dispatcher's cost.
// A byte-code interpreter likewise, interpreted and through the dispatcher.
#include <benchmark/benchmark.h>

#include <vector>

#include "console/runtime/block_tables.h"
#include "console/runtime/code_tracking.h"
#include "console/runtime/runtime.h"
#include "tests/console/sh2/sh2_rig.h"
#include "tests/support/translated_programs.h"

namespace {

using nemrecomp::u32;
using nemrecomp::u64;

constexpr u64 kSlice = 1'330'000;  // about 10,000 passes of the outer loop

// The loop counts its outer passes in R7; a pass is 16 rounds of the 7-instruction inner loop and
// 4 instructions more, so the passes a run made give the instructions it executed.
constexpr u64 kInstructionsPerPass = 16 * 7 + 4;

// The instructions a whole pass of the program executes, counted by stepping the interpreter from
// one change of the pass counter to the next.
u64 InstructionsPerPass(const char* program, u32 counter) {
  sh2test::Rig rig;
  if (!rig.Load(program)) return 0;
  const u32 first = rig.cpu.R[counter];
  for (u64 i = 0; i < 1'000'000 && rig.cpu.R[counter] == first; ++i) rig.cpu.cycles += rig.cpu.RecompInterpretNext();
  u64 steps = 0;
  for (const u32 start = rig.cpu.R[counter]; steps < 1'000'000 && rig.cpu.R[counter] == start; ++steps) {
    rig.cpu.cycles += rig.cpu.RecompInterpretNext();
  }
  return steps;
}

void Report(benchmark::State& state, u64 passes, u64 instructionsPerPass) {
  if (passes == 0) return state.SkipWithError("the loop made no pass");
  state.SetItemsProcessed(int64_t(passes * instructionsPerPass));
  state.counters["MIPS"] =
      benchmark::Counter(double(passes * instructionsPerPass) / 1e6, benchmark::Counter::kIsRate);
}

// `counter` counts the program's passes; the instructions a pass executes make them a rate.
void Interpreted(benchmark::State& state, const char* program, u32 counter, u64 instructionsPerPass) {
  sh2test::Rig rig;
  if (!rig.Load(program)) return state.SkipWithError("program missing");
  u64 now = 0;
  const u32 first = rig.cpu.R[counter];
  for (auto _ : state) now = rig.cpu.Advance(now + kSlice, now);
  Report(state, rig.cpu.R[counter] - first, instructionsPerPass);
}

// As the game program runs translated code: the program's translations (made as the game's are, by
// static discovery into functions) linked as the program's block tables, the runtime attached to
// the machine, the processor advanced by the machine's own call with the dispatcher as its callback.
// The dispatcher's entries per pass tell how often the translations left to it.
void ThroughTheDispatcher(benchmark::State& state, const char* program, const char* translations, u32 counter,
                          u64 instructionsPerPass) {
  sh2test::Rig rig;
  if (!rig.Load(program)) return state.SkipWithError("program missing");
  const testprog::TranslatedProgram* t = testprog::FindTranslated(translations);
  if (t == nullptr) return state.SkipWithError("translations missing");
  nemrecomp::g_blockTables = t->tables(&nemrecomp::g_blockTableCount);
  nemrecomp::Attach(*rig.machine, nemrecomp::Options{});
  u64 now = 0;
  const u32 first = rig.cpu.R[counter];
  for (auto _ : state) now = rig.cpu.Advance(now + kSlice, now);
  const u32 passes = rig.cpu.R[counter] - first;
  const nemrecomp::Runtime& rt = *nemrecomp::TheRuntime();
  u64 translatedRuns = 0, otherRuns = 0;
  for (const nemrecomp::EntryRecord& e : rt.records) (e.function || e.blockHandler ? translatedRuns : otherRuns) += e.runs;
  nemrecomp::ReleaseRuntime();
  nemrecomp::g_blockTables = nullptr;
  nemrecomp::g_blockTableCount = 0;
  if (translatedRuns == 0) return state.SkipWithError("the dispatcher ran no translation");
  if (passes != 0) state.counters["entries/pass"] = double(translatedRuns + otherRuns) / passes;
  Report(state, passes, instructionsPerPass);
}

void BM_MixedLoopInterpreted(benchmark::State& state) {
  Interpreted(state, "sh2_bench_loop", 7, kInstructionsPerPass);
}
BENCHMARK(BM_MixedLoopInterpreted)->Unit(benchmark::kMillisecond);

void BM_MixedLoopThroughTheDispatcher(benchmark::State& state) {
  ThroughTheDispatcher(state, "sh2_bench_loop", "fn/sh2_bench_loop", 7, kInstructionsPerPass);
}
BENCHMARK(BM_MixedLoopThroughTheDispatcher)->Unit(benchmark::kMillisecond);

// A byte-code interpreter, whose every operation is a jump through its dispatch table: interpreted,
// and translated as the game's code through the dispatcher.
void BM_ByteCodeInterpreted(benchmark::State& state) {
  Interpreted(state, "fn_bytecode", 7, InstructionsPerPass("fn_bytecode", 7));
}
BENCHMARK(BM_ByteCodeInterpreted)->Unit(benchmark::kMillisecond);

void BM_ByteCodeThroughTheDispatcher(benchmark::State& state) {
  ThroughTheDispatcher(state, "fn_bytecode", "sh2/fn_bytecode", 7, InstructionsPerPass("fn_bytecode", 7));
}
BENCHMARK(BM_ByteCodeThroughTheDispatcher)->Unit(benchmark::kMillisecond);

// The bare figure beside it: a minimal stand-in for the dispatcher, the translation that starts at
// the PC, else one interpreted instruction.
void BM_MixedLoopTranslated(benchmark::State& state) {
  sh2test::Rig rig;
  if (!rig.Load("sh2_bench_loop")) return state.SkipWithError("program missing");
  const testprog::TranslatedProgram* t = testprog::FindTranslated("sh2/sh2_bench_loop");
  if (t == nullptr) return state.SkipWithError("translations missing");
  std::vector<nemrecomp::Translation> at(0x100000 / 2, nullptr);
  u64 count = 0;
  const nemrecomp::BlockTable* tables = t->tables(&count);
  for (u64 s = 0; s < count; ++s) {
    for (u64 i = 0; i < tables[s].blockCount; ++i) {
      const nemrecomp::BlockRecord& r = tables[s].blocks[i];
      if (at[(r.address & 0xFFFFF) / 2] == nullptr) at[(r.address & 0xFFFFF) / 2] = r.function;
    }
  }
  nemrecomp::g_ramHigh = rig.machine->highRam.data();
  auto& cpu = rig.cpu;
  const u32 first = cpu.R[7];
  for (auto _ : state) {
    const u64 start = cpu.cycles;
    const u64 limit = start + kSlice;
    while (cpu.cycles < limit) {
      const nemrecomp::Translation f = at[(cpu.PC & 0xFFFFF) / 2];
      if (f != nullptr && !cpu.inDelaySlot) {
        cpu.resumeWord = 0;
        f(cpu, limit, 0);
      } else {
        cpu.cycles += cpu.RecompInterpretNext();
      }
    }
  }
  nemrecomp::g_ramHigh = nullptr;
  Report(state, cpu.R[7] - first, kInstructionsPerPass);
}
BENCHMARK(BM_MixedLoopTranslated)->Unit(benchmark::kMillisecond);

}  // namespace
