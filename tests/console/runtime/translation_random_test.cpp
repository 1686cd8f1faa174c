// Randomised differential test: random SH-2 sequences (straight-line and branching, valid encodings
// only), translated at build time, run from random register states through the interpreter and
// through their translations, compared at every return. NEMRECOMP_RANDOM_STATES sets how many
// register states each sequence runs from (3 by default; more for a longer local run).
#include <gtest/gtest.h>

#include <cstdlib>
#include <fstream>
#include <iterator>
#include <random>

#include "tests/console/runtime/translation_harness.h"

namespace {

using sh2test::Differential;
using sh2test::u32;
using sh2test::u64;
using sh2test::u8;

constexpr u32 kLoad = 0x06010000;
constexpr u32 kStride = 256;

std::vector<u8> ReadImage() {
  std::ifstream f(KESTRUNE_BINARY_DIR "/translated-programs/random.bin", std::ios::binary);
  return std::vector<u8>(std::istreambuf_iterator<char>(f), std::istreambuf_iterator<char>());
}

TEST(TranslationRandom, SequencesAgreeWithTheInterpreterFromRandomStates) {
  const std::vector<u8> image = ReadImage();
  ASSERT_GT(image.size(), 2 * kStride);
  const testprog::TranslatedProgram* t = testprog::FindTranslated("random");
  ASSERT_NE(t, nullptr);
  u64 count = 0;
  const nemrecomp::BlockTable* tables = t->tables(&count);
  ASSERT_GT(count, 0u);
  int states = 3;
  if (const char* s = std::getenv("NEMRECOMP_RANDOM_STATES")) states = std::max(1, std::atoi(s));

  std::mt19937 rng(7);
  const u32 sequences = u32(image.size() / kStride) - 1;
  u64 runs = 0;
  Differential d;
  ASSERT_TRUE(d.LoadImage(image, kLoad, tables, count));
  d.compareRanges = {{0x80000, 0x90400}};
  for (u32 k = 0; k < sequences; ++k) {
    for (int s = 0; s < states; ++s) {
      d.budget = 1 + rng() % 400;
      std::map<int, u32> regs;
      for (int r = 0; r < 15; ++r) regs[r] = rng();
      for (int r = 8; r < 12; ++r) regs[r] = 0x06080200 + 0x400 * u32(r - 8) + (rng() % 16) * 4;
      regs[15] = 0x060FFF00;
      d.SetRegisters(regs);
      for (auto* cpu : {&d.interpreted.cpu, &d.translated.cpu}) {
        cpu->cycles = 0;
        cpu->inDelaySlot = 0;
        cpu->interruptsAllowed = 1;
        cpu->exitCode = 255;
        cpu->PC = kLoad + kStride * (k + 1);
        cpu->PR = kLoad;  // RTS lands on the stop stub
        cpu->GBR = 0x06090000;
        cpu->SR = 0xF0 | (regs[0] & 0x303);
        cpu->MAC = (u64(regs[1]) << 32) | regs[2];
      }
      // Scratch memory with the same random bytes on both sides.
      for (u32 a = 0x06080000; a < 0x06090400; a += 4) {
        const u32 v = rng();
        for (auto* r : {&d.interpreted, &d.translated}) {
          u8* p = r->machine->highRam.data() + (a & 0xFFFFF);
          p[0] = u8(v >> 24); p[1] = u8(v >> 16); p[2] = u8(v >> 8); p[3] = u8(v);
        }
      }
      ASSERT_TRUE(d.Run(2000, unsigned(s))) << "sequence " << k << " state " << s << ": " << d.failure;
      ++runs;
    }
  }
  EXPECT_EQ(runs, u64(sequences) * u64(states));
  EXPECT_GT(d.translationRuns, runs) << "most sequences ran through translations";
}

}  // namespace
