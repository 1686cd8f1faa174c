// The interpreter held to small assembled programs: registers and memory after each run.
#include <gtest/gtest.h>

#include <cstdio>
#include <cstdlib>
#include <map>
#include <string>
#include <vector>

#include "tests/console/sh2/sh2_rig.h"

namespace {

using sh2test::Rig;
using sh2test::u32;
using sh2test::u64;
using sh2test::u8;

// One row of a register table. Sh2Programs loads the program by name, writes inputs, runs it and
// compares expected. A register missing from expected is not checked, so a row vouches just for
// those it lists.
struct ProgramCase {
  const char* program;
  std::map<int, u32> inputs;    // register -> value before the run
  std::map<int, u32> expected;  // register -> value after it
};

// gtest finds this by argument-dependent lookup, so it has to stay in the namespace of
// ProgramCase. Without it a failing case would be shown as a dump of the struct's bytes.
void PrintTo(const ProgramCase& c, std::ostream* os) { *os << c.program; }

class Sh2Programs : public testing::TestWithParam<ProgramCase> {};

// Inputs go in after Load because Load sets PC, R15 and the cycle count; set earlier, an R15 input
// would be overwritten. Run must succeed before the comparison, since registers of a program cut
// off at the step limit mean nothing.
TEST_P(Sh2Programs, EndWithExpectedRegisters) {
  const ProgramCase& c = GetParam();
  Rig rig;
  ASSERT_TRUE(rig.Load(c.program));
  for (const auto& [r, v] : c.inputs) rig.cpu.R[r] = v;
  ASSERT_TRUE(rig.Run());
  for (const auto& [r, v] : c.expected) {
    // EXPECT rather than ASSERT, so one run reports the other wrong registers too.
    EXPECT_EQ(rig.cpu.R[r], v) << "R" << r;
  }
}

// These programs take no inputs. Values are unsigned views of the results: in sh2_multiply
// 0xFFFFFFFA is -6, 0x2FFFA equals 0xFFFE * 3 unsigned, and R7:R8 read as one 64-bit number is
// 0x2FFFFFFFA, or 0xFFFFFFFE * 3 unsigned.
INSTANTIATE_TEST_SUITE_P(
    Arithmetic, Sh2Programs,
    testing::Values(
        ProgramCase{"sh2_arith", {},
                    {{0, 0}, {2, 1}, {3, 1}, {4, 0x80000000}, {5, 1}, {6, 0xFFFFFFFF}, {7, 1},
                     {8, 0x7FFFFFFF}, {9, 1}, {10, 0xFFFFFFFA}, {11, 1}, {12, 0}, {13, 0}, {14, 3}}},
        ProgramCase{"sh2_shifts", {},
                    {{1, 3}, {2, 1}, {3, 0xC0000000}, {4, 2}, {5, 0xC0000000}, {6, 0xC0000000},
                     {7, 0x40000000}, {8, 2}, {9, 0x8000}, {10, 0xEDCBA987}, {11, 0x12347856},
                     {12, 0x56781234}, {13, 0x78}, {14, 0xFF80}}},
        ProgramCase{"sh2_compare", {},
                    {{2, 1}, {3, 0}, {4, 1}, {5, 1}, {6, 0}, {7, 1}, {9, 0x5678AB34}, {10, 1},
                     {11, 0}, {12, 0}, {13, 1}, {14, 1}}},
        ProgramCase{"sh2_multiply", {},
                    {{2, 0xFFFFFFFA}, {3, 0xFFFFFFFA}, {4, 0x2FFFA}, {5, 0xFFFFFFFF},
                     {6, 0xFFFFFFFA}, {7, 2}, {8, 0xFFFFFFFA}}},
        ProgramCase{"sh2_mac", {},
                    {{4, 0x7FFFFFFF}, {5, 1}, {6, 0x80000000}, {7, 1}, {8, 11}, {9, 0},
                     {10, 0x7FFF}, {11, 0xFFFFFFFF}, {12, 0x8000}, {13, 0xF0}, {14, 0x1F0}}}));

// Quotients computed by the step-division instructions (r1: unsigned 32/16; r3: unsigned 64/32;
// r5: signed 32/32).
INSTANTIATE_TEST_SUITE_P(
    StepDivision, Sh2Programs,
    testing::Values(
        ProgramCase{"sh2_divide",
                    {{8, 1000}, {9, 7}, {10, 1}, {11, 0}, {12, 3}, {13, u32(-100)}, {14, 7}},
                    {{1, 142}, {3, 0x55555555}, {5, u32(-14)}}},
        ProgramCase{"sh2_divide",
                    {{8, 50000}, {9, 3}, {10, 0}, {11, 100}, {12, 7}, {13, 100}, {14, u32(-7)}},
                    {{1, 16666}, {3, 14}, {5, u32(-14)}}},
        ProgramCase{"sh2_divide",
                    {{8, 65535}, {9, 1}, {10, 2}, {11, 5}, {12, 0x10000}, {13, u32(-100)},
                     {14, u32(-7)}},
                    {{1, 65535}, {3, 0x20000}, {5, 14}}},
        ProgramCase{"sh2_divide",
                    {{8, 6}, {9, 7}, {10, 0}, {11, 0}, {12, 9}, {13, 0x7FFFFFFF}, {14, 2}},
                    {{1, 0}, {3, 0}, {5, 0x3FFFFFFF}}}));

// The divider unit: r1 divisor, r2 dividend, r3 control -> r4 quotient, r5 remainder, r6 control.
INSTANTIATE_TEST_SUITE_P(
    Divider32, Sh2Programs,
    testing::Values(
        ProgramCase{"sh2_divider", {{1, 0}, {2, 0x40000000}, {3, 0}},
                    {{4, 0x7FFFFFFF}, {5, 2}, {6, 1}}},
        ProgramCase{"sh2_divider", {{1, 0}, {2, 0x40000000}, {3, 2}}, {{4, 1}, {5, 2}, {6, 3}}},
        ProgramCase{"sh2_divider", {{1, 0}, {2, 0xC0000000}, {3, 0}},
                    {{4, 0x80000000}, {5, 0xFFFFFFFE}, {6, 1}}},
        ProgramCase{"sh2_divider", {{1, u32(-1)}, {2, 0x80000000}, {3, 0}},
                    {{4, 0x80000000}, {5, 0}, {6, 0}}},
        ProgramCase{"sh2_divider", {{1, 2}, {2, u32(-7)}, {3, 0}},
                    {{4, u32(-3)}, {5, u32(-1)}, {6, 0}}},
        ProgramCase{"sh2_divider", {{1, 7}, {2, 100}, {3, 0}}, {{4, 14}, {5, 2}, {6, 0}}}));

// r1 divisor, r8:r9 dividend, r3 control -> r10 quotient, r11 remainder, r12 control, r13 copy.
INSTANTIATE_TEST_SUITE_P(
    Divider64, Sh2Programs,
    testing::Values(
        ProgramCase{"sh2_divider", {{1, 7}, {8, 0}, {9, 100}, {3, 0}},
                    {{10, 14}, {11, 2}, {12, 0}, {13, 14}}},
        ProgramCase{"sh2_divider", {{1, u32(-7)}, {8, 0xFFFFFFFF}, {9, u32(-100)}, {3, 0}},
                    {{10, 14}, {11, u32(-2)}, {12, 0}, {13, 14}}},
        ProgramCase{"sh2_divider", {{1, u32(-1)}, {8, 0xFFFFFFFF}, {9, 0x80000000}, {3, 0}},
                    {{10, 0x80000000}, {11, 0}, {12, 0}, {13, 0x80000000}}},
        ProgramCase{"sh2_divider", {{1, 1}, {8, 0x100}, {9, 0}, {3, 0}},
                    {{10, 0x7FFFFFFF}, {11, 0x7F2}, {12, 1}, {13, 0x7FFFFFFF}}},
        ProgramCase{"sh2_divider", {{1, 1}, {8, 0x100}, {9, 0}, {3, 2}},
                    {{10, 7}, {11, 0x7F2}, {12, 3}, {13, 7}}},
        ProgramCase{"sh2_divider", {{1, 2}, {8, 0xFFFFFFFF}, {9, 0}, {3, 0}},
                    {{10, 0x80000000}, {11, 0}, {12, 0}, {13, 0x80000000}}},
        ProgramCase{"sh2_divider", {{1, 0}, {8, 0}, {9, 5}, {3, 0}},
                    {{10, 0x7FFFFFFF}, {11, 0}, {12, 1}, {13, 0x7FFFFFFF}}}));

TEST(Sh2Interpreter, AddressingModes) {
  Rig rig;
  ASSERT_TRUE(rig.Load("sh2_addressing"));
  ASSERT_TRUE(rig.Run());
  const auto& R = rig.cpu.R;
  // The program leaves the base of its data in R8. Addresses are checked relative to it, so moving
  // the data within the program does not break the test.
  const u32 data = R[8];
  EXPECT_EQ(R[1], 0x11223344u);
  EXPECT_EQ(R[2], 0x1122u);
  EXPECT_EQ(R[3], 0x11u);
  EXPECT_EQ(R[4], 0xFFFFFF80u);
  // Loads narrower than 32 bits extend the sign: byte 0x80 becomes 0xFFFFFF80, as word 0x8001
  // becomes 0xFFFF8001 in R14.
  EXPECT_EQ(R[5], 0x1122u);
  EXPECT_EQ(R[9], data + 2);
  EXPECT_EQ(R[6], 0x80FF7F01u);
  EXPECT_EQ(R[7], 0xFFFFFFFFu);
  EXPECT_EQ(R[10], data + 17);
  // Stores are checked through Rig::Long, which puts the bytes together big-endian straight from
  // work RAM and does not go through the processor's own read path.
  EXPECT_EQ(rig.Long(data + 20), 0x11223344u);
  EXPECT_EQ(rig.Long(data + 16), 0x00111122u);
  EXPECT_EQ(rig.Long(data + 12), 0x775A0000u);
  EXPECT_EQ(R[12], 0x11223344u) << "MOV.L @R12+,R12 keeps the loaded value";
  EXPECT_EQ(R[13], 0x80FF7F01u);
  EXPECT_EQ(R[14], 0xFFFF8001u);
}

// The registers are the evidence of which instructions ran. Rig::AtStop does not accept the
// closing branch while the processor is in a delay slot, so Run cannot end between a branch and
// its slot.
TEST(Sh2Interpreter, DelayedBranchesAndSlots) {
  Rig rig;
  ASSERT_TRUE(rig.Load("sh2_branches"));
  ASSERT_TRUE(rig.Run());
  const auto& R = rig.cpu.R;
  EXPECT_EQ(R[2], 11u);
  EXPECT_EQ(R[3], 5u);
  EXPECT_EQ(R[4], 6u);
  EXPECT_EQ(R[5], 7u);
  EXPECT_EQ(R[6], 0u) << "a BF in a delay slot must not branch";
  EXPECT_EQ(R[7], R[8] + 4) << "MOVA in a slot takes the branch target + 2 as its base";
  EXPECT_EQ(R[11], 7u);
  EXPECT_EQ(R[12], 9u) << "BRAF skips the instruction after its slot";
  EXPECT_EQ(R[13], 13u);
  EXPECT_EQ(R[14], 42u);
}

// The SR value reaches the program through R14. Its mask is bits 4 to 7, so 0x60 holds back levels
// up to 6 and 0x90 levels up to 9.
struct InterruptCase {
  u8 externalLevel;
  u32 sr;
  std::vector<u8> taken;  // handler numbers in order: 1 divider, 2 external
};

class Sh2InterruptCases : public testing::TestWithParam<InterruptCase> {};

// The handlers put their numbers into a byte list in memory, and the order of the bytes is the
// order in which the handlers were entered.
TEST_P(Sh2InterruptCases, TakenByPriorityAboveTheMask) {
  const InterruptCase& c = GetParam();
  Rig rig;
  ASSERT_TRUE(rig.Load("sh2_interrupts"));
  rig.cpu.R[14] = c.sr;
  rig.cpu.SetExternalInterrupt(c.externalLevel, 0x40);
  ASSERT_TRUE(rig.Run());
  const u32 list = rig.cpu.R[12];
  std::vector<u8> taken;
  // R12 is the start of the list and R13 one past its end, so equal values give an empty list, as
  // the case with mask 9 expects.
  for (u32 a = list; a < rig.cpu.R[13]; ++a) taken.push_back(rig.Byte(a));
  EXPECT_EQ(taken, c.taken);
}

// The cases place the divider's level between 7 and 9: it gets through mask 6 but not mask 9.
// Hence it goes before external level 5, which mask 6 blocks altogether. At external level 10 the
// list holds the external handler alone.
INSTANTIATE_TEST_SUITE_P(
    PriorityAndMask, Sh2InterruptCases,
    testing::Values(InterruptCase{5, 0x00, {1, 2}}, InterruptCase{5, 0x60, {1}},
                    InterruptCase{0, 0x90, {}}, InterruptCase{10, 0x00, {2}},
                    InterruptCase{0, 0x00, {1}}));

TEST(Sh2Interrupts, NmiWinsOverExternalLevel15) {
  Rig rig;
  ASSERT_TRUE(rig.Load("sh2_interrupts"));
  rig.cpu.R[14] = 0;
  rig.cpu.SetExternalInterrupt(15, 0x40);
  bool raised = false;
  ASSERT_TRUE(rig.Run(100000, [&] {
    // The hook runs before every step, so the flag keeps the NMI to a single request. R12 stays
    // zero until the program has a list; a handler entered sooner would have nowhere to record
    // itself.
    if (!raised && rig.cpu.R[12] != 0) {  // once the list is set up
      rig.cpu.SetNMI();
      raised = true;
    }
  }));
  const u32 end = rig.cpu.R[13];
  // The two reads below lie inside the list just when it has exactly two entries, so a wrong
  // length ends the test here.
  ASSERT_EQ(end - rig.cpu.R[12], 2u);
  EXPECT_EQ(rig.Byte(end - 2), 3) << "NMI first";
  EXPECT_EQ(rig.Byte(end - 1), 2);
  EXPECT_EQ(rig.cpu.R[5] & 0xF0, 0xF0u) << "SR.I = 15 inside the NMI handler";
  // Taking the NMI uses up the request; left set, it would be taken again.
  EXPECT_EQ(rig.cpu.nmi, 0);
}

TEST(Sh2Interrupts, SleepWaitsForAnInterrupt) {
  Rig rig;
  ASSERT_TRUE(rig.Load("sh2_sleep"));
  // Advance takes the cycle to reach and then the cycle to start from, and returns the cycle it
  // got to.
  EXPECT_EQ(rig.cpu.Advance(1000, 0), 1000u);
  EXPECT_EQ(rig.cpu.PC, rig.origin + 12) << "PC stays on SLEEP";
  EXPECT_EQ(rig.cpu.sleeping, 1);
  EXPECT_EQ(rig.cpu.Advance(2000, 1000), 2000u) << "still asleep: the whole slice is used";
  EXPECT_EQ(rig.cpu.PC, rig.origin + 12);
  // Raised between slices, so the next Advance has to notice it while the processor is asleep.
  // SLEEP is at origin + 12 and instructions are two bytes long, which makes origin + 14 the
  // return address.
  rig.cpu.SetExternalInterrupt(3, 0x40);
  rig.cpu.Advance(3000, 2000);
  EXPECT_EQ(rig.cpu.R[6], rig.origin + 14) << "the pushed PC is the one after SLEEP";
  EXPECT_EQ(rig.cpu.R[8], 1u);
  EXPECT_TRUE(rig.AtStop());
}

// Runs the illegal-instruction program and reports on standard error what differs from the
// expectation; the exit status says whether anything did.
[[noreturn]] static void RunIllegalProgram() {
  Rig rig;
  // Exit status 3 means the program was not found, 1 that something differed and 0 that all
  // matched. _Exit leaves at once, without destructors or exit handlers.
  if (!rig.Load("sh2_illegal")) std::_Exit(3);
  rig.cpu.R[10] = 10;
  // The capture has to end before the verdict is written with fputs, or that text would land in
  // the captured messages instead of reaching the parent process.
  testing::internal::CaptureStderr();
  const bool ran = rig.Run();
  const std::string err = testing::internal::GetCapturedStderr();
  size_t lines = 0;
  // Messages are counted by their newlines; the comparison adds 1 or 0.
  for (char ch : err) lines += ch == '\n';
  std::string wrong;
  if (!ran) wrong += "the program did not stop; ";
  // Searching backwards from position 0 can match there and nowhere else, so this is a test for a
  // prefix.
  if (err.rfind("master CPU: illegal instruction 0000 at 06004008\n", 0) != 0) wrong += "first message: " + err;
  if (lines != 8) wrong += std::to_string(lines) + " messages, not the 8 a process may print; ";
  // Ten illegal instructions against eight messages: the exceptions must go on being taken after
  // the message budget is spent.
  if (rig.cpu.R[1] != 10u) wrong += "R1 counts the illegal instructions; ";
  if (rig.cpu.R[3] != 0x06004008u) wrong += "the illegal instruction's own PC is pushed; ";
  if (rig.cpu.R[2] != 1u) wrong += "in a delay slot: vector 6; ";
  if (rig.cpu.R[4] != 0x06004010u) wrong += "R4; ";
  std::fputs(wrong.c_str(), stderr);
  std::_Exit(wrong.empty() ? 0 : 1);
}

TEST(Sh2Interpreter, IllegalInstructionsEnterTheirVectorsWithABudgetOfMessages) {
  // The message budget belongs to the process, so the program runs in a fresh process of its own:
  // tests run before this one in the same process may have spent it.
  GTEST_FLAG_SET(death_test_style, "threadsafe");
  // The verdict is the child's exit status. On a failure gtest also shows what the child wrote to
  // standard error, which is the list of differences.
  EXPECT_EXIT(RunIllegalProgram(), testing::ExitedWithCode(0), "");
}

TEST(Sh2Interpreter, TrapaPushesTheNextPcAndReturnsThroughRte) {
  Rig rig;
  ASSERT_TRUE(rig.Load("sh2_trapa"));
  ASSERT_TRUE(rig.Run());
  EXPECT_EQ(rig.cpu.R[6], rig.origin + 8) << "the instruction after TRAPA";
  EXPECT_EQ(rig.cpu.R[7], 0xF0u) << "SR unchanged and pushed";
  EXPECT_EQ(rig.cpu.R[5], 11u) << "the handler ran, then the code after TRAPA";
  // The stack pointer is back where Load put it. Exception entry pushes SR and PC, eight bytes, so
  // a return that popped neither would leave 0x060FFFF8.
  EXPECT_EQ(rig.cpu.R[15], 0x06100000u);
}

// The parameter picks the slave processor (true) or the master. Both run the same program and
// share the expectations except for R5, where the slave has the top bit set as well: 0x8000 |
// 0x03F0.
class Sh2OnChipRun : public testing::TestWithParam<bool> {};

TEST_P(Sh2OnChipRun, TimerLatchBcr1AndDma) {
  const bool slave = GetParam();
  Rig rig(slave);
  ASSERT_TRUE(rig.Load("sh2_onchip"));
  ASSERT_TRUE(rig.Run());
  const auto& R = rig.cpu.R;
  // Reading the high byte holds the low byte that belongs to it. With an unlatched low byte, a
  // counter moving from 0x12FF to 0x1300 between the two reads would give 0x1200.
  EXPECT_EQ(R[2], 0x12FFu) << "FRC high byte, then the latched low byte";
  EXPECT_EQ(R[3], 0x12u);
  EXPECT_EQ(R[4], 0xFFFFFFFFu);
  EXPECT_EQ(R[5], slave ? 0x83F0u : 0x03F0u);
  EXPECT_EQ(R[6], 0u);
  EXPECT_EQ(R[7], 0x5403u);
  EXPECT_EQ(R[8], 0x11112222u);
  EXPECT_EQ(R[9], 0x33334444u);
}

INSTANTIATE_TEST_SUITE_P(MasterAndSlave, Sh2OnChipRun, testing::Bool());

TEST(Sh2OnChip, TimerCompareMatchRaisesItsInterruptAndClearsTheCounter) {
  Rig rig;
  ASSERT_TRUE(rig.Load("sh2_timer"));
  // Advance brings the timer up to date at the end of every slice.
  for (int i = 0; i < 1000 && rig.cpu.R[9] == 0; ++i) {
    // Short slices from the current cycle, up to 1000 of them, so an interrupt that does not come
    // fails the checks below instead of hanging the test.
    rig.cpu.Advance(rig.cpu.cycles + 50, rig.cpu.cycles);
  }
  ASSERT_TRUE(rig.Run(100));
  // 0x09 is the match flag 0x08 with the clear-on-match bit 0x01. By the end of the program the
  // flag is gone and the bit remains, hence 0x01 in FTCSR below.
  EXPECT_EQ(rig.cpu.R[9], 0x09u) << "compare flag A with clear-on-match";
  EXPECT_EQ(rig.cpu.R[10], 0u) << "the counter restarted at the match";
  EXPECT_EQ(rig.cpu.FTCSR, 0x01);
  EXPECT_EQ(rig.cpu.pendingSource, 0);
}

TEST(Sh2OnChip, InputCaptureLatchesTheCounter) {
  Rig rig;
  auto& cpu = rig.cpu;
  cpu.Write8(0xFFFFFE16, 0);  // clock / 8
  // Time is moved by hand, with no code run. The capture has to bring the counter up to date
  // before latching it: 800 / 8 = 100.
  cpu.cycles = 800;           // 100 ticks
  cpu.TriggerInputCapture();
  EXPECT_EQ(cpu.ICR, 100u);
  EXPECT_EQ(cpu.FTCSR & 0x80, 0x80);
  EXPECT_EQ(cpu.Read16(0xFFFFFE18), 100u) << "ICR through the byte latch";
}

TEST(Sh2OnChip, DmaWithCountZeroMovesSixteenMillionUnits) {
  Rig rig;
  auto& cpu = rig.cpu;
  cpu.Write32(0xFFFFFF80, 0x06010000);  // SAR0, fixed
  cpu.Write32(0xFFFFFF84, 0x06020000);  // DAR0, fixed
  cpu.Write32(0xFFFFFF88, 0);
  cpu.Write32(0xFFFFFF8C, 0x0001);  // byte units, fixed addresses, enabled
  // The activity counter is global and other tests may have moved it, so the difference is what
  // counts.
  const u64 before = nemrecomp::machine::g_activity[0];
  // This write starts the transfer, so the channel must be fully set up before it. The transfer is
  // complete when the call returns, as the checks straight after it rely on.
  cpu.Write32(0xFFFFFFB0, 1);
  const u64 writes = nemrecomp::machine::g_activity[0] - before;
  EXPECT_GE(writes, 0x1000000u);
  // A zero count stands for 2^24 units, 16777216. The small margin leaves room for a few other
  // counted writes but not for a second pass.
  EXPECT_LT(writes, 0x1000000u + 16);
  EXPECT_EQ(cpu.dma[0].CHCR & 2, 2u);
  EXPECT_EQ(cpu.dma[0].TCR, 0u);
}

TEST(Sh2Memory, SoundAreaCostsThirtyNineCycles) {
  Rig rig;
  ASSERT_TRUE(rig.Load("sh2_soundwait"));
  ASSERT_TRUE(rig.Run());
  // Load sets the count to zero and Run adds the cost of each step, stopping before the closing
  // branch is counted. That leaves 2 cycles beside the 39 of the access.
  EXPECT_EQ(rig.cpu.cycles, 2u + 39u);
}

TEST(Sh2Advance, CallbackRunsCodeAndStopLeaves) {
  Rig rig;
  ASSERT_TRUE(rig.Load("sh2_arith"));
  struct Counter {
    int calls = 0;
  } counter;
  // The lambda captures nothing and reaches its counter through userData, so the counter must
  // outlive the Advance call.
  rig.cpu.callback = [](nemrecomp::machine::SH2& cpu, u64, void* user) {
    auto* c = static_cast<Counter*>(user);
    ++c->calls;
    cpu.cycles += 10;
    if (c->calls == 3) cpu.stop = 1;
    // Returning true tells Advance that the callback did the work itself, so no instruction is
    // interpreted and PC stays at the origin.
    return true;
  };
  rig.cpu.userData = &counter;
  // Three calls of 10 cycles from cycle 100 give 130, far short of 1000, so it was the stop
  // request that ended the slice. Advance clears the request on leaving, which lets a later call
  // run.
  EXPECT_EQ(rig.cpu.Advance(1000, 100), 130u);
  EXPECT_EQ(counter.calls, 3);
  EXPECT_EQ(rig.cpu.stop, 0);
  EXPECT_EQ(rig.cpu.PC, rig.origin) << "the callback ran everything";
}

TEST(Sh2State, SectionRoundTripsAndHasItsSize) {
  Rig a;
  auto& cpu = a.cpu;
  // Each register gets a value of its own, R3 for instance 0x3007, so swapped or dropped registers
  // show up.
  for (int i = 0; i < 16; ++i) cpu.R[i] = 0x1000u * i + 7;
  cpu.PC = 0x06001234;
  cpu.MAC = 0x1122334455667788ull;
  cpu.SR = 0x3F3;
  cpu.exitCode = 4;
  cpu.resumeWord = 3;
  cpu.IPRA = 0xABCD;
  cpu.VCRDMA1 = 0x55;
  cpu.FRC = 0x4321;
  cpu.timerRemainder = 5;
  cpu.DVDNTL2 = 0x99;
  cpu.dma[1].DRCR = 2;
  cpu.CCR = 0x41;
  // The last byte of the cache array, which a section that saved too little of it would lose.
  cpu.cacheData[4095] = 0xEE;
  nemrecomp::Archive w = nemrecomp::Archive::Writer();
  cpu.Serialize(w);
  // The exact size pins the saved layout: a field added to or removed from the section changes it.
  // The tag is the text "SH2 " with its bytes in reverse order.
  ASSERT_EQ(w.data.size(), 4337u);
  EXPECT_EQ(std::string(w.data.begin(), w.data.begin() + 4), " 2HS");

  Rig b;
  nemrecomp::Archive r = nemrecomp::Archive::Reader(w.data);
  b.cpu.Serialize(r);
  EXPECT_TRUE(r.Ok());
  nemrecomp::Archive again = nemrecomp::Archive::Writer();
  b.cpu.Serialize(again);
  // Writing the restored state again and comparing the bytes covers saved fields that the test
  // does not name. A field that Serialize leaves out would go unnoticed here.
  EXPECT_EQ(again.data, w.data);
  EXPECT_EQ(b.cpu.MAC, cpu.MAC);
  EXPECT_EQ(b.cpu.cacheData[4095], 0xEE);

  // One missing byte at the very end is enough: the reader has to report the failure and not
  // accept a nearly complete state.
  std::vector<uint8_t> shortened(w.data.begin(), w.data.end() - 1);
  nemrecomp::Archive s = nemrecomp::Archive::Reader(shortened);
  Rig c;
  c.cpu.Serialize(s);
  EXPECT_FALSE(s.Ok());
}

}  // namespace
