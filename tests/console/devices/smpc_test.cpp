/*
 * Drives the SMPC model of a Machine through register writes and checks its output registers,
 * status byte and flags. A command written to kComreg gets a due time in commandTime; the fixture
 * moves the clock there and runs the command by hand, so its tests need no scheduler. The timing
 * test near the end runs a bare machine instead, because its answer depends on the video line.
 * Status and pad data share the same output registers, so a test reads one stage before it starts
 * the next.
 */
#include <gtest/gtest.h>

#include <memory>
#include <vector>

#include "console/machine/machine.h"
#include "console/sh2/sh2.h"
#include "tests/console/machine/machine_timing_support.h"

using nemrecomp::s64;
using nemrecomp::u16;
using nemrecomp::u32;
using nemrecomp::u64;
using nemrecomp::u8;
using nemrecomp::machine::Machine;
using nemrecomp::machine::SmpcBlock;

namespace {

// Register offsets within the block. Output register i is read at 0x21 + 2 * i, so OREG9 is at
// 0x33.
constexpr u32 kIreg0 = 0x01, kIreg1 = 0x03, kIreg2 = 0x05, kComreg = 0x1F;

class SmpcTest : public ::testing::Test {
 protected:
  void SetUp() override {
    m = std::make_unique<Machine>();
    m->Reset(true);
  }

  // Issues a command and lets the controller finish it as the scheduler would, at its due time.
  u64 Issue(u8 command) {
    const u64 issued = m->now;
    m->SmpcWrite(kComreg, command);
    // Taken before Complete, which clears commandTime and moves the clock. A status request gives
    // 240, a clock change 200000.
    const u64 latency = m->smpc.commandTime - issued;
    Complete();
    return latency;
  }
  void Complete() {
    // ASSERT_NE leaves just this function, so Issue carries on after a failure. A command waiting
    // for a video line has due time 0 and fails here.
    ASSERT_NE(m->smpc.commandTime, 0u);
    m->now = m->smpc.commandTime;
    // Cleared before the command runs, so a due time found afterwards was set by the command
    // itself.
    m->smpc.commandTime = 0;
    m->SmpcCommand();
  }
  std::vector<u8> Oreg(int first, int count) {
    std::vector<u8> out;
    for (int i = first; i < first + count; ++i) out.push_back(m->SmpcRead(0x21 + 2 * i));
    return out;
  }

  std::unique_ptr<Machine> m;
};

TEST_F(SmpcTest, CommandWrittenWhilePendingIsIgnoredAndNotCounted) {
  m->SmpcWrite(kComreg, 0x19);
  m->SmpcWrite(kComreg, 0x1A);
  EXPECT_EQ(m->smpc.COMREG, 0x19);
  EXPECT_EQ(m->smpcCommandCounts[0x19], 1u);
  EXPECT_EQ(m->smpcCommandCounts[0x1A], 0u);
  Complete();
  EXPECT_EQ(m->smpc.resetDisabled, 0);
  EXPECT_EQ(m->smpc.OREG[31], 0x19);
}

TEST_F(SmpcTest, IntbackStatusFirstThenPadsOnContinue) {
  m->SmpcWrite(kIreg0, 0x01);
  m->SmpcWrite(kIreg1, 0x0A);  // peripheral data wanted, no wait for the line
  m->SmpcWrite(kIreg2, 0xF0);
  // SF is raised by hand, so the 0 read after the command shows that the command cleared it.
  m->SmpcWrite(0x63, 1);
  EXPECT_EQ(Issue(0x10), 240u);
  // 0x20 on top of 0x40 marks pad data still to fetch; a status report alone reads 0x40. After the
  // continue the bit is gone.
  EXPECT_EQ(m->SmpcRead(0x61), 0x60);
  EXPECT_EQ(m->SmpcRead(0x63), 0);
  EXPECT_EQ(m->SmpcRead(0x21), 0x80 | 0x40) << "reset is disabled after reset";
  EXPECT_EQ(m->SmpcRead(0x21 + 2 * 9), 4) << "area code";
  EXPECT_EQ(m->SmpcRead(0x21 + 2 * 10), 0x34);
  EXPECT_NE(m->scu.scuStatus & (1u << 7), 0u) << "system manager interrupt";

  m->SmpcWrite(kIreg0, 0x80);  // continue
  EXPECT_EQ(m->smpc.SF, 1);
  EXPECT_EQ(m->smpc.commandTime, m->now + 1000);
  Complete();
  EXPECT_EQ(Oreg(0, 8), (std::vector<u8>{0xF1, 0x02, 0xFF, 0xFF, 0xF1, 0x02, 0xFF, 0xFF}));
  EXPECT_EQ(m->SmpcRead(0x61), 0xC0);
  EXPECT_EQ(m->smpc.moreData, 0);
}

TEST_F(SmpcTest, ContinueWithLineWaitLeavesTimingToTheVideoLine) {
  m->SmpcWrite(kIreg0, 0x01);
  m->SmpcWrite(kIreg1, 0x08);
  Issue(0x10);
  // Without the 0x02 used in the test above, the continue raises SF but sets no due time, so
  // Complete can't be used from here.
  EXPECT_EQ(m->smpc.waitForLine, 1);
  m->SmpcWrite(kIreg0, 0x80);
  EXPECT_EQ(m->smpc.SF, 1);
  EXPECT_EQ(m->smpc.commandTime, 0u);
}

TEST_F(SmpcTest, BreakDropsTheRemainingData) {
  m->SmpcWrite(kIreg0, 0x01);
  m->SmpcWrite(kIreg1, 0x0A);
  Issue(0x10);
  m->SmpcWrite(kIreg0, 0x40);
  EXPECT_EQ(m->smpc.moreData, 0);
  EXPECT_EQ(m->smpc.commandTime, 0u);
}

TEST_F(SmpcTest, IntbackWithoutStatusGivesPadsAtOnce) {
  // Port 0: ~0x8001 is 0x7FFE, and the three forced bits make it 7F FF, so pressed bit 0 can't be
  // seen. Port 1: ~0x0108 is 0xFEF7, which already has those bits set.
  u16 pressed[2] = {0x8001, 0x0108};
  m->readPad = [&](int port) { return pressed[port]; };
  m->SmpcWrite(kIreg0, 0x00);
  // The port modes 1 and 2 come back in the low bits of the status: 0xC0 | 8 | 1 = 0xC9.
  m->SmpcWrite(kIreg1, 0x08 | (1 << 4) | (2 << 6));
  Issue(0x10);
  // Released buttons read 1; the three unused bits of the low byte are always set.
  EXPECT_EQ(Oreg(0, 8), (std::vector<u8>{0xF1, 0x02, 0x7F, 0xFF, 0xF1, 0x02, 0xFE, 0xF7}));
  for (int i = 8; i < 32; ++i) EXPECT_EQ(m->SmpcRead(0x21 + 2 * i), 0xFF) << i;
  EXPECT_EQ(m->SmpcRead(0x61), 0xC0 | (2 << 2) | 1);
  EXPECT_EQ(m->SmpcRead(0x63), 0);
  EXPECT_NE(m->scu.scuStatus & (1u << 7), 0u);
}

TEST_F(SmpcTest, IdlePadsReadAllOnes) {
  m->readPad = [](int) { return u16(0); };
  m->SmpcWrite(kIreg0, 0x00);
  m->SmpcWrite(kIreg1, 0x08);
  Issue(0x10);
  EXPECT_EQ(Oreg(0, 8), (std::vector<u8>{0xF1, 0x02, 0xFF, 0xFF, 0xF1, 0x02, 0xFF, 0xFF}));
}

// seconds counts from 1970 in UTC and is ignored when hasClock is false. The third byte is not BCD
// but two hex digits: 0x42 is Thursday and February, 0x3C Wednesday and December.
struct DateCase {
  bool hasClock;
  s64 seconds;
  std::vector<u8> oreg1to7;  // year (two bytes), weekday and month, day, hour, minute, second
};

class SmpcDate : public SmpcTest, public ::testing::WithParamInterface<DateCase> {};

TEST_P(SmpcDate, StatusReportShowsTheDateInBcd) {
  const DateCase& c = GetParam();
  if (c.hasClock) {
    const s64 t = c.seconds;
    m->clock = [t] { return t; };
  }
  m->SmpcWrite(kIreg0, 0x01);
  m->SmpcWrite(kIreg1, 0x00);
  Issue(0x10);
  EXPECT_EQ(Oreg(1, 7), c.oreg1to7);
  EXPECT_EQ(m->SmpcRead(0x61), 0x40);
}

INSTANTIATE_TEST_SUITE_P(
    Dates, SmpcDate,
    ::testing::Values(
        // No clock: the fixed instant, a Monday.
        DateCase{false, 0, {0x19, 0x96, 0x11, 0x01, 0x00, 0x00, 0x00}},
        // 2024-02-29 13:45:07 UTC, a Thursday.
        DateCase{true, 1709214307, {0x20, 0x24, 0x42, 0x29, 0x13, 0x45, 0x07}},
        // One second before 1970: a Wednesday.
        DateCase{true, -1, {0x19, 0x69, 0x3C, 0x31, 0x23, 0x59, 0x59}}));

TEST_F(SmpcTest, StoredMemoryAndClockSelectAppearInTheStatus) {
  m->SmpcWrite(kIreg0, 0xAB);
  m->SmpcWrite(kIreg1, 0xCD);
  m->SmpcWrite(kIreg2, 0xEF);
  m->SmpcWrite(0x07, 0x12);
  // Command 0x17 stores the four input registers. The status request below reloads two of them, so
  // AB and CD can come back only from the store.
  Issue(0x17);
  m->SetClock(true);
  m->SmpcWrite(kIreg0, 0x01);
  m->SmpcWrite(kIreg1, 0x00);
  Issue(0x10);
  EXPECT_EQ(Oreg(12, 4), (std::vector<u8>{0xAB, 0xCD, 0xEF, 0x12}));
  EXPECT_EQ(m->SmpcRead(0x21 + 2 * 10), 0x74);
}

TEST_F(SmpcTest, ClockChangeTakesLongerAndRaisesTheRate) {
  const double before = m->LineRate();
  // The mask starts at 0, so the 0xBFFF found later was put there by the clock command.
  m->ScuWrite(0xA0, 0);
  EXPECT_EQ(Issue(0x0E), 200000u);
  EXPECT_EQ(m->clockHz, 28636364u);
  EXPECT_EQ(m->clockSelect, 1);
  EXPECT_DOUBLE_EQ(m->LineRate(), before * 28636364.0 / 26846591.0);
  EXPECT_NE(m->master.nmi, 0);
  EXPECT_EQ(m->slaveOn, 0);
  EXPECT_EQ(m->scu.scuMask, 0xBFFFu);

  EXPECT_EQ(Issue(0x0F), 200000u);
  EXPECT_EQ(m->clockHz, 26846591u);
  EXPECT_EQ(m->clockSelect, 0);
}

TEST_F(SmpcTest, ProcessorSwitches) {
  Issue(0x02);
  EXPECT_EQ(m->slaveOn, 1);
  Issue(0x03);
  EXPECT_EQ(m->slaveOn, 0);
  Issue(0x06);
  EXPECT_EQ(m->soundCpuOn, 1);
  Issue(0x07);
  EXPECT_EQ(m->soundCpuOn, 0);
  // Cleared first, so that a nonzero value can come only from command 0x18.
  m->master.nmi = 0;
  Issue(0x18);
  EXPECT_NE(m->master.nmi, 0);
}

TEST_F(SmpcTest, BusViewOfTheRegisters) {
  m->SmpcWrite(kIreg0, 0x00);
  m->SmpcWrite(kIreg1, 0x08);
  Issue(0x10);
  EXPECT_EQ(m->BusRead8(0x00100061), m->smpc.SR);
  EXPECT_EQ(m->BusRead8(0x00100021), 0xF1);
  EXPECT_EQ(m->BusRead8(0x00100080), 0xFF);
  m->BusWrite8(0x00100075, 0x5A);
  EXPECT_EQ(m->smpc.PDR1, 0x5A);
}

TEST(SmpcTimingTest, LineWaitedContinuationArrivesSixteenLinesBeforeVBlankIn) {
  auto m = machine_test::BareMachine();
  m->BusWrite8(0x00100001, 0x01);
  m->BusWrite8(0x00100003, 0x08);
  m->BusWrite8(0x0010001F, 0x10);
  // The bound ends the test with a failure instead of a hang if the command never finishes.
  for (int i = 0; i < 100000 && m->smpc.commandTime != 0; ++i) m->Run();
  EXPECT_EQ(m->BusRead8(0x00100061), 0x60);
  EXPECT_LT(m->vdp.line, 200);
  m->BusWrite8(0x00100001, 0x80);
  for (int i = 0; i < 100000 && m->smpc.SF != 0; ++i) m->Run();
  EXPECT_EQ(m->smpc.SF, 0);
  EXPECT_EQ(m->vdp.line, 224 - 16);
  EXPECT_EQ(m->BusRead8(0x00100021), 0xF1);
  EXPECT_EQ(m->BusRead8(0x00100061), 0xC0);
}

TEST(SmpcBlockTest, ValidKeepsTheReportInsideItsBuffer) {
  SmpcBlock ok;
  ok.padLength = 34;
  ok.padSent = 32;
  EXPECT_TRUE(ok.Valid());
  SmpcBlock tooLong;
  tooLong.padLength = 35;
  EXPECT_FALSE(tooLong.Valid());
  SmpcBlock pastEnd;
  pastEnd.padLength = 8;
  pastEnd.padSent = 9;
  EXPECT_FALSE(pastEnd.Valid());
}

}  // namespace
