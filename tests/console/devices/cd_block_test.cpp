/*
 * Talks to the emulated CD drive as a game does: four command registers in, the same four read
 * back as the response, and sector data through a port. Time moves only when a test calls
 * CdPeriodic, and a playing drive takes in one sector per call until the range ends or its
 * 200-sector buffer is full. A fake disc reader supplies sectors whose words encode where they
 * came from, so a wrong sector or word order is noticed. The drive's own fields are checked beside
 * the registers to tell a bad response from bad state.
 */
#include <gtest/gtest.h>

#include <cstdlib>
#include <memory>
#include <string>
#include <vector>

#include "console/machine/machine.h"
#include "console/runtime/host_callbacks.h"

using nemrecomp::u16;
using nemrecomp::u32;
using nemrecomp::u8;
using nemrecomp::machine::CdBlock;
using nemrecomp::machine::CdTrack;
using nemrecomp::machine::Machine;

namespace {

constexpr u32 kHirq = 0x90008;
constexpr u32 kCr1 = 0x90018, kCr2 = 0x9001C, kCr3 = 0x90020, kCr4 = 0x90024;
constexpr u32 kDataPort = 0x98000;

// Sector contents the fake disc serves: every word names its FAD and its position.
u16 SectorWord(u32 fad, u32 word) { return static_cast<u16>((fad << 10) ^ word); }

class CdBlockTest : public ::testing::Test {
 protected:
  void SetUp() override {
    nemrecomp::SetDiscSectorReader([](unsigned fad, u8* out) {
      // Refusing one sector lets a test see what the guest reads when the host has no data.
      if (fad == kUnreadable) return false;
      for (u32 w = 0; w < 1024; ++w) {
        const u16 v = SectorWord(fad, w);
        out[2 * w] = static_cast<u8>(v >> 8);
        out[2 * w + 1] = static_cast<u8>(v);
      }
      return true;
    });
    m = std::make_unique<Machine>();
    m->discTracks = {CdTrack{1, 4, 0, 150}, CdTrack{2, 0, 0, 6000}};
    m->leadOut = 0x12345;
    m->Reset(true);
  }
  // The reader is set for the whole process, so it must be removed before tests of other machines
  // run.
  void TearDown() override { nemrecomp::SetDiscSectorReader({}); }

  // CR4 goes last: a command takes parameters from all four registers, so it cannot run before
  // that write.
  void Command(u16 cr1, u16 cr2, u16 cr3, u16 cr4) {
    m->CdWrite(kCr1, cr1);
    m->CdWrite(kCr2, cr2);
    m->CdWrite(kCr3, cr3);
    m->CdWrite(kCr4, cr4);
  }
  std::vector<u16> Response() {
    // A braced list is evaluated from left to right, so CR4 is read last. That matters because
    // reading CR4 is what lets periodic reports replace the response.
    return {m->CdRead(kCr1), m->CdRead(kCr2), m->CdRead(kCr3), m->CdRead(kCr4)};
  }
  void Ticks(int n) {
    for (int i = 0; i < n; ++i) m->CdPeriodic();
  }
  // Plays `count` sectors from `fad` (the FAD-mode flag in CR1 and the range flag in CR3).
  void Play(u32 fad, u32 count) {
    Command(static_cast<u16>(0x1080 | (fad >> 16)), static_cast<u16>(fad),
            static_cast<u16>(0x80 | (count >> 16)), static_cast<u16>(count));
  }

  static constexpr u32 kUnreadable = 777;
  std::unique_ptr<Machine> m;
};

TEST_F(CdBlockTest, ResetShowsTheSignatureWords) {
  // The words spell "CDBLOCK" in ASCII, after a zero byte.
  EXPECT_EQ(Response(), (std::vector<u16>{0x0043, 0x4442, 0x4C4F, 0x434B}));
  EXPECT_EQ(m->CdRead(kHirq), 0x0BE1);
  EXPECT_EQ(m->cd.status, 1);
  EXPECT_EQ(m->cd.fad, 150u);
  EXPECT_EQ(m->CdRead(kDataPort), 0xFFFF) << "no transfer set up";
}

TEST_F(CdBlockTest, PlayingFillsTheBufferAndEndsPaused) {
  // Cleared so that the bits tested further down can only come from this play.
  m->CdWrite(kHirq, 0);
  Play(150, 10);
  // CR1 carries the status in its high byte, CR2 the control and track, and CR3 with CR4 the index
  // and FAD.
  EXPECT_EQ(Response(), (std::vector<u16>{0x0480, 0x4101, 0x0100, 150}));
  Ticks(10);
  ASSERT_EQ(m->cd.bufferCount, 10u);
  for (u32 i = 0; i < 10; ++i) EXPECT_EQ(m->cd.bufferFads[i], 150 + i);
  EXPECT_EQ(m->cd.status, 1);
  EXPECT_EQ(m->cd.reading, 0);
  const u16 hirq = m->CdRead(kHirq);
  EXPECT_TRUE(hirq & 0x04) << "sector read";
  EXPECT_TRUE(hirq & 0x10) << "play end";
  // The range is finished, so more ticks must not add sectors.
  Ticks(3);
  EXPECT_EQ(m->cd.bufferCount, 10u);
}

TEST_F(CdBlockTest, FullBufferStopsReadingUntilSectorsAreDeleted) {
  Play(1000, 500);
  // Five ticks more than the buffer has room for: the drive stops at 200 sectors with FAD 1200
  // next.
  Ticks(205);
  EXPECT_EQ(m->cd.bufferCount, 200u);
  EXPECT_EQ(m->cd.reading, 0);
  EXPECT_TRUE(m->CdRead(kHirq) & 0x08) << "buffer full";
  EXPECT_EQ(m->cd.fad, 1200u);

  Command(0x6200, 0, 0, 10);  // delete the ten oldest
  EXPECT_EQ(m->cd.bufferCount, 190u);
  EXPECT_EQ(m->cd.bufferFads[0], 1010u);
  EXPECT_FALSE(m->CdRead(kHirq) & 0x08);
  // Deleting sectors resumes the interrupted play without a new command.
  EXPECT_EQ(m->cd.reading, 1);
  Ticks(12);
  EXPECT_EQ(m->cd.bufferCount, 200u);
  // Ten free places take FADs 1200 to 1209, so 2 of the 12 ticks add nothing.
  EXPECT_EQ(m->cd.bufferFads[199], 1209u);
}

TEST_F(CdBlockTest, PlayWithAFullBufferNeverOverrunsIt) {
  Play(1000, 500);
  Ticks(200);
  Play(2000, 10);
  Ticks(3);
  EXPECT_EQ(m->cd.bufferCount, 200u);
  EXPECT_EQ(m->cd.reading, 0);
  EXPECT_TRUE(m->cd.Valid());
}

TEST_F(CdBlockTest, GetSectorsStreamsTheirWordsThenStops) {
  Play(300, 2);
  Ticks(2);
  Command(0x6100, 0, 0, 2);
  EXPECT_EQ(m->cd.transferWords, 2048u);
  for (u32 i = 0; i < 2048; ++i) {
    // Word 1024 is the first word of the second sector, FAD 301.
    const u16 expected = SectorWord(300 + i / 1024, i % 1024);
    ASSERT_EQ(m->CdRead(kDataPort), expected) << "word " << i;
  }
  EXPECT_EQ(m->CdRead(kDataPort), 0xFFFF) << "the 2,049th word";
  EXPECT_EQ(m->cd.bufferCount, 2u) << "getting keeps the sectors";

  Command(0x0600, 0, 0, 0);  // end data transfer reports the words read
  EXPECT_EQ(m->CdRead(kCr1), 0x0100);
  EXPECT_EQ(m->CdRead(kCr2), 2048);
}

TEST_F(CdBlockTest, SectorTheReaderCannotSupplyReadsZero) {
  Play(kUnreadable, 1);
  Ticks(1);
  Command(0x6300, 0, 0, 1);  // get then delete
  // The sectors leave the buffer at once, yet their data must still come through the port
  // afterwards.
  EXPECT_EQ(m->cd.bufferCount, 0u);
  // A missing sector reads as 0, unlike the 0xFFFF of a port with no transfer.
  for (int i = 0; i < 1024; ++i) ASSERT_EQ(m->CdRead(kDataPort), 0) << i;
}

TEST_F(CdBlockTest, SectorRangeAndSizeCommands) {
  Play(400, 5);
  Ticks(5);
  Command(0x5100, 0, 0, 0);
  EXPECT_EQ(m->CdRead(kCr4), 5);
  Command(0x5000, 0, 0, 0);
  // 195 places are free out of 200, with 5 sectors buffered.
  EXPECT_EQ(Response(), (std::vector<u16>{0x0100, 195, 0x1800, 200}));
  // A count of 0xFFFF means up to the end, here sectors 3 and 4 with 1024 words each.
  Command(0x5200, 3, 0, 0xFFFF);  // size from sector 3 to the end
  Command(0x5300, 0, 0, 0);
  EXPECT_EQ(m->CdRead(kCr2), 2 * 1024);
  Command(0x5400, 0xFFFF, 0, 1);  // the last sector's FAD
  EXPECT_EQ(m->CdRead(kCr2), 404);
  Command(0x5400, 9, 0, 1);  // past the buffer: nothing there
  EXPECT_EQ(m->CdRead(kCr2), 0);
}

TEST_F(CdBlockTest, TableOfContentsIs204Words) {
  Command(0x0200, 0, 0, 0);
  EXPECT_EQ(m->CdRead(kCr2), 204);
  EXPECT_TRUE(m->CdRead(kHirq) & 0x02);
  std::vector<u16> toc;
  // Two words per entry: 99 tracks fill words 0 to 197, then come the first track, the last track
  // and the lead-out.
  for (int i = 0; i < 204; ++i) toc.push_back(m->CdRead(kDataPort));
  EXPECT_EQ(m->CdRead(kDataPort), 0xFFFF) << "the 205th word";
  EXPECT_EQ(toc[0], 0x4100);  // track 1, data, FAD 150
  EXPECT_EQ(toc[1], 150);
  EXPECT_EQ(toc[2], 0x0100);  // track 2, audio, FAD 6000
  EXPECT_EQ(toc[3], 6000);
  EXPECT_EQ(toc[4], 0xFFFF) << "absent track 3";
  EXPECT_EQ(toc[197], 0xFFFF);
  EXPECT_EQ(toc[198], 0x4101) << "first track";
  EXPECT_EQ(toc[199], 0);
  EXPECT_EQ(toc[200], 0x0102) << "last track";
  // The lead-out FAD 0x12345 is split, with 0x01 in the low byte here and 0x2345 in the next word.
  EXPECT_EQ(toc[202], 0x0101) << "lead-out, with the last track's control";
  EXPECT_EQ(toc[203], 0x2345);
}

TEST_F(CdBlockTest, TableOfContentsOfAnEmptyDisc) {
  m->discTracks.clear();
  Command(0x0200, 0, 0, 0);
  std::vector<u16> toc;
  for (int i = 0; i < 204; ++i) toc.push_back(m->CdRead(kDataPort));
  EXPECT_EQ(toc[0], 0xFFFF);
  EXPECT_EQ(toc[198], 0x4101);
  EXPECT_EQ(toc[200], 0x4101);
  EXPECT_EQ(toc[202], 0x4101);
}

TEST_F(CdBlockTest, UnknownCommandIsReportedOncePerNumber) {
  testing::internal::CaptureStderr();
  for (int i = 0; i < 3; ++i) {
    // Clearing the flags on each pass shows that the command sets its done bit every time,
    // although the message appears once.
    m->CdWrite(kHirq, 0);
    Command(0xE700, 1, 2, 3);
    EXPECT_EQ(m->CdRead(kHirq), 0x0001) << "still done, pass " << i;
  }
  const std::string err = testing::internal::GetCapturedStderr();
  EXPECT_EQ(err, "CD drive: command E7 is not one this machine knows (E700 0001 0002 0003)\n");
  EXPECT_EQ(m->cdCommandCounts[0xE7], 3u);
}

TEST_F(CdBlockTest, PeriodicReportsResumeWhenTheResponseWasRead) {
  Command(0x0000, 0, 0, 0);
  Ticks(1);
  EXPECT_EQ(m->CdRead(kCr1), 0x0180) << "a command's response stays until CR4 is read";
  m->CdRead(kCr4);
  Ticks(1);
  // The same report as a status command, with 0x20 added to the high byte to mark it as periodic.
  EXPECT_EQ(Response(), (std::vector<u16>{0x2180, 0x4101, 0x0100, 150}));
  EXPECT_TRUE(m->CdRead(kHirq) & 0x0400);
}

TEST_F(CdBlockTest, SeekToZeroIsStandby) {
  Command(0x1100, 0, 0, 0);
  // In standby the drive has no position, so the position fields read as all ones.
  EXPECT_EQ(Response(), (std::vector<u16>{0x02FF, 0xFFFF, 0xFFFF, 0xFFFF}));
  EXPECT_EQ(m->cd.status, 2);
  Ticks(1);
  EXPECT_EQ(Response(), (std::vector<u16>{0x22FF, 0xFFFF, 0xFFFF, 0xFFFF}));
  Command(0x1180, 6100, 0, 0);  // seek by FAD into track 2
  // The seek by FAD leaves standby; 6100 lies past 6000, so track 2 is reported.
  EXPECT_EQ(Response(), (std::vector<u16>{0x0180, 0x0102, 0x0100, 6100}));
}

TEST_F(CdBlockTest, TickPeriodFollowsTheClock) {
  const auto start = m->cd.cdTickTime;
  Ticks(1);
  EXPECT_EQ(m->cd.cdTickTime - start, m->clockHz / 150);
}

// The trace switch is read once per process, so the case runs in a fresh child process.
TEST(CdTraceTest, TracesEachCommandWithItsResponse) {
  // The threadsafe style starts the test program anew for the child, so the switch has not been
  // read yet when setenv runs.
  GTEST_FLAG_SET(death_test_style, "threadsafe");
  EXPECT_EXIT(
      {
        setenv("NEMRECOMP_CD_TRACE", "1", 1);
        auto m = std::make_unique<Machine>();
        m->Reset(true);
        m->CdWrite(kCr1, 0x5000);
        m->CdWrite(kCr2, 0);
        m->CdWrite(kCr3, 0);
        m->CdWrite(kCr4, 0);
        std::exit(0);
      },
      ::testing::ExitedWithCode(0),
      "cd cmd 5000 0000 0000 0000 -> 0100 00C8 1800 00C8 \\(HIRQ 0BE1\\)");
}

TEST(CdBlockStateTest, ValidKeepsCountsInsideTheArrays) {
  CdBlock ok;
  ok.bufferCount = 200;
  ok.transferSectors = 2;
  ok.transferWords = 2048;
  EXPECT_TRUE(ok.Valid());
  CdBlock buffer;
  buffer.bufferCount = 201;
  EXPECT_FALSE(buffer.Valid());
  CdBlock toc;
  // With no sectors in the transfer, the limit is the 204 words of the table of contents.
  toc.transferWords = 205;
  EXPECT_FALSE(toc.Valid());
  CdBlock sectors;
  sectors.transferSectors = 1;
  // One sector allows 1024 words; one more would read past its data.
  sectors.transferWords = 1025;
  EXPECT_FALSE(sectors.Valid());
}

}  // namespace
