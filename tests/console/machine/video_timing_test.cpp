#include <gtest/gtest.h>

#include <cstring>

#include "console/video/renderer.h"
#include "tests/console/machine/machine_timing_support.h"

using namespace nemrecomp;
using namespace machine_test;

namespace {

constexpr u32 kTvmd = 0x05F80000;
constexpr u32 kPtmr = 0x05D00004;
constexpr u32 kFbcr = 0x05D00002;
// Interrupt status: the tests write 0 to clear old bits, so that a bit seen later was raised in
// the stretch they watch.
constexpr u32 kIst = 0x05FE00A4;

u16 Tvstat(Machine& m) { return m.BusRead16(0x05F80004); }

// Runs whole steps until the line counter reaches the given line.
void RunToLine(Machine& m, u32 line) {
  // The guard turns a line that never comes into a failed assertion instead of a hang. If the line
  // is already current, no step is run.
  for (int guard = 0; guard < 100000 && m.vdp.line != line; ++guard) m.Run();
  ASSERT_EQ(m.vdp.line, line);
}

TEST(VideoTiming, ResetStartsAtLineZeroWithTheHBlankEventDue) {
  auto m = BareMachine();
  EXPECT_EQ(m->vdp.line, 0);
  EXPECT_EQ(m->vdp.region, 0);
  EXPECT_EQ(m->vdp.phase, 0);
  EXPECT_EQ(m->vdp.field, 1);
  EXPECT_EQ(m->vdp.nextPhase, m->now + 1280);
  EXPECT_DOUBLE_EQ(m->LineRate(), 26846591.0 / 1708.0);
  EXPECT_DOUBLE_EQ(m->FrameLines(), 263.0);
  EXPECT_EQ(Tvstat(*m), 0x202);
  // The integer division gives 608, so the first sample is due well before the HBlank event at
  // 1280.
  EXPECT_EQ(m->nextSample, m->now + 26846591 / 44100);
}

// One display mode and what it should lead to. The number of lines is a double because an
// interlaced frame has 262.5 on average.
struct DotMode {
  u16 tvmd;
  u32 width, height, cyclesPerLine;
  double frameLines;
};

TEST(VideoTiming, EachDotModeHasItsLineLengthAndSize) {
  const DotMode modes[] = {
      {0x00, 320, 224, 1708, 263},   {0x01, 352, 224, 1820, 263},   {0x02, 640, 224, 1708, 263},
      {0x03, 704, 224, 1820, 263},   {0x04, 320, 480, 852, 525},    {0x05, 352, 480, 848, 525},
      {0x06, 640, 480, 852, 525},    {0x07, 704, 480, 848, 525},    {0x10, 320, 240, 1708, 263},
      {0x80, 320, 448, 1708, 262.5}, {0x90, 320, 480, 1708, 262.5}, {0xC1, 352, 448, 1820, 262.5},
      {0x84, 320, 480, 852, 526},
  };
  for (const auto& mode : modes) {
    SCOPED_TRACE(testing::Message() << "TVMD " << std::hex << mode.tvmd);
    auto m = BareMachine();
    m->BusWrite16(kTvmd, mode.tvmd);
    EXPECT_EQ(m->vdp.width, 320u);  // nothing changes before the display-mode latch
    m->RunFrame();
    m->RunFrame();
    EXPECT_EQ(m->vdp.width, mode.width);
    EXPECT_EQ(m->vdp.height, mode.height);
    EXPECT_EQ(CyclesPerLine(*m), mode.cyclesPerLine);
    EXPECT_DOUBLE_EQ(m->LineRate(), 26846591.0 / mode.cyclesPerLine);
    EXPECT_DOUBLE_EQ(m->FrameLines(), mode.frameLines);
    // No single frame lasts 262.5 lines, so interlaced modes are not timed here. Mode 0x00 takes
    // 1708 * 263 = 449204 cycles.
    if (mode.frameLines == 263 || mode.frameLines == 525) {
      const u64 start = m->now;
      m->RunFrame();
      EXPECT_EQ(m->now - start, u64(mode.cyclesPerLine) * u64(mode.frameLines));
    }
  }
}

TEST(VideoTiming, FastClockRaisesTheLineRate) {
  auto m = BareMachine();
  m->SetClock(true);
  // The cycles per line stay at 1708; only the clock changes, which lifts the rate from about
  // 15718 to 16766 lines a second.
  EXPECT_DOUBLE_EQ(m->LineRate(), 28636364.0 / 1708.0);
}

TEST(VideoTiming, InterlacedFramesAlternateBetween263And262Lines) {
  auto m = BareMachine();
  m->BusWrite16(kTvmd, 0x80);
  m->RunFrame();
  m->RunFrame();
  std::vector<u64> lines;
  for (int i = 0; i < 6; ++i) {
    const u64 start = m->now;
    m->RunFrame();
    lines.push_back((m->now - start) / 1708);
  }
  // Which length comes first is left open; neighbours just have to differ, which gives the mean of
  // 262.5.
  for (size_t i = 1; i < lines.size(); ++i) {
    EXPECT_NE(lines[i], lines[i - 1]);
    EXPECT_TRUE(lines[i] == 262 || lines[i] == 263) << lines[i];
  }
}

TEST(VideoTiming, LineCounterDoublesInDoubleDensityInterlace) {
  auto m = BareMachine();
  m->BusWrite16(kTvmd, 0xC0);
  m->RunFrame();
  m->RunFrame();
  RunToLine(*m, 100);
  EXPECT_EQ(m->BusRead16(0x05F8000A), 200 + (m->vdp.field ^ 1));
}

// What a step shows right after it: the line and the flags, one record per change of line.
struct LineState {
  u32 line;
  bool inVBlank;
  bool frameDone;
  u32 width;
};

TEST(VideoTiming, LineEventsComeAtTheirLinesIn224LineMode) {
  auto m = BareMachine();
  m->RunFrame();  // start just after a frame end, line 232
  // This mode is 352 wide against 320 after reset, so the latch can be seen as a change of width.
  m->BusWrite16(kTvmd, 0x01);
  m->BusWrite32(kIst, 0);
  // RunFrame leaves the flag set; it has to be 0 for the loop to see it rise.
  m->frameDone = 0;
  u32 vblankIn = 0, frameEnd = 0, latch = 0, vblankOut = 0, lastLine = 0;
  bool wrapped = false, vblankStatusEarly = false;
  for (int guard = 0; guard < 100000 && !(wrapped && m->vdp.line >= 240); ++guard) {
    const LineState before{m->vdp.line, m->vdp.inVBlank != 0, m->frameDone != 0, m->vdp.width};
    m->Run();
    const LineState after{m->vdp.line, m->vdp.inVBlank != 0, m->frameDone != 0, m->vdp.width};
    if (!before.inVBlank && after.inVBlank) vblankIn = after.line;
    if (!before.frameDone && after.frameDone) frameEnd = after.line;
    if (before.width != after.width) latch = after.line;
    if (before.inVBlank && !after.inVBlank) vblankOut = after.line;
    if (before.line > after.line) {
      wrapped = true;
      lastLine = before.line;
      m->BusWrite32(kIst, 0);
    }
    if (wrapped && after.line < 224 && (m->BusRead32(0x05FE00A4) & 1)) vblankStatusEarly = true;
  }
  ASSERT_TRUE(wrapped);
  EXPECT_EQ(latch, 255u);
  EXPECT_EQ(vblankOut, 262u);
  EXPECT_EQ(lastLine, 262u);
  EXPECT_EQ(vblankIn, 224u);
  EXPECT_EQ(frameEnd, 232u);
  EXPECT_FALSE(vblankStatusEarly);
  EXPECT_TRUE(m->BusRead32(0x05FE00A4) & 1);  // VBlank-in was raised
}

TEST(VideoTiming, SlaveSeesTheBlankingInterruptsOnItsExternalLine) {
  auto m = BareMachine();
  RunToLine(*m, 100);
  while (m->vdp.phase != 1) m->Run();  // just after HBlank-in
  EXPECT_EQ(m->slave.externalLevel, 2);
  EXPECT_EQ(m->slave.externalVector, 0x41);
  RunToLine(*m, 230);
  EXPECT_EQ(m->slave.externalLevel, 6);
  EXPECT_EQ(m->slave.externalVector, 0x43);
  RunToLine(*m, 262);
  EXPECT_EQ(m->slave.externalLevel, 4);
  EXPECT_EQ(m->slave.externalVector, 0x42);
}

TEST(VideoTiming, StatusRegisterShowsBlankingAndField) {
  auto m = BareMachine();
  RunToLine(*m, 230);
  EXPECT_EQ(Tvstat(*m) & 0x8, 0x8);
  EXPECT_EQ(m->BusRead16(0x05F8000A), 230);
  while (m->vdp.phase != 1) m->Run();
  EXPECT_EQ(Tvstat(*m) & 0x4, 0x4);
  while (m->vdp.phase != 0) m->Run();
  EXPECT_EQ(Tvstat(*m) & 0x4, 0);
}

// ---- VDP1 drawing time ---------------------------------------------------------------------

void PutCommand(Machine& m, u32 at, u16 control, u16 link) {
  // Fills the first two big-endian words of a command. The link is an address divided by 8, so
  // 0x200 is passed as 0x40.
  m.vdp1Ram[at] = u8(control >> 8);
  m.vdp1Ram[at + 1] = u8(control);
  m.vdp1Ram[at + 2] = u8(link >> 8);
  m.vdp1Ram[at + 3] = u8(link);
}

bool DrawEndRaised(Machine& m) { return m.BusRead32(0x05FE00A4) & (1u << 13); }

// A command list and the expected end of its walk. Addresses that a list does not fill act as end
// commands, as the empty list shows.
struct Walk {
  const char* name;
  std::vector<std::array<u32, 3>> commands;  // address, CMDCTRL, CMDLINK
  u64 drawTime;                              // 0: the walk stops and never ends
  u32 lastCommand;
};

TEST(Vdp1Drawing, WalkTimeCountsEveryCommandUntilTheEnd) {
  // The time is 2000 cycles plus 64 for each command before the end. In "call and return" the call
  // at 0x00 and the return at 0x100 count and the end at 0x20 does not: 2128 cycles.
  const Walk walks[] = {
      {"end at once", {}, 2000, 0},
      {"three in a row", {{0x00, 0x0000, 0}, {0x20, 0x4000, 0}, {0x40, 0x0000, 0}}, 2000 + 3 * 64, 0x60},
      {"jump", {{0x00, 0x1000, 0x200 / 8}}, 2000 + 64, 0x200},
      {"call and return",
       {{0x00, 0x2000, 0x100 / 8}, {0x100, 0x3000, 0}, {0x20, 0x8000, 0}},
       2000 + 2 * 64,
       0x20},
      {"return without a call", {{0x00, 0x3000, 0x400 / 8}}, 2000 + 64, 0x20},
      {"jump to itself", {{0x00, 0x1000, 0}}, 0, 0},
      {"call to itself", {{0x40, 0x2000, 0x40 / 8}, {0x00, 0x0000, 0}, {0x20, 0x0000, 0}}, 0, 0x40},
  };
  for (const auto& walk : walks) {
    SCOPED_TRACE(walk.name);
    auto m = BareMachine();
    for (const auto& c : walk.commands) PutCommand(*m, c[0], u16(c[1]), u16(c[2]));
    m->BusWrite32(kIst, 0);
    const u64 start = m->now;
    m->BusWrite16(kPtmr, 1);  // draw now
    // The list is walked within the register write itself: COPR already names the last command,
    // here 0x60 >> 3 = 0xC for three in a row. Only the end is put off to a later time.
    EXPECT_EQ(m->BusRead16(0x05D00014), walk.lastCommand >> 3);  // COPR
    if (walk.drawTime == 0) {
      // Zero means that no end is scheduled.
      EXPECT_EQ(m->vdp.vdp1EndTime, 0u);
      m->RunFrame();
      m->RunFrame();
      EXPECT_FALSE(DrawEndRaised(*m));
      EXPECT_EQ(m->vdp.drawEnded, 0);
      continue;
    }
    EXPECT_EQ(m->vdp.vdp1EndTime, start + walk.drawTime);
    EXPECT_EQ(m->BusRead16(0x05D00010) & 2, 0);  // EDSR: not ended yet
    while (m->now < start + walk.drawTime) {
      EXPECT_FALSE(DrawEndRaised(*m));
      m->Run();
    }
    EXPECT_EQ(m->now, start + walk.drawTime);  // the end is an event of its own
    EXPECT_TRUE(DrawEndRaised(*m));
    EXPECT_EQ(m->BusRead16(0x05D00010) & 2, 2);
  }
}

TEST(Vdp1Drawing, AListWithoutAnEndStopsAfterItsStepBound) {
  auto m = BareMachine();
  // Fills all 16384 command slots without an end. As the walk happens inside the write below, that
  // write can only return if the number of steps is bounded.
  for (u32 a = 0; a < 0x80000; a += 32) PutCommand(*m, a, 0x4000, 0);  // skipped, then next
  m->BusWrite32(kIst, 0);
  m->BusWrite16(kPtmr, 1);
  EXPECT_EQ(m->vdp.vdp1EndTime, 0u);
  m->RunFrame();
  EXPECT_FALSE(DrawEndRaised(*m));
}

TEST(Vdp1Drawing, PlotTriggerTwoDrawsAtEveryFrameChange) {
  auto m = BareMachine();
  m->BusWrite16(kPtmr, 2);
  EXPECT_EQ(m->vdp.vdp1EndTime, 0u);  // nothing at once
  m->BusWrite32(kIst, 0);
  m->RunFrame();
  m->RunFrame();
  EXPECT_TRUE(DrawEndRaised(*m));
  m->BusWrite32(kIst, 0);
  m->RunFrame();
  EXPECT_TRUE(DrawEndRaised(*m));
  EXPECT_EQ(m->BusRead16(0x05D00010), 3);  // ended, and the one before ended too
}

// Watches the framebuffer on show and the erase request across the frame changes.
struct FrameChanges {
  int swaps = 0;
  int erases = 0;
};

// Runs frames and counts what happens at the change after each. The value 0xFFFF means that FBCR
// is left alone; anything else is written before each frame.
FrameChanges RunFrames(Machine& m, int frames, u16 fbcrEachFrame = 0xFFFF) {
  FrameChanges seen;
  for (int i = 0; i < frames; ++i) {
    if (fbcrEachFrame != 0xFFFF) m.BusWrite16(kFbcr, fbcrEachFrame);
    m.RunFrame();
    const u32 shown = m.renderer->displayedFramebuffer;
    RunToLine(m, 0);  // just past the frame change at the end of the last line
    if (m.renderer->displayedFramebuffer != shown) ++seen.swaps;
    if (m.vdp.erasePending) ++seen.erases;
  }
  return seen;
}

TEST(Vdp1Drawing, FramebufferChangeFollowsTheChangeMode) {
  {
    auto m = BareMachine();
    const FrameChanges automatic = RunFrames(*m, 4);
    EXPECT_EQ(automatic.swaps, 4);
    EXPECT_EQ(automatic.erases, 4);
  }
  {
    auto m = BareMachine();
    m->BusWrite16(kFbcr, 2);  // manual change, then never written again
    // The write of 2 asks for one erase, as the last case here shows, so one frame change is let
    // pass before counting.
    RunFrames(*m, 1);
    const FrameChanges idle = RunFrames(*m, 3);
    EXPECT_EQ(idle.swaps, 0);
    EXPECT_EQ(idle.erases, 0);
  }
  {
    auto m = BareMachine();
    EXPECT_EQ(RunFrames(*m, 3, 3).swaps, 3);  // manual with the change trigger each frame
    auto e = BareMachine();
    const FrameChanges eraseOnly = RunFrames(*e, 3, 2);
    EXPECT_EQ(eraseOnly.swaps, 0);
    EXPECT_EQ(eraseOnly.erases, 3);
  }
}

TEST(Vdp1Drawing, RegistersReadAsTheirStatus) {
  auto m = BareMachine();
  m->BusWrite16(0x05D00000, 0x000B);  // TVMR
  m->BusWrite16(kFbcr, 0x0003);
  EXPECT_EQ(m->BusRead16(0x05D00000), 0);  // write-only registers read 0
  EXPECT_EQ(m->BusRead16(kFbcr), 0);
  // The written values come back through this register: the low four bits are those of TVMR, and
  // 0x10 is bit 1 of FBCR moved up to bit 4.
  EXPECT_EQ(m->BusRead16(0x05D00016), 0x1000 | 0x10 | 0xB);  // MODR
  EXPECT_EQ(m->vdp.eraseInVBlank, 1);
  m->BusWrite8(0x05D00005, 0x03);  // byte write into PTMR
  EXPECT_EQ(m->vdp.PTMR, 3);
}

// ---- Scheduler -------------------------------------------------------------------------------

TEST(Scheduler, SoundSampleRemainderStaysExactOverALongRun) {
  for (bool fast : {false, true}) {
    SCOPED_TRACE(fast ? "fast clock" : "slow clock");
    auto m = BareMachine();
    m->SetClock(fast);
    const u64 first = m->nextSample;
    const u64 samples = 44100ull * 20;
    for (u64 i = 0; i < samples; ++i) m->SoundSample();
    // Twenty seconds must add up to exactly 20 * clockHz. At the slow clock a fixed period of 608
    // cycles would end 675820 cycles early, so the remainder has to be carried from sample to
    // sample.
    EXPECT_EQ(m->nextSample - first, samples * m->clockHz / 44100);
    EXPECT_EQ(m->sampleFraction, samples * m->clockHz % 44100);
  }
}

TEST(Scheduler, SamplesKeepPaceWithMachineTime) {
  auto m = BareMachine();
  for (int f = 0; f < 60; ++f) {
    m->RunFrame();
    // The sample clock never falls behind machine time and never runs more than a period ahead.
    ASSERT_GT(m->nextSample, m->now);
    ASSERT_LE(m->nextSample - m->now, 609u);
  }
}

TEST(Scheduler, SoundCatchUpRunsEverySampleDueByTheGivenTime) {
  auto m = BareMachine();
  const u64 due = m->nextSample;
  // The argument counts from the present time but the result is an absolute time. One cycle short
  // of the due time, no sample may run.
  EXPECT_EQ(m->SoundCatchUp(due - m->now - 1), due - 1);
  EXPECT_EQ(m->nextSample, due);
  const u64 until = m->SoundCatchUp(due - m->now + 3 * 609);
  // Strictly greater: a sample due exactly at the given time has to be run as well.
  EXPECT_GT(m->nextSample, until);
  EXPECT_LE(m->nextSample - until, 609u);
}

TEST(Scheduler, AStepWithNothingAheadRunsNoProcessor) {
  CallLog log;
  auto m = BareMachine(&log);
  m->Run();
  log.calls.clear();
  // An event due now makes the step zero cycles long. It is still handled, and its time goes back
  // to 0 so that it does not fire again.
  m->vdp.vdp1EndTime = m->now;  // due at once
  const u64 before = m->now;
  m->Run();
  EXPECT_TRUE(log.calls.empty());
  EXPECT_EQ(m->now, before);
  EXPECT_EQ(m->vdp.drawEnded, 1);
  EXPECT_EQ(m->vdp.vdp1EndTime, 0u);
}

TEST(Scheduler, StepRunsToTheEarliestEvent) {
  CallLog log;
  auto m = BareMachine(&log);
  m->Run();
  EXPECT_EQ(m->now, 26846591u / 44100u);  // the first sample comes before the first HBlank-in
  // The slave is not switched on here, so the master's call is the only one.
  ASSERT_EQ(log.calls.size(), 1u);
  EXPECT_TRUE(log.calls[0].master);
  EXPECT_EQ(log.calls[0].limit, m->now);
}

// How the slave follows the master within one step.
struct Interleave {
  const char* name;
  u8 masterIdle, slaveIdle;
  bool lockstep;
  u32 masterPc;
  bool sliced;
};

TEST(Scheduler, SlaveRunsInShortSlicesOnlyWhileTheTwoMustStayClose) {
  const Interleave cases[] = {
      {"both busy", 0, 0, false, 0x06004000, false},
      {"both idle", 1, 1, false, 0x06004000, false},
      {"idle flags differ", 1, 0, false, 0x06004000, true},
      {"lock-step window", 0, 0, true, 0x06004000, true},
      {"inside the sync range", 0, 0, false, 0x260C1000, true},  // the cache-through mirror counts
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    CallLog log;
    auto m = BareMachine(&log);
    m->slaveOn = 1;
    m->syncLow = 0x060C0000;
    m->syncHigh = 0x060E0000;
    // The idle flags are set by hand, since the counting callback does not touch them.
    m->master.idle = c.masterIdle;
    m->slave.idle = c.slaveIdle;
    // 0x260C1000 is 0x060C1000 seen through the mirror, which lies between the two sync bounds.
    m->master.PC = c.masterPc;
    m->slave.PC = 0x06004000;
    m->lockstep = c.lockstep ? Machine::kLockstepCycles : 0;
    m->Run();
    u64 masterEnd = 0;
    size_t masterCalls = 0;
    for (const Call& call : log.calls) {
      if (call.master) {
        ++masterCalls;
        if (c.sliced) {
          EXPECT_LE(call.limit - call.start, 32u);
        }
        masterEnd = call.limit;
      } else {
        // Within a slice the master goes first and the slave then catches up to the same limit, so
        // the order of the log matters here.
        EXPECT_EQ(call.limit, masterEnd);  // the slave never runs past the master's slice end
      }
    }
    const u64 span = m->now;
    // The step reaches the first sample at 608 cycles, which makes 19 slices of 32; the added 31
    // rounds a shorter last slice up.
    EXPECT_EQ(masterCalls, c.sliced ? (span + 31) / 32 : 1u);
    EXPECT_EQ(m->slaveCarry, 0u);
    if (c.lockstep) {
      EXPECT_EQ(m->lockstep, Machine::kLockstepCycles - span);
    }
  }
}

TEST(Scheduler, FrameEndsAtTheFrameEndLine) {
  auto m = BareMachine();
  m->RunFrame();
  EXPECT_EQ(m->vdp.line, 232);
  EXPECT_EQ(m->frameDone, 1);
  const u64 start = m->now;
  m->RunFrame();
  EXPECT_EQ(m->vdp.line, 232);
  EXPECT_EQ(m->now - start, 263u * 1708u);
}

}  // namespace
