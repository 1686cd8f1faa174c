/*
 * Covers the SCU: which interrupt is shown to the master, the three DMA levels, timer 1 and the
 * check of loaded state. Most tests write registers through ScuWrite and look at RAM, the status
 * bits and the master's external interrupt line. A raised interrupt first becomes a status bit;
 * once the mask allows it and nothing more urgent is shown, it moves to the master's line and its
 * status bit clears. DMA runs to its end inside the register write or trigger that starts it, so
 * results can be checked on the next line. The timer tests instead step the machine with Run.
 */
#include <gtest/gtest.h>

#include <algorithm>
#include <cstdlib>
#include <memory>
#include <string>

#include "console/machine/machine.h"
#include "console/sh2/sh2.h"
#include "console/sound/chip.h"
#include "tests/console/machine/machine_timing_support.h"
#include "tests/console/sh2/sh2_rig.h"

using nemrecomp::u16;
using nemrecomp::u32;
using nemrecomp::u8;
using nemrecomp::machine::Machine;
using nemrecomp::machine::ScuBlock;

namespace {

constexpr u32 kScu = 0x05FE0000;
constexpr u32 kIms = 0xA0;
constexpr u32 kIst = 0xA4;
constexpr u32 kHighRam = 0x06000000;
constexpr u32 kLowRam = 0x00200000;
constexpr u32 kVdp2Ram = 0x05E00000;

class ScuTest : public ::testing::Test {
 protected:
  void SetUp() override {
    m = std::make_unique<Machine>();
    m->Reset(true);
  }

  // Big-endian, as the DMA and the guest processors see memory.
  void Put32(std::vector<u8>& ram, u32 offset, u32 value) {
    for (int i = 0; i < 4; ++i) ram[offset + i] = static_cast<u8>(value >> (24 - 8 * i));
  }
  u16 Get16(const std::vector<u8>& ram, u32 offset) {
    return static_cast<u16>((ram[offset] << 8) | ram[offset + 1]);
  }

  // Programs one DMA level through its registers, as the game's code does.
  void SetupDma(u32 level, u32 read, u32 write, u32 count, u32 ad, u32 md) {
    const u32 base = level * 0x20;
    m->ScuWrite(base + 0x00, read);
    m->ScuWrite(base + 0x04, write);
    m->ScuWrite(base + 0x08, count);
    m->ScuWrite(base + 0x0C, ad);
    m->ScuWrite(base + 0x14, md);
  }

  std::unique_ptr<Machine> m;
};

TEST_F(ScuTest, LowerBitTakesOverThePresentedInterruptAndHigherBitWaits) {
  m->ScuWrite(kIms, 0);
  m->ScuRaise(13);  // sprite draw end
  EXPECT_EQ(m->master.externalLevel, 2);
  // The vector is 0x40 plus the source's bit number, so bit 13 gives 0x4D.
  EXPECT_EQ(m->master.externalVector, 0x4D);
  // Being presented takes the bit out of the status, so status shows only what still waits.
  EXPECT_EQ(m->scu.scuStatus & (1u << 13), 0u);

  m->ScuRaise(0);  // VBlank-in replaces it; sprite draw end goes back to pending
  EXPECT_EQ(m->master.externalLevel, 15);
  EXPECT_EQ(m->master.externalVector, 0x40);
  // The low half of this byte is the level and the high half the source, so source 0 at level 15
  // reads 15.
  EXPECT_EQ(m->scu.scuInService, 15);
  EXPECT_NE(m->scu.scuStatus & (1u << 13), 0u);
}

TEST_F(ScuTest, RaisingALowerPriorityWhileOneIsPresentedOnlyLatchesIt) {
  m->ScuWrite(kIms, 0);
  m->ScuRaise(0);
  m->ScuRaise(13);
  EXPECT_EQ(m->master.externalLevel, 15);
  EXPECT_EQ(m->master.externalVector, 0x40);
  EXPECT_EQ(m->scu.scuStatus, 1u << 13);
}

TEST_F(ScuTest, MaskedSourcesStayPendingUntilTheMaskOpens) {
  // After a reset the mask is closed, so the interrupt is only noted.
  m->ScuRaise(1);
  EXPECT_EQ(m->master.externalLevel, 0);
  EXPECT_EQ(m->scu.scuStatus, 2u);
  // A zero bit in the mask opens a source; here only bit 1 is open. The write itself must look at
  // waiting interrupts again, since nothing else is raised afterwards.
  m->ScuWrite(kIms, ~2u);
  EXPECT_EQ(m->master.externalLevel, 14);
  EXPECT_EQ(m->master.externalVector, 0x41);
  EXPECT_EQ(m->scu.scuStatus, 0u);
}

TEST_F(ScuTest, AcknowledgeByTheMasterMasksEverythingUntilTheMaskIsWritten) {
  m->ScuWrite(kIms, 0);
  m->ScuRaise(2);
  m->AcknowledgeExternalInterrupt(m->master);
  EXPECT_EQ(m->master.externalLevel, 0);
  EXPECT_EQ(m->scu.scuInService, 0);
  // Reads as all sources closed. Bit 14 is 0 because there is no such source.
  EXPECT_EQ(m->BusRead32(kScu + kIms), 0x0000BFFFu);

  m->ScuRaise(3);
  EXPECT_EQ(m->master.externalLevel, 0) << "nothing is presented while the mask is closed";
  m->BusWrite32(kScu + kIms, 0);
  EXPECT_EQ(m->master.externalLevel, 12);
  EXPECT_EQ(m->master.externalVector, 0x43);
}

TEST_F(ScuTest, AcknowledgeByTheSlaveOnlyClearsItsLine) {
  m->ScuWrite(kIms, 0);
  m->ScuRaise(2);
  m->slave.SetExternalInterrupt(2, 0x41);
  m->AcknowledgeExternalInterrupt(m->slave);
  EXPECT_EQ(m->slave.externalLevel, 0);
  // Only the master's acknowledge ends the service and closes the mask, so both are unchanged
  // here.
  EXPECT_NE(m->scu.scuInService, 0);
  EXPECT_EQ(m->ScuRead(kIms), 0u);
}

TEST_F(ScuTest, StatusWritesOnlyClearBits) {
  m->ScuRaise(4);
  m->ScuRaise(9);
  const u32 before = m->ScuRead(kIst);
  EXPECT_EQ(before, (1u << 4) | (1u << 9));
  // A written 1 keeps a bit and a 0 clears it, so all ones change nothing.
  m->ScuWrite(kIst, 0xFFFFFFFF);
  EXPECT_EQ(m->ScuRead(kIst), before);
  m->ScuWrite(kIst, ~(1u << 9));
  EXPECT_EQ(m->ScuRead(kIst), 1u << 4);
  m->ScuWrite(kIst, 0);
  EXPECT_EQ(m->ScuRead(kIst), 0u);
}

TEST_F(ScuTest, RegisterReadsFollowTheirOwnRules) {
  m->ScuWrite(0x7C, 0x1234);
  m->ScuWrite(0xC8, 0x1234);
  m->ScuWrite(0x84, 0xCAFEF00D);
  EXPECT_EQ(m->ScuRead(0x7C), 0u);
  EXPECT_EQ(m->ScuRead(0xC8), 4u);
  EXPECT_EQ(m->ScuRead(0x84), 0xCAFEF00Du);
  m->ScuWrite(kIms, 0xFFFFFFFF);
  EXPECT_EQ(m->ScuRead(kIms), 0xBFFFu);
}

// A count of 0 is the level's largest transfer.
struct ZeroCountCase {
  u32 level;
  u32 bytes;
};
class ScuZeroCount : public ScuTest, public ::testing::WithParamInterface<ZeroCountCase> {};

TEST_P(ScuZeroCount, MovesTheLevelsMaximum) {
  const ZeroCountCase c = GetParam();
  // Gives the last byte moved the value 0xFA on all levels, so it cannot be mistaken for cleared
  // RAM.
  for (u32 i = 0; i < m->highRam.size(); ++i) m->highRam[i] = static_cast<u8>(i * 7 + 1);
  SetupDma(c.level, kHighRam, kLowRam, 0, 0x102, 0x07);
  m->ScuWrite(c.level * 0x20 + 0x10, 0x101);
  EXPECT_EQ(m->lowRam[c.bytes - 1], m->highRam[c.bytes - 1]);
  EXPECT_EQ(m->lowRam[0], m->highRam[0]);
  // Level 0 moves 0x100000 bytes and may fill low RAM completely; the test keeps the index inside
  // the vector.
  if (c.bytes < m->lowRam.size()) {
    EXPECT_EQ(m->lowRam[c.bytes], 0);
  }
  // The end interrupts run backwards: level 0 raises bit 11, level 1 bit 10 and level 2 bit 9.
  const u32 endBit = 11 - c.level;
  EXPECT_NE(m->scu.scuStatus & (1u << endBit), 0u) << "the level's end interrupt is raised";
}

INSTANTIATE_TEST_SUITE_P(Levels, ScuZeroCount,
                         ::testing::Values(ZeroCountCase{0, 0x100000}, ZeroCountCase{1, 0x1000},
                                           ZeroCountCase{2, 0x1000}));

TEST_F(ScuTest, DmaToVideoMemoryWritesWordsWriteAddApart) {
  Put32(m->highRam, 0, 0x11223344);
  Put32(m->highRam, 4, 0x55667788);
  SetupDma(0, kHighRam, kVdp2Ram, 6, 0x102 /* +4 after each word */, 0x07);
  m->ScuWrite(0x10, 0x101);
  // The 6 bytes go out as three 16-bit words at offsets 0, 4 and 8; the gaps between them stay
  // untouched.
  EXPECT_EQ(Get16(m->vdp2Ram, 0), 0x1122);
  EXPECT_EQ(Get16(m->vdp2Ram, 2), 0x0000);
  EXPECT_EQ(Get16(m->vdp2Ram, 4), 0x3344);
  EXPECT_EQ(Get16(m->vdp2Ram, 6), 0x0000);
  EXPECT_EQ(Get16(m->vdp2Ram, 8), 0x5566);
  EXPECT_EQ(Get16(m->vdp2Ram, 10), 0x0000);
}

TEST_F(ScuTest, UnalignedSourceStartsInsideItsWordAndUpdatesAddresses) {
  Put32(m->highRam, 0x100, 0xA0A1A2A3);
  Put32(m->highRam, 0x104, 0xB0B1B2B3);
  // Keep both final addresses (DnMD bits 16 and 8).
  SetupDma(1, kHighRam + 0x102, kLowRam + 0x10, 5, 0x101, 0x10107);
  m->ScuWrite(0x30, 0x101);
  const u8 expected[] = {0xA2, 0xA3, 0xB0, 0xB1, 0xB2};
  for (int i = 0; i < 5; ++i) EXPECT_EQ(m->lowRam[0x10 + i], expected[i]) << i;
  EXPECT_EQ(m->lowRam[0x15], 0);
  // Reading goes by whole words, so the source ends at 0x108, after the word at 0x104, though only
  // 3 of its bytes were used. The target ends exactly 5 bytes on, at 0x15.
  EXPECT_EQ(m->scu.dmaLevels[1].readAddress, kHighRam + 0x108);
  EXPECT_EQ(m->scu.dmaLevels[1].writeAddress, kLowRam + 0x15);
}

TEST_F(ScuTest, ZeroReadAddRereadsTheSameWord) {
  Put32(m->highRam, 0, 0xDEADBEEF);
  Put32(m->highRam, 4, 0x01020304);
  // With bit 8 clear the source stays put, so the 12 bytes are the first word three times over.
  SetupDma(2, kHighRam, kLowRam, 12, 0x002, 0x07);
  m->ScuWrite(0x50, 0x101);
  for (int w = 0; w < 3; ++w) {
    EXPECT_EQ(m->lowRam[4 * w], 0xDE);
    EXPECT_EQ(m->lowRam[4 * w + 3], 0xEF);
  }
}

TEST_F(ScuTest, FactorFiveWaitsForTheSoundRequest) {
  Put32(m->highRam, 0, 0xCAFEF00D);
  SetupDma(1, kHighRam, kLowRam, 4, 0x102, 0x05);
  m->ScuWrite(0x30, 0x101);
  EXPECT_EQ(m->lowRam[0], 0) << "a DnEN write starts only register-started levels";
  // Some other factor's event must not start the level; only the sound request matches factor 5.
  m->ScuTriggerDma(4);
  EXPECT_EQ(m->lowRam[0], 0);
  m->chip->onMainInterrupt(true);  // the sound chip's request
  EXPECT_EQ(m->lowRam[0], 0xCA);
  EXPECT_EQ(m->lowRam[3], 0x0D);
}

TEST_F(ScuTest, IndirectTableRunsEachEntryAndKeepsTheAddressAfterTheLast) {
  // Table at high RAM 0x1000: two entries, the second marked last.
  Put32(m->highRam, 0x1000, 4);
  // An entry is 12 bytes: count, target, source. The top bit of the source marks the last entry.
  Put32(m->highRam, 0x1004, kLowRam + 0x40);
  Put32(m->highRam, 0x1008, kHighRam + 0x2000);
  Put32(m->highRam, 0x100C, 2);
  Put32(m->highRam, 0x1010, kLowRam + 0x80);
  Put32(m->highRam, 0x1014, 0x80000000u | (kHighRam + 0x2004));
  Put32(m->highRam, 0x2000, 0x01020304);
  Put32(m->highRam, 0x2004, 0x05060708);
  // Bit 24 of the mode selects the table, whose address goes in the write register; read address
  // and count are passed as 0.
  SetupDma(0, 0, kHighRam + 0x1000, 0, 0x102, 0x01000107);
  m->ScuWrite(0x10, 0x101);
  EXPECT_EQ(m->lowRam[0x40], 0x01);
  EXPECT_EQ(m->lowRam[0x43], 0x04);
  EXPECT_EQ(m->lowRam[0x80], 0x05);
  EXPECT_EQ(m->lowRam[0x81], 0x06);
  EXPECT_EQ(m->lowRam[0x82], 0x00);
  // Two entries of 12 bytes put the address 0x18 past the table's start.
  EXPECT_EQ(m->scu.dmaLevels[0].writeAddress, kHighRam + 0x1018);
}

TEST_F(ScuTest, IndirectTableWithoutLastEntryStopsWithOneWarning) {
  // More entries than the bound, none marked last: entry i copies one word to low RAM at 4 * i.
  constexpr u32 kBound = 65536;
  constexpr u32 kTable = 0x10000;
  Put32(m->highRam, 0, 0x5A5A5A5A);
  // The 8 entries past the bound are valid too, so running one would leave a mark in low RAM. The
  // table ends at 0x10000 + 12 * 65544 = 852064, still inside high RAM.
  for (u32 i = 0; i < kBound + 8; ++i) {
    Put32(m->highRam, kTable + 12 * i, 4);
    Put32(m->highRam, kTable + 12 * i + 4, kLowRam + 4 * i);
    Put32(m->highRam, kTable + 12 * i + 8, kHighRam);
  }
  SetupDma(2, 0, kHighRam + kTable, 0, 0x102, 0x01000107);
  testing::internal::CaptureStderr();
  m->ScuWrite(0x50, 0x101);
  const std::string err = testing::internal::GetCapturedStderr();
  EXPECT_EQ(m->lowRam[4 * (kBound - 1)], 0x5A);
  EXPECT_EQ(m->lowRam[4 * kBound], 0x00) << "the entry past the bound never ran";
  EXPECT_EQ(std::count(err.begin(), err.end(), '\n'), 1) << err;
  EXPECT_NE(err.find("nemrecomp: "), std::string::npos) << err;
  EXPECT_EQ(m->scu.dmaLevels[2].writeAddress, kHighRam + kTable) << "no last entry to point past";
  // The level's end interrupt comes even when the table was cut off.
  EXPECT_NE(m->scu.scuStatus & (1u << 9), 0u);
}

TEST_F(ScuTest, DmaIntoControlUnitRegistersUsesRegisterWrites) {
  Put32(m->highRam, 0, 0x0000FFFE);  // a mask that leaves only VBlank-in open
  SetupDma(1, kHighRam, kScu + kIms, 4, 0x102, 0x07);
  m->ScuWrite(0x30, 0x101);
  // Bit 14 drops out of 0xFFFE, as it does for a processor's write; a plain memory copy would have
  // kept it.
  EXPECT_EQ(m->ScuRead(kIms), 0xBFFEu);
}

TEST(ScuTimerTest, TimerOneFiresFortyFourCyclesAfterTheHBlankThatArmedIt) {
  auto m = machine_test::BareMachine();
  m->ScuWrite(0x94, 10);
  m->ScuWrite(0x98, 1);
  while (m->scu.timer1Time == 0) m->Run();
  const nemrecomp::u64 armed = m->now;
  EXPECT_EQ(m->scu.timer1Time, armed + 44);
  // Clears old status bits, so that bit 4 can only be set by the firing being timed.
  m->ScuWrite(kIst, 0);
  while (m->now < armed + 44) {
    EXPECT_EQ(m->scu.scuStatus & (1u << 4), 0u) << "at " << m->now - armed;
    m->Run();
  }
  // Run has to stop exactly at the timer's time; stepping past it would fail here.
  EXPECT_EQ(m->now, armed + 44);
  EXPECT_NE(m->scu.scuStatus & (1u << 4), 0u);
}

TEST(ScuTimerTest, TimerOneInLineModeFiresOnlyOnTheMatchingLine) {
  auto m = machine_test::BareMachine();
  m->ScuWrite(0x90, 3);
  m->ScuWrite(0x94, 0);
  // Bit 8 limits timer 1 to the line chosen at 0x90, here 3.
  m->ScuWrite(0x98, 0x101);
  std::vector<nemrecomp::u16> firedOn;
  // Run from one VBlank-out through a few dozen lines.
  while (m->vdp.inVBlank == 0) m->Run();
  while (m->vdp.inVBlank != 0) m->Run();
  m->ScuWrite(kIst, 0);
  while (m->scu.timer0Counter < 40) {
    m->Run();
    if (m->scu.scuStatus & (1u << 4)) {
      firedOn.push_back(m->scu.timer0Counter);
      // Clears just the timer's bit; left set, it would be recorded again after each following
      // step.
      m->ScuWrite(kIst, ~(1u << 4));
    }
  }
  EXPECT_EQ(firedOn, (std::vector<nemrecomp::u16>{3}));
}

// The trace switch is read once per process, so each case runs in a fresh child process.
TEST(ScuDmaTraceTest, TracesTransfersAfterSixtySecondsAtMost400Times) {
  GTEST_FLAG_SET(death_test_style, "threadsafe");
  // The child makes one transfer before the sixty seconds and 401 after, and exits with 0 only if
  // exactly 400 lines were printed. It captures its own output to count them, then prints the
  // first 200 characters again for the pattern below to match.
  EXPECT_EXIT(
      {
        setenv("NEMRECOMP_DMA_TRACE", "1", 1);
        auto m = std::make_unique<Machine>();
        m->Reset(true);
        m->ScuWrite(0x20, kHighRam);
        m->ScuWrite(0x24, kLowRam);
        m->ScuWrite(0x28, 0x10);
        m->ScuWrite(0x2C, 0x101);
        m->ScuWrite(0x34, 0x07);
        testing::internal::CaptureStderr();
        m->ScuWrite(0x30, 0x101);  // before sixty seconds: silent
        m->now = 60ull * m->clockHz;
        for (int i = 0; i < 401; ++i) m->ScuWrite(0x30, 0x101);
        const std::string err = testing::internal::GetCapturedStderr();
        const bool ok = std::count(err.begin(), err.end(), '\n') == 400 &&
                        err.rfind("dma1 direct 06000000 -> 00200000, 10 bytes (+4/+2) trigger 7\n", 0) == 0;
        std::fputs(err.substr(0, 200).c_str(), stderr);
        std::exit(ok ? 0 : 1);
      },
      ::testing::ExitedWithCode(0), "dma1 direct");
}

TEST(ScuProgramTest, MasterTakingAnInterruptClosesTheMaskUntilTheProgramWritesIt) {
  sh2test::Rig rig;
  rig.machine->Reset(true);
  ASSERT_TRUE(rig.Load("scu_acknowledge"));
  bool raised = false;
  ASSERT_TRUE(rig.Run(100000, [&] {
    // Waits until the program has set R12 and accepts interrupts at all levels. The callback runs
    // many times, so the flag keeps the interrupt to one.
    if (!raised && rig.cpu.R[12] == 1 && (rig.cpu.SR & 0xF0) == 0) {
      rig.machine->ScuRaise(0);
      raised = true;
    }
  }));
  EXPECT_EQ(rig.cpu.R[10], 1u) << "the handler ran once";
  EXPECT_EQ(rig.cpu.R[4], 0xBFFFu) << "inside the handler";
  EXPECT_EQ(rig.cpu.R[3], 0xBFFFu) << "after it, until the program writes the mask";
  // The program's own write opened VBlank-in only: 0xBFFF without bit 0.
  EXPECT_EQ(rig.cpu.R[6], 0xBFFEu);
  EXPECT_EQ(rig.machine->scu.scuInService, 0);
  EXPECT_EQ(rig.cpu.externalLevel, 0);
}

TEST(ScuBlockTest, ValidRejectsWhatTheUnitCouldNeverHold) {
  ScuBlock ok;
  EXPECT_TRUE(ok.Valid());
  ScuBlock inService;
  // The high half names the source, 14, and the low half its level, 2.
  inService.scuInService = 0xE2;  // source 14 does not exist
  EXPECT_FALSE(inService.Valid());
  ScuBlock count;
  // The largest level-1 transfer of 0x1000 bytes is stored as 0, so the field itself stops at
  // 0xFFF.
  count.dmaLevels[1].count = 0x1000;  // wider than a level-1 count
  EXPECT_FALSE(count.Valid());
  ScuBlock factor;
  factor.dmaLevels[0].factor = 8;
  EXPECT_FALSE(factor.Valid());
}

}  // namespace
