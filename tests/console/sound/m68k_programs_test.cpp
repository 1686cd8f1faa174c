// 68000 instruction families, each run as an assembled program to STOP: results, flags, memory
// and clocks.
#include <gtest/gtest.h>

#include <vector>

#include "tests/console/sound/m68k_fixture.h"

namespace m68ktest {
namespace {

struct Expect {
  u32 value;
  u8 ccr;
};

class Programs : public M68kProgram {
 protected:
  void ExpectResults(const std::vector<Expect>& expected) {
    ASSERT_EQ(Results(), int(expected.size()));
    for (size_t i = 0; i < expected.size(); ++i) {
      const Record r = Result(int(i));
      EXPECT_EQ(r.value, expected[i].value) << "case " << i;
      EXPECT_EQ(Flags(r.ccr()), Flags(expected[i].ccr)) << "case " << i;
    }
  }
  // Runs one segment per expected count and checks the clocks of the instruction before each STOP.
  void ExpectSegmentClocks(const std::vector<u32>& expected) {
    for (size_t i = 0; i < expected.size(); ++i) {
      Run();
      EXPECT_EQ(LastClocks(), expected[i]) << "segment " << i;
    }
  }
};

constexpr u8 X = 0x10, N = 0x08, Z = 0x04, V = 0x02, C = 0x01;

TEST_F(Programs, DecimalArithmetic) {
  Load("bcd");
  Run();
  const u32 a1Sum = Result(11).value, a1Difference = Result(12).value, a0Negated = Result(13).value;
  ExpectResults({{0x90, N},
                 {0x00, X | Z | C},
                 {0x99, X | N | C},
                 {0xABCDEF46, V},
                 {0x09, 0},
                 {0x99, X | N | C},
                 {0x77, X | C},
                 {0x00, Z},
                 {0x99, X | N | C},
                 {0x00, Z},
                 {0x99, X | N | C},
                 {a1Sum, X | Z | C},
                 {a1Difference, 0},
                 {a0Negated, X | C}});
  EXPECT_EQ(Word(a1Sum), 0x0000);
  EXPECT_EQ(Word(a1Difference), 0x0999);
  EXPECT_EQ(bus.mem[a0Negated], 0x50);
  ExpectSegmentClocks({6, 18, 6});
}

TEST_F(Programs, MultiplyAndDivide) {
  Load("muldiv");
  Run();
  ExpectResults({{0xFFFE0001, X | N},
                 {0x00000000, X | Z},
                 {0xFFFFAAAB, X | N},
                 {0x40000000, X},
                 {0x00010000, X | N | V},  // DIVU overflow keeps the register
                 {0x0002000E, X},
                 {0x00050000, X | Z},
                 {0x00008000, X | N},
                 {0xFFFEFFF2, X | N},
                 {0x80000000, X | N | V},  // DIVS by -32768 overflows on the quotient
                 {0x00010000, X | N | V},
                 {0x00007FFF, X},
                 {0x00050000, X | Z},
                 {0x00008000, X | N},
                 {0xFFFFFFFD, X | N}});
  // MULU by ffff and MULS by 5555 both take 70; the word from (A0) adds its 4.
  ExpectSegmentClocks({70, 70, 44, 140, 158, 144});
}

TEST_F(Programs, DivisionByZeroTrapsWithFlagsCleared) {
  Load("muldiv");
  for (int i = 0; i < 7; ++i) Run();  // the results and six clock segments
  Run();
  ASSERT_EQ(Results(), 15 + 2);
  const Record inHandler = Result(15), after = Result(16);
  EXPECT_EQ(inHandler.sr, 0x2710);     // C, V, Z and N cleared on entry, X kept
  EXPECT_EQ(inHandler.value, after.value);  // the PC pushed is the one after the instruction
  EXPECT_EQ(after.sr, 0x271F);          // RTE gives back the flags from before
  ASSERT_GE(trace.size(), 5u);
  EXPECT_EQ(trace[4], 42u);
}

TEST_F(Programs, ShiftsAndRotates) {
  Load("shifts");
  Run();
  ExpectResults({{0x80, N | V},
                 {0x00, X | Z | V | C},
                 {0xC000, X | N | C},
                 {0x00, X | Z | C},
                 {0x00, Z},
                 {0x00, X | Z | C},
                 {0x80000000, X | N},  // count 0: C cleared, X kept
                 {0x01, X | C},        // ROXL by 0: C = X
                 {0x80, X | N | C},
                 {0x03, C},
                 {0x78123456, X},
                 {0xFF, X | N | C},
                 {0x01, 0},
                 {0x00, Z | V},
                 {0x12345640, X | C},
                 {0x80000000, N | V},
                 {0x80000000, N | C},
                 {0x01, 0}});
  ExpectSegmentClocks({24, 12, 132, 12, 20});
}

TEST_F(Programs, MoveMultiple) {
  Load("movem");
  Run();
  ASSERT_EQ(Results(), 10);
  EXPECT_EQ(Result(0).value, 0x5FE8u);
  EXPECT_EQ(Result(0).ccr(), 0x1F);  // flags untouched
  const std::vector<u32> pushed = {0x11111111, 0x22222222, 0x33333333,
                                   0x44444444, 0xA0A0A0A0, 0xA1A1A1A1};
  for (size_t i = 0; i < pushed.size(); ++i) EXPECT_EQ(Long(0x5FE8 + 4 * u32(i)), pushed[i]);
  EXPECT_EQ(Result(1).value, 0x4FF8u);
  EXPECT_EQ(Long(0x4FF8), 0x11111111u);
  EXPECT_EQ(Long(0x4FFC), 0x5000u);  // A2 as it was before the instruction
  EXPECT_EQ(Result(3).value, 0xFFFF8000u);
  EXPECT_EQ(Result(4).value, 0x00001234u);
  EXPECT_EQ(Result(5).value, 0xFFFFFFFFu);
  EXPECT_EQ(Result(6).value, Result(2).value + 8);  // the final address, not the loaded long
  EXPECT_EQ(Result(7).value, 0x76543210u);
  EXPECT_EQ(Long(0x5810), 0xCAFEF00Du);
  EXPECT_EQ(Result(8).value, 0xCAFEF00Du);
  EXPECT_EQ(Result(9).value, 0x0BADBEEFu);
  ExpectSegmentClocks({56, 24, 32, 28, 20});
}

TEST_F(Programs, MovePeripheral) {
  Load("movep");
  Run();
  ExpectResults({{0x11223344, 0}, {0xAAAA2233, N}});  // MOVEP leaves the flags
  const std::vector<u8> bytes = {0xFF, 0x11, 0xFF, 0x22, 0xFF, 0x33,
                                 0xFF, 0x44, 0xFF, 0x55, 0xFF, 0x66};
  EXPECT_EQ(std::vector<u8>(bus.mem.begin() + 0x6000, bus.mem.begin() + 0x600C), bytes);
  ExpectSegmentClocks({16, 24});
}

TEST_F(Programs, CheckBounds) {
  Load("chk");
  Run();
  ASSERT_EQ(Results(), 9);
  const Record negative = Result(2), above = Result(4), negativeBound = Result(6);
  ExpectResults({{5, 0x1F},
                 {0x7FFF000A, 0},
                 {negative.value, X | N | Z | V | C},  // in the handler: N set, the rest kept
                 {negative.value, X | N | Z | V | C},
                 {above.value, Z | V | C},         // N cleared, the rest kept
                 {above.value, Z | V | C},
                 {negativeBound.value, 0},
                 {negativeBound.value, 0},
                 {7, 0}});
  EXPECT_EQ(negative.sr & 0x2700, 0x2700);
  ExpectSegmentClocks({14});
  Run();
  EXPECT_EQ(StubVector(), 6);
  ASSERT_GE(trace.size(), 2u);
  EXPECT_EQ(trace[trace.size() - 2], 10u + 4 + 30);
}

TEST_F(Programs, ExceptionsAndStackFrames) {
  Load("exceptions");
  Run();  // TRAP #3
  EXPECT_EQ(StubVector(), 35);
  EXPECT_EQ(cpu.a[7], 0x8000u - 6);
  EXPECT_EQ(Word(cpu.a[7]), 0x2315);  // the status register from before
  EXPECT_EQ(Long(cpu.a[7] + 2), cpu.a[4]);
  EXPECT_EQ(trace[trace.size() - 2], 38u);

  Run();  // TRAPV without V, then with V
  EXPECT_EQ(StubVector(), 7);
  EXPECT_EQ(Long(cpu.a[7] + 2), cpu.a[4]);
  EXPECT_EQ(trace[2], 4u);
  EXPECT_EQ(trace[trace.size() - 2], 34u);

  testing::internal::CaptureStderr();
  // Line A, line F and an unrun opcode push the opcode's own address; the step that raised each
  // is the third or fourth of its segment.
  const struct { u16 vector; size_t step; } unrun[] = {{10, 2}, {11, 3}, {4, 3}};
  for (const auto& u : unrun) {
    Run();
    EXPECT_EQ(StubVector(), u.vector);
    EXPECT_EQ(Long(cpu.a[7] + 2), cpu.a[4]) << u.vector;
    ASSERT_GT(trace.size(), u.step);
    EXPECT_EQ(trace[u.step], 34u) << u.vector;
  }
  testing::internal::GetCapturedStderr();

  Run();  // 4AFC as TAS #imm, then into user mode and TRAP #0
  ASSERT_EQ(Results(), 2);
  EXPECT_EQ(Flags(Result(0).ccr()), Flags(X | N));
  EXPECT_EQ(Result(1).value, 0x5000u);
  EXPECT_EQ(Result(1).sr, 0x0000);
  EXPECT_EQ(StubVector(), 32);
  EXPECT_EQ(cpu.s, 1);
  EXPECT_EQ(cpu.a[7], 0x8000u - 6);  // the supervisor stack
  EXPECT_EQ(cpu.otherSp, 0x5000u);
  EXPECT_EQ(Word(cpu.a[7]) & 0x2000, 0);

  Run();  // RTE back to user mode, MOVE to SR back to supervisor, RTR
  ASSERT_EQ(Results(), 5);
  EXPECT_EQ(Result(2).value, 0x5000u);
  EXPECT_EQ(Result(3).value, 0x8000u);
  EXPECT_EQ(Result(3).sr, 0x2700);
  EXPECT_EQ(Result(4).sr, 0x201B);  // RTR: flags from the stack, the system byte kept
  EXPECT_EQ(Result(4).value, 0x8000u);
  EXPECT_TRUE(bus.oddWordAccesses.empty());
}

TEST_F(Programs, AddressingModes) {
  Load("addressing");
  Run();
  ExpectResults({{0x7FFE, 0},
                 {0x8000, 0},
                 {0x600F, 0},
                 {0x11, 0},
                 {0x15, 0},
                 {0x13, 0},
                 {0x10111213, 0},
                 {0x10111415, 0},
                 {0xFEEDFACE, N},
                 {0xFEEDFACE, N},
                 {0x00001234, 0},
                 {0x12345678, 0},
                 {0xABCD0000, N},
                 {0xFFFF7FFF, N},
                 {0x5A, 0}});
  EXPECT_EQ(Long(0xFF8000), 0xFEEDFACEu);
  EXPECT_TRUE(bus.oddWordAccesses.empty());
}

TEST_F(Programs, IntegerArithmeticAndLogic) {
  Load("arith");
  Run();
  const u32 frame = 0x8000 - 4 - 8;
  ExpectResults({{0x80, N | V},
                 {0x0000, X | Z | C},
                 {0xFFFFFFFF, X | N | C},
                 {0x7F, V},
                 {5, X | N | C},  // CMP keeps X
                 {0x80000000, X | N | V | C},
                 {0x00, Z},
                 {0xFF, X | N | C},
                 {0x00000001, 0},  // the chain's Z cleared by the high long
                 {0x00000000, Z},  // and kept through zero results
                 {0x12330001, 0},
                 {0x00010000, 0x1F},  // ADDQ and SUBQ to An leave the flags
                 {0x0000FFF8, X},  // the flags of the keeping MOVE before it
                 {0xFFFF8000, X | Z},
                 {0x0F0FF0F0, X},
                 {0x00010001, X},
                 {0x00, X | Z},
                 {0x8000, N | V},
                 {0xFFFFFFFE, X | N | C},
                 {0x1234FF80, X | N},
                 {0xFFFFFF80, X | N},
                 {0x87651234, X | N},
                 {0xFF, Z},
                 {0x00, Z},
                 {4, 0},
                 {0xFFFF, 0},
                 {frame, 0},
                 {0xAAAA5555, 0},
                 {0x7FFC, N},
                 {0x80000000, Z},
                 {0x80000000, N},
                 {0x80000200, Z},
                 {0x00010001, N | Z},
                 {0x00012340, 0},
                 {0x33334444, 0},
                 {0x11112222, 0},
                 {0xFF005555, 0},
                 {0xFFFFFFFE, X | N | C},
                 {0x0000FFFE, X | Z}});
}

TEST_F(Programs, StatusRegisterWriters) {
  Load("status");
  Run();
  ASSERT_EQ(Results(), 6);
  // Between the cases the keeping MOVE of a zero leaves Z set and N, V and C clear.
  const u16 expected[] = {0xA71F, 0x2700, 0x271B, 0x2705, 0x270A, 0xA71F};
  for (int i = 0; i < 6; ++i) EXPECT_EQ(Result(i).sr, expected[i]) << "case " << i;
  EXPECT_EQ(cpu.SR(), 0xA71F);  // after STOP #ffff
}

TEST_F(Programs, InstructionClocks) {
  Load("clocks");
  ExpectSegmentClocks({24, 20, 12, 16, 12, 4,  6,  8,  12, 10, 12, 10, 14, 18,
                       16, 18, 16, 12, 12, 12, 4,  6,  6,  12, 8,  6,  10, 14,
                       20, 14, 20, 16, 12, 6,  132, 14, 12, 8, 12, 14, 12, 12});
}

}  // namespace
}  // namespace m68ktest
