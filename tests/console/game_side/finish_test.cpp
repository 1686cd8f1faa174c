/*
 * Runs small guest programs on a machine with the runtime attached and compares what Finish prints
 * to stderr. One test places endless loops in several memory regions to get a block listing and
 * statistics; the other counts calls into an address range. The environment switches are read at
 * different moments: the call range at Attach, the listing limit at Finish. Each is set just
 * around the call that reads it and then removed.
 */
#include "console/game_side/finish.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <memory>
#include <regex>

#include "console/machine/machine.h"
#include "console/runtime/runtime.h"
#include "console/sh2/sh2.h"
#include "tests/support/console_programs.h"

using namespace nemrecomp;
using machine::Machine;

namespace {

// "bra $; nop" at a guest address, run for a while.
void Spin(Machine& m, std::vector<u8>& memory, u32 offset, u32 pc) {
  // The jump goes to its own address with the nop in its delay slot, which makes a block of 4
  // bytes. memory must already hold offset + 4 bytes, as the copy does not grow it, and offset and
  // pc must name the same place.
  const u8 loop[] = {0xAF, 0xFE, 0x00, 0x09};
  std::copy(std::begin(loop), std::end(loop), memory.begin() + offset);
  m.master.PC = pc;
  m.master.Advance(m.master.cycles + 200, m.master.cycles);
}

}  // namespace

TEST(Finish, ListsBlocksBelowALimitInEveryRegionAndPrintsStatistics) {
  auto m = std::make_unique<Machine>();
  Options o;
  o.stats = true;
  Attach(*m, o);
  Spin(*m, m->highRam, 0x4000, 0x06004000);
  Spin(*m, m->highRam, 0x20000, 0x06020000);  // above the limit
  Spin(*m, m->lowRam, 0x100, 0x00200100);
  Spin(*m, m->rom, 0x1000, 0x00001000);
  setenv("NEMRECOMP_LIST_BELOW", "06010000", 1);
  testing::internal::CaptureStderr();
  Finish();
  const std::string out = testing::internal::GetCapturedStderr();
  unsetenv("NEMRECOMP_LIST_BELOW");
  EXPECT_EQ(TheRuntime(), nullptr);

  // The three lines must follow one another in this order. Run counts are matched loosely, but a
  // block must have run at least once.
  const std::regex listed("ran 06004000 x [1-9][0-9]* \\(4 bytes\\)\nran 00200100 x [1-9][0-9]* \\(4 bytes\\)\n"
                          "ran 00001000 x [1-9][0-9]* \\(4 bytes\\)\n");
  EXPECT_TRUE(std::regex_search(out, listed)) << out;
  // The block above the limit is missing from the listing but still appears among the interpreted
  // blocks.
  EXPECT_EQ(out.find("ran 06020000"), std::string::npos);
  EXPECT_NE(out.find("nemrecomp: interpreted: 06020000 x "), std::string::npos) << out;
  const std::regex summary(
      "nemrecomp: calls made as calls [0-9]+ \\([0-9]+ came straight back to their caller, [0-9]+ callers taken up "
      "later; [0-9]+ from code with no block of its own function to come back to\\), [0-9]+ not: no translation to "
      "call; functions taken up where they stopped [0-9]+\n"
      "nemrecomp: code compared with memory [0-9]+ times; code memory written [0-9]+ times\n"
      "nemrecomp: blocks in build 0 \\(and 0 functions of several blocks\\), found this run [1-9][0-9]*\n"
      "nemrecomp: block runs: recompiled 0 \\(0.00%\\), interpreted [1-9][0-9]* \\([0-9.]+%\\), single-stepped "
      "[0-9]+, lifted routines run 0 times\n");
  EXPECT_TRUE(std::regex_search(out, summary)) << out;
}

TEST(Finish, CountsCallsIntoARange) {
  const testprog::Program* p = testprog::Find("sh2/call_chain");
  ASSERT_NE(p, nullptr);
  u32 fnA = 0;  // sts.l pr,@-r15 opens fn_a
  // Steps by 2 because SH-2 instructions are 16 bits wide, and stops at the first match.
  for (size_t i = 0; i + 2 <= p->size && !fnA; i += 2)
    if (p->bytes[i] == 0x4F && p->bytes[i + 1] == 0x22) fnA = p->origin + u32(i);
  ASSERT_NE(fnA, 0u);
  auto m = std::make_unique<Machine>();
  // The mask turns a guest address into an offset in the 1 MiB high RAM: 0x06004000 becomes
  // 0x4000.
  std::copy_n(p->bytes, p->size, m->highRam.begin() + (p->origin & 0xFFFFF));
  m->master.PC = p->origin;
  char range[32];
  std::snprintf(range, sizeof range, "%08X-%08X", fnA, fnA + 0x100);
  setenv("NEMRECOMP_CALLS", range, 1);
  Attach(*m, Options{});
  unsetenv("NEMRECOMP_CALLS");
  m->master.Advance(200000, 0);
  testing::internal::CaptureStderr();
  Finish();
  const std::string out = testing::internal::GetCapturedStderr();
  // fn_a is called 20 times: once from the first block (r4 = 20), then from the loop's block.
  char want[256];
  // Both lines have the same return address, because one call site is reached from two blocks. 1 +
  // 19 makes the 20 calls; r4 is 0x14 = 20 at first and 0x13 = 19 on the next.
  std::snprintf(want, sizeof want,
                "call %08X from block 06004000 (pr 0600400C): 1 times, first r4-r7 00000014 00000000 00000000 00000000\n"
                "call %08X from block 06004006 (pr 0600400C): 19 times, first r4-r7 00000013 00000000 00000000 00000000\n",
                fnA, fnA);
  EXPECT_EQ(out, want);
}
