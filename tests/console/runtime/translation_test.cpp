// Translations of the test programs held to the interpreter, and the particular returns of
// translated code: mirrors, unaligned reads, stores into code and sound memory, pending
// interrupts, counting and polling loops, guest calls.
#include <gtest/gtest.h>

#include <algorithm>
#include <fstream>
#include <iterator>

#include "console/runtime/runtime.h"
#include "tests/console/runtime/translation_harness.h"

namespace {

using sh2test::Differential;
using sh2test::u32;
using sh2test::u64;
using sh2test::u8;

struct DiffCase {
  const char* program;
  std::map<int, u32> inputs;
  u64 budget;
  u64 maxSteps;
  u8 externalLevel;
};

void PrintTo(const DiffCase& c, std::ostream* os) { *os << c.program << " budget " << c.budget; }

class TranslatedProgramRuns : public testing::TestWithParam<DiffCase> {};

TEST_P(TranslatedProgramRuns, AgreeWithTheInterpreterAtEveryReturn) {
  const DiffCase& c = GetParam();
  for (unsigned run = 0; run < 3; ++run) {
    // Blocks everywhere (either record where an address has two), then as the game's code.
    const unsigned pick = run & 1;
    const bool functions = run == 2 && std::string(c.program).rfind("fn_", 0) != 0;
    if (run == 2 && !functions) continue;
    Differential d;
    ASSERT_TRUE(d.Load(c.program, functions ? "fn" : "sh2")) << c.program;
    d.budget = c.budget;
    d.SetRegisters(c.inputs);
    if (c.externalLevel) {
      d.interpreted.cpu.SetExternalInterrupt(c.externalLevel, 0x40);
      d.translated.cpu.SetExternalInterrupt(c.externalLevel, 0x40);
    }
    EXPECT_TRUE(d.Run(c.maxSteps, pick)) << (functions ? "with functions: " : "") << d.failure;
    if (!functions) {
      EXPECT_GT(d.translationRuns, 0u);
    }
  }
}

const std::map<int, u32> kDivideInputs = {{8, 1000}, {9, 7}, {10, 1}, {11, 0},
                                          {12, 3},    {13, u32(-100)}, {14, 7}};

INSTANTIATE_TEST_SUITE_P(
    Programs, TranslatedProgramRuns,
    testing::Values(
        DiffCase{"sh2_arith", {}, 1000, 10000, 0}, DiffCase{"sh2_shifts", {}, 1000, 10000, 0},
        DiffCase{"sh2_compare", {}, 1000, 10000, 0}, DiffCase{"sh2_multiply", {}, 1000, 10000, 0},
        DiffCase{"sh2_mac", {}, 1000, 10000, 0}, DiffCase{"sh2_mac", {}, 3, 10000, 0},
        DiffCase{"sh2_divide", kDivideInputs, 1000, 10000, 0},
        DiffCase{"sh2_divider", {{1, 0}, {2, 0x40000000}, {3, 2}, {8, 0x100}, {9, 0}}, 1000, 10000, 0},
        DiffCase{"sh2_addressing", {}, 1000, 10000, 0},
        DiffCase{"sh2_branches", {}, 1000, 10000, 0}, DiffCase{"sh2_branches", {}, 1, 10000, 0},
        DiffCase{"sh2_interrupts", {{14, 0}}, 1000, 10000, 5},
        DiffCase{"sh2_onchip", {}, 1000, 10000, 0}, DiffCase{"sh2_soundwait", {}, 1000, 10000, 0},
        DiffCase{"sh2_bench_loop", {}, 500, 3000, 0}, DiffCase{"sh2_bench_loop", {}, 7, 3000, 0},
        DiffCase{"tr_mirror", {}, 1000, 10000, 0}, DiffCase{"tr_unaligned", {}, 1000, 10000, 0},
        DiffCase{"tr_codestore", {}, 1000, 10000, 0}, DiffCase{"tr_soundstore", {}, 1000, 10000, 0},
        DiffCase{"tr_pending", {}, 1000, 10000, 0},
        DiffCase{"tr_selfloop", {}, 1000, 3000, 0}, DiffCase{"tr_selfloop", {}, 7, 3000, 0},
        DiffCase{"tr_selftoggle", {}, 1000, 3000, 0},
        DiffCase{"tr_dtloop", {{0, 5}, {2, 3}}, 100000, 10000, 0},
        DiffCase{"tr_dtloop", {{0, 0x10000}, {2, 50}}, 30, 10000, 0},
        DiffCase{"tr_dtloop", {{0, 0}, {2, 5}}, 1000000, 100, 0},
        DiffCase{"tr_poll", {{1, 0x06090000}}, 37, 40, 0},
        DiffCase{"tr_poll", {{1, 0xFFFFFE11}}, 37, 40, 0},
        DiffCase{"fn_loop", {}, 1000, 10000, 0}, DiffCase{"fn_loop", {}, 5, 10000, 0},
        DiffCase{"fn_branchpos", {}, 1000, 10000, 0}, DiffCase{"fn_branchpos", {}, 9, 10000, 0},
        DiffCase{"fn_manyentries", {}, 1000, 10000, 0}, DiffCase{"fn_manyentries", {}, 9, 10000, 0},
        DiffCase{"fn_switch", {}, 1000, 200000, 0}, DiffCase{"fn_switch", {}, 9, 200000, 0},
        DiffCase{"fn_switch", {}, 3, 200000, 0},
        DiffCase{"fn_bytecode", {{9, 20}}, 1000, 200000, 0}, DiffCase{"fn_bytecode", {{9, 20}}, 9, 200000, 0},
        DiffCase{"fn_bytecode", {{9, 20}}, 2, 200000, 0},
        DiffCase{"fn_tablewrite", {}, 1000, 200000, 0}, DiffCase{"fn_tablewrite", {}, 9, 200000, 0},
        DiffCase{"fn_tablewrite", {}, 3, 200000, 0},
        DiffCase{"sh2_trapa", {}, 1000, 10000, 0}, DiffCase{"sh2_sleep", {}, 1000, 60, 0}));

TEST(TranslatedFunctions, RunAcrossTheirOwnBranchesAndStopAtTheLimitOnlyGoingBack) {
  // Ample cycles: one call runs the whole loop inside the function.
  Differential d;
  ASSERT_TRUE(d.Load("fn_loop"));
  ASSERT_TRUE(d.Run()) << d.failure;
  EXPECT_GT(d.functionRuns, 0u);
  EXPECT_EQ(d.translated.cpu.R[3], 0xCAFEF00Du);
  // Scarce cycles: the backward branch returns with the loop entry's resume word.
  Differential s;
  ASSERT_TRUE(s.Load("fn_loop"));
  s.budget = 5;
  ASSERT_TRUE(s.Run()) << s.failure;
  EXPECT_GT(s.loopReturns, 0u);
}

TEST(TranslatedFunctions, OnlyTheBackwardBranchReturnsAtTheLimit) {
  Differential d;
  ASSERT_TRUE(d.Load("fn_loop"));
  auto& b = d.translated.cpu;
  const u32 func = d.translated.origin + 8, loop = func + 4, skip = func + 12;
  b.PC = func;
  b.PR = d.translated.origin + 4;
  std::vector<u32> returns;
  for (int i = 0; i < 40 && b.PC != b.PR; ++i) {
    const auto* t = d.index.At(b.PC);
    ASSERT_NE(t, nullptr);
    ASSERT_NE((*t)[0].record, nullptr) << "a function entry at " << std::hex << b.PC;
    b.resumeWord = 0;
    (*t)[0].function(b, b.cycles + 1, (*t)[0].entry);  // the limit is reached at once
    returns.push_back(b.PC);
    if (b.PC == loop) {
      EXPECT_EQ(b.resumeWord, 2u) << "the loop is the function's entry 1";
    }
  }
  EXPECT_EQ(std::count(returns.begin(), returns.end(), skip), 0) << "forward branches never return";
  EXPECT_EQ(std::count(returns.begin(), returns.end(), loop), 9) << "once per backward branch";
  EXPECT_EQ(b.R[3], 0xCAFEF00Du);
}

// Runs the loaded program with the runtime attached to the translated side and these tables
// installed, then takes both away again; the run's result.
bool RunThroughTheRuntime(Differential& d, const nemrecomp::BlockTable* tables, u64 count) {
  nemrecomp::g_blockTables = tables;
  nemrecomp::g_blockTableCount = count;
  nemrecomp::Attach(*d.translated.machine, nemrecomp::Options{});
  const bool ran = d.Run();
  nemrecomp::ReleaseRuntime();
  nemrecomp::g_blockTables = nullptr;
  nemrecomp::g_blockTableCount = 0;
  return ran;
}

TEST(TranslatedFunctions, GuestCallsThatReturnGoOnInline) {
  Differential d;
  ASSERT_TRUE(d.Load("fn_call"));
  const testprog::TranslatedProgram* t = testprog::FindTranslated("sh2/fn_call");
  ASSERT_NE(t, nullptr);
  u64 count = 0;
  const nemrecomp::BlockTable* tables = t->tables(&count);
  ASSERT_TRUE(RunThroughTheRuntime(d, tables, count)) << d.failure;
  EXPECT_EQ(d.translated.cpu.R[1], 116u);
  EXPECT_LE(d.translationRuns, 3u) << "both calls came back inside one host call";
}

TEST(TranslatedCode, TestDiscProgramAgreesWithTheInterpreter) {
  std::ifstream f(KESTRUNE_BINARY_DIR "/console-programs/sh2/testdisc_program.bin", std::ios::binary);
  const std::vector<u8> image{std::istreambuf_iterator<char>(f), std::istreambuf_iterator<char>()};
  ASSERT_FALSE(image.empty());
  const testprog::TranslatedProgram* t = testprog::FindTranslated("sh2/testdisc_program");
  ASSERT_NE(t, nullptr);
  u64 count = 0;
  const nemrecomp::BlockTable* tables = t->tables(&count);
  for (u64 budget : {7u, 1000u}) {
    Differential d;
    ASSERT_TRUE(d.LoadImage(image, 0x06004000, tables, count));
    d.budget = budget;
    for (auto* cpu : {&d.interpreted.cpu, &d.translated.cpu}) cpu->PC = 0x06004000;
    EXPECT_TRUE(d.Run(300)) << d.failure;  // it counts forever
    EXPECT_GT(d.translationRuns, 0u);
  }
}

TEST(TranslatedCode, TheTestDiscTranslatedFromTheDiscAgreesWithTheInterpreter) {
  std::ifstream f(KESTRUNE_BINARY_DIR "/console-programs/sh2/testdisc_program.bin", std::ios::binary);
  const std::vector<u8> image{std::istreambuf_iterator<char>(f), std::istreambuf_iterator<char>()};
  ASSERT_FALSE(image.empty());
  const testprog::TranslatedProgram* t = testprog::FindTranslated("disc/testdisc");
  ASSERT_NE(t, nullptr);
  u64 count = 0;
  const nemrecomp::BlockTable* tables = t->tables(&count);
  ASSERT_EQ(count, 1u);
  EXPECT_EQ(tables[0].blocks[0].address, 0x06002E00u) << "the boot area's code";
  Differential d;
  ASSERT_TRUE(d.LoadImage(image, 0x06004000, tables, count));
  for (auto* cpu : {&d.interpreted.cpu, &d.translated.cpu}) cpu->PC = 0x06004000;
  EXPECT_TRUE(d.Run(300)) << d.failure;
  EXPECT_GT(d.translationRuns, 0u);
}

// The first function of set 40, rebuilt from its words: the translator's tables equal the records.
TEST(TranslatedFunctions, TablesOfTheSet40Example) {
  const testprog::TranslatedProgram* t = testprog::FindTranslated("sh2/fn_set40");
  ASSERT_NE(t, nullptr);
  u64 count = 0;
  const nemrecomp::BlockTable* tables = t->tables(&count);
  ASSERT_EQ(count, 1u);
  const nemrecomp::BlockTable& set = tables[0];
  ASSERT_GE(set.blockCount, 2u);
  auto words = [](const nemrecomp::BlockRecord& r) {
    std::vector<u32> w;
    const u8* p = reinterpret_cast<const u8*>(r.code);
    for (u32 i = 0; i < r.codeWords; ++i) w.push_back(u32(p[2 * i] << 8 | p[2 * i + 1]));
    return w;
  };
  EXPECT_EQ(set.blocks[0].address, 0x060DE970u);
  EXPECT_EQ(words(set.blocks[0]), (std::vector<u32>{0x4F22, 0xE000, 0x6144, 0x025C, 0x3120, 0x8D04,
                                                      0x0514, 0xBFB9, 0x0009}));
  EXPECT_EQ(set.blocks[0].handler, nullptr);
  EXPECT_EQ(set.blocks[1].address, 0x060DE982u);
  EXPECT_EQ(words(set.blocks[1]), (std::vector<u32>{0xA008, 0x7402}));
  ASSERT_EQ(set.functionCount, 1u);
  const nemrecomp::FunctionRecord& f = set.functions[0];
  EXPECT_EQ(f.address, 0x060DE970u);
  ASSERT_EQ(f.entryCount, 5u);
  const int offsets[] = {0, 18, 22, 36, 38};
  const unsigned bytes[] = {18, 4, 14, 8, 6};
  for (unsigned e = 0; e < 5; ++e) {
    EXPECT_EQ(f.entries[e].offset, offsets[e]) << e;
    EXPECT_EQ(f.entries[e].codeBytes, bytes[e]) << e;
    // Every entry has a block record at its address with the same words.
    bool found = false;
    for (u64 i = 0; i < set.blockCount; ++i) {
      const nemrecomp::BlockRecord& r = set.blocks[i];
      if (r.address == f.address + u32(offsets[e]) && r.codeWords * 2u == bytes[e] &&
          std::memcmp(r.code, f.entries[e].code, bytes[e]) == 0) {
        found = true;
      }
    }
    EXPECT_TRUE(found) << "entry " << e;
  }
  EXPECT_EQ(static_cast<const void*>(f.entries[0].code), static_cast<const void*>(set.blocks[0].code))
      << "entry 0 shares block 0's code array";
}

// Straight-line code and then a BRA at instruction 45 to 50 of a function: each function and its
// branch target are found and translated wherever the block length limit falls.
TEST(TranslatedFunctions, FoundWhereverTheLengthLimitMeetsTheBranch) {
  const testprog::TranslatedProgram* t = testprog::FindTranslated("sh2/fn_branchpos");
  ASSERT_NE(t, nullptr);
  u64 count = 0;
  const nemrecomp::BlockTable* tables = t->tables(&count);
  ASSERT_EQ(count, 1u);
  const nemrecomp::BlockTable& set = tables[0];
  auto hasBlock = [&](u32 address) {
    for (u64 i = 0; i < set.blockCount; ++i)
      if (set.blocks[i].address == address) return true;
    return false;
  };
  auto hasFunction = [&](u32 address) {
    for (u64 i = 0; i < set.functionCount; ++i)
      if (set.functions[i].address == address) return true;
    return false;
  };
  for (u32 k = 1; k <= 6; ++k) {
    const u32 function = 0x06004000 + 0x100 * k;
    EXPECT_TRUE(hasBlock(function)) << "branch at " << 44 + k;
    EXPECT_TRUE(hasBlock(function + 0x80)) << "the target of the branch at " << 44 + k;
    EXPECT_TRUE(hasFunction(function)) << "branch at " << 44 + k;
  }
  Differential d;
  ASSERT_TRUE(d.Load("fn_branchpos"));
  ASSERT_TRUE(d.Run()) << d.failure;
  EXPECT_GT(d.functionRuns, 0u);
  const std::vector<u32> marks(d.translated.cpu.R + 4, d.translated.cpu.R + 10);
  EXPECT_EQ(marks, (std::vector<u32>{50, 56, 62, 68, 74, 80}));
}

// A function of 70 calls has 71 entries (its start and each return point) and is still one
// translated function, which runs all its calls within one host call.
TEST(TranslatedFunctions, AnyNumberOfEntries) {
  const testprog::TranslatedProgram* t = testprog::FindTranslated("sh2/fn_manyentries");
  ASSERT_NE(t, nullptr);
  u64 count = 0;
  const nemrecomp::BlockTable* tables = t->tables(&count);
  ASSERT_EQ(count, 1u);
  const nemrecomp::FunctionRecord* many = nullptr;
  for (u64 i = 0; i < tables[0].functionCount; ++i)
    if (tables[0].functions[i].address == 0x0600400Cu) many = &tables[0].functions[i];
  ASSERT_NE(many, nullptr);
  EXPECT_EQ(many->entryCount, 71u);

  Differential d;
  ASSERT_TRUE(d.Load("fn_manyentries"));
  d.budget = 100000;
  ASSERT_TRUE(RunThroughTheRuntime(d, tables, count)) << d.failure;
  EXPECT_EQ(d.translated.cpu.R[1], 70u);
  EXPECT_EQ(d.translated.cpu.R[2], 210u);
  EXPECT_LE(d.translationRuns, 3u) << "every call came back inside one host call";
}

// Switches and a byte-code interpreter jumping through bounded tables, with ample cycles: no
// translation returns at a table's target (nor at any other entry of the functions the program's
// start calls), so every case, every default and every byte-code operation ran inside its function.
// The run counts follow: a call the program's start makes leaves it (no runtime makes the call),
// its callee runs whole and comes back to the start's next run; the byte-code interpreter is one
// call that comes back at the program's end.
TEST(TranslatedFunctions, JumpsThroughBoundedTablesStayInside) {
  struct Case {
    const char* program;
    std::map<int, u32> inputs;
    u64 runs;
  };
  const Case cases[] = {
      {"fn_switch", {}, 1 + 13 * 6 * 2},  // 13 rounds of 6 switches
      {"fn_bytecode", {{9, 20}}, 2},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.program);
    const testprog::TranslatedProgram* t = testprog::FindTranslated(std::string("sh2/") + c.program);
    ASSERT_NE(t, nullptr);
    u64 count = 0;
    const nemrecomp::BlockTable* tables = t->tables(&count);
    Differential d;
    ASSERT_TRUE(d.Load(c.program));
    d.budget = 1000000;
    d.SetRegisters(c.inputs);
    ASSERT_TRUE(d.Run()) << d.failure;
    EXPECT_TRUE(d.translated.AtStop());
    EXPECT_EQ(d.translationRuns, c.runs);
    unsigned tabled = 0;
    for (u64 i = 0; i < tables[0].functionCount; ++i) {
      const nemrecomp::FunctionRecord& f = tables[0].functions[i];
      if (f.address == d.translated.origin) continue;
      tabled += f.entryCount - 1;
      for (unsigned e = 1; e < f.entryCount; ++e) {
        const u32 at = f.address + u32(f.entries[e].offset);
        EXPECT_EQ(d.returnsAt[at], 0u) << std::hex << "entry at " << at;
      }
    }
    EXPECT_GE(tabled, 9u) << "the tables' targets are entries";
  }
}

TEST(TranslatedFunctions, ARewrittenTableEntryLeavesOnlyForATargetItNeverHeld) {
  const testprog::TranslatedProgram* t = testprog::FindTranslated("sh2/fn_tablewrite");
  ASSERT_NE(t, nullptr);
  u64 count = 0;
  const nemrecomp::BlockTable* tables = t->tables(&count);
  Differential d;
  ASSERT_TRUE(d.Load("fn_tablewrite"));
  d.budget = 1000000;
  ASSERT_TRUE(d.Run()) << d.failure;
  // The switch is the function after the program's start; `other` starts with the program's only
  // MOV #54, R0.
  const nemrecomp::FunctionRecord* sw = nullptr;
  for (u64 i = 0; i < tables[0].functionCount; ++i)
    if (tables[0].functions[i].address != d.translated.origin) sw = &tables[0].functions[i];
  ASSERT_NE(sw, nullptr);
  ASSERT_EQ(sw->entryCount, 6u) << "its start, the default and the four cases";
  u32 other = 0;
  for (u32 a = d.translated.origin; a < d.translated.origin + d.translated.size; a += 2)
    if (d.translated.OpcodeAt(a) == 0xE036) other = a;
  ASSERT_NE(other, 0u);
  EXPECT_EQ(d.returnsAt[other], 2u) << "rounds 3 and 4 load the new entry 2";
  for (unsigned e = 1; e < sw->entryCount; ++e)
    EXPECT_EQ(d.returnsAt[sw->address + u32(sw->entries[e].offset)], 0u) << "entry " << e;
}

// Calls a translation at the processor's PC directly, as the runtime would.
void RunTranslationAt(Differential& d, u64 budget) {
  auto& b = d.translated.cpu;
  const auto* t = d.index.At(b.PC);
  ASSERT_NE(t, nullptr);
  b.resumeWord = 0;
  (*t)[0].function(b, b.cycles + budget, (*t)[0].entry);
}

TEST(TranslatedCode, EnteredThroughTheMirrorStaysInIt) {
  Differential d;
  ASSERT_TRUE(d.Load("tr_mirror"));
  ASSERT_TRUE(d.Run()) << d.failure;
  EXPECT_EQ(d.translated.cpu.R[1], 0x12345678u);
  EXPECT_EQ(d.translated.cpu.R[2] >> 28, 2u) << "MOVA inside the mirror";
  EXPECT_EQ(d.translated.cpu.R[3], 1u);
}

TEST(TranslatedCode, UnalignedReadsAreAlignedDown) {
  Differential d;
  ASSERT_TRUE(d.Load("tr_unaligned"));
  RunTranslationAt(d, 1000);
  EXPECT_EQ(d.translated.cpu.R[2], 0x11223344u);
  EXPECT_EQ(d.translated.cpu.R[3], 0x3344u);
  EXPECT_EQ(d.translated.cpu.R[5], 0x11223344u);
}

TEST(TranslatedCode, StoreIntoTranslatedCodeBumpsTheEpochOnceAndTheBlockFinishes) {
  Differential d;
  ASSERT_TRUE(d.Load("tr_codestore"));
  const u64 before = nemrecomp::machine::g_codeEpoch;
  RunTranslationAt(d, 1000);
  EXPECT_EQ(nemrecomp::machine::g_codeEpoch, before + 1);
  EXPECT_EQ(d.translated.cpu.R[4], 6u);
  EXPECT_EQ(d.translated.cpu.PC, d.translated.origin + 16) << "left at its own BRA";
}

TEST(TranslatedCode, SoundStoresCountTheirWaitCycles) {
  Differential d;
  ASSERT_TRUE(d.Load("tr_soundstore"));
  RunTranslationAt(d, 1000);
  // Nine instructions (BRA 2 cycles) and three sound-area accesses.
  EXPECT_EQ(d.translated.cpu.cycles, 10u + 3 * 39u);
}

TEST(TranslatedCode, PendingInterruptAfterAnLdsPopOfPrLeavesExitCode16) {
  Differential d;
  ASSERT_TRUE(d.Load("tr_pending"));
  bool seen = false;
  auto& b = d.translated.cpu;
  for (int i = 0; i < 200 && !seen; ++i) {
    const auto* t = d.index.At(b.PC);
    if (t != nullptr && !b.inDelaySlot && !b.interruptPending) {
      b.resumeWord = 0;
      (*t)[0].function(b, b.cycles + 1000, (*t)[0].entry);
      if (b.interruptPending && b.exitCode == 16) {
        seen = true;
        EXPECT_EQ(b.interruptsAllowed, 0);
      }
    } else {
      b.cycles += b.RecompInterpretNext();
    }
  }
  EXPECT_TRUE(seen);
}

TEST(TranslatedCode, DtLoopRunsAtOnceOrReturnsAtTheLimit) {
  {
    Differential d;
    ASSERT_TRUE(d.Load("tr_dtloop"));
    auto& b = d.translated.cpu;
    b.PC = d.translated.origin + 2;
    b.R[0] = 5;
    b.R[2] = 0;
    RunTranslationAt(d, 100000);
    EXPECT_EQ(b.R[0], 0u);
    EXPECT_EQ(b.R[1], 1u) << "went on after the loop";
  }
  {
    Differential d;
    ASSERT_TRUE(d.Load("tr_dtloop"));
    auto& b = d.translated.cpu;
    b.PC = d.translated.origin + 2;
    b.R[0] = 0x10000;
    RunTranslationAt(d, 30);
    EXPECT_EQ(b.R[0], 0xFFF6u) << "ten passes";
    EXPECT_EQ(b.SR & 1, 0u);
    EXPECT_EQ(b.cycles, 30u);
    EXPECT_EQ(b.PC, d.translated.origin + 2);
    EXPECT_EQ(b.resumeWord, 1u);
  }
}

TEST(TranslatedCode, PollingOnRamJumpsToTheLimitButOnHardwareRunsPassByPass) {
  for (u32 address : {0x06090000u, 0xFFFFFE11u}) {
    Differential d;
    ASSERT_TRUE(d.Load("tr_poll"));
    auto& b = d.translated.cpu;
    b.R[1] = address;
    const u64 activity = nemrecomp::machine::g_activity[0];
    RunTranslationAt(d, 37);
    EXPECT_GE(b.cycles, 37u);
    EXPECT_EQ(b.cycles % 4, 0u) << "whole passes of 4 cycles";
    EXPECT_EQ(b.resumeWord, 1u);
    const u64 reads = nemrecomp::machine::g_activity[0] - activity;
    EXPECT_EQ(reads, address == 0x06090000u ? 0u : 10u);
  }
}

TEST(TranslatedCode, GuestCallsWithoutARuntimeLeaveAtTheCallee) {
  Differential d;
  ASSERT_TRUE(d.Load("sh2_branches"));
  RunTranslationAt(d, 1000);
  auto& b = d.translated.cpu;
  EXPECT_EQ(b.PR, d.translated.origin + 6);
  EXPECT_EQ(b.delayTarget, b.PC);
  EXPECT_EQ(b.R[1], 1u) << "the slot ran before the call";
  EXPECT_EQ(b.cycles, 4u);
}

}  // namespace

// The harness's expectation of exitCode, found by running the interpreter, on instructions whose
// loaded register is known from the instruction set.
TEST(TranslationHarness, ExitCodeExpectationFromTheInterpreter) {
  const struct {
    sh2test::u16 op;
    u8 loaded;
  } cases[] = {{0x6532, 5},   // mov.l @r3, r5
               {0x6A16, 10},  // mov.l @r1+, r10
               {0x041A, 4},   // sts macl, r4
               {0x070A, 7},   // sts mach, r7
               {0x4226, 16},  // lds.l @r2+, pr
               {0x8414, 0},   // mov.b @(4, r1), r0
               {0xC502, 0},   // mov.w @(2, gbr), r0
               {0xD303, 3},   // mov.l @(12, pc), r3
               {0x0C9E, 12},  // mov.l @(r0, r9), r12
               {0x312C, 255}, // add r2, r1
               {0x2122, 255}, // mov.l r2, @r1
               {0x4307, 255}, // ldc.l @r3+, sr
               {0x401B, 255}, // tas.b @r0
               {0xC701, 255}, // mova
               {0x000F, 255}}; // mac.l @r0+, @r0+
  for (const auto& c : cases) EXPECT_EQ(int(sh2test::ExpectedExitCode(c.op)), int(c.loaded)) << std::hex << c.op;
}
