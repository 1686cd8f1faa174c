/*
 * Checks the comparison of a hand-written rewrite of a guest routine with the routine itself.
 * CheckedRun loads a test program that calls the routine seven times with r4 from 0 to 6,
 * registers RoutineRewrite as its lift and runs to the program's closing loop. g_rewrite picks the
 * deviation the rewrite shows, and the tests read the counters, the printed lines and the final
 * report. Counters must be read before End, because Finish leaves no runtime behind.
 */
#include "console/game_side/lift_check.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <fstream>
#include <memory>
#include <sstream>

#include "console/game_side/finish.h"
#include "console/machine/machine.h"
#include "console/runtime/guest.h"
#include "console/runtime/runtime.h"
#include "console/sh2/sh2.h"
#include "tests/support/console_programs.h"

using namespace nemrecomp;
using machine::Machine;

namespace {

constexpr u32 kRoutineBytes = 18;  // mov r4,r0 ... rts; nop
// The routine stores its result in work RAM; its two writes from kVideo on are those the checks
// count as hardware writes.
constexpr u32 kResult = 0x06070000, kVideo = 0x25E00000;

enum class Rewrite { Exact, WrongResult, StackScratch8K, StackScratch20K, FlipsT, OneVideoWrite, DeclinesAfterWrite, LosesTheStack };
// The lift holds a plain function that receives only the guest, so the chosen behaviour reaches it
// through this global.
Rewrite g_rewrite = Rewrite::Exact;

bool RoutineRewrite(Guest& g) {
  const u32 r0 = g.R(4) + 1;
  // Writes before declining, so a test can tell whether the write stays. No register is touched on
  // this path.
  if (g_rewrite == Rewrite::DeclinesAfterWrite) {
    g.Write8(0x06071000, 0x5A);
    return false;
  }
  // WrongResult spoils r0 alone; the value stored at kResult below stays right.
  g.R(0) = g_rewrite == Rewrite::WrongResult ? r0 + 1 : r0;
  g.R(1) = kResult;
  g.R(2) = kVideo;
  g.Write32(kResult, r0);
  g.Write32(kVideo, r0);
  if (g_rewrite != Rewrite::OneVideoWrite) g.Write32(kVideo + 4, g.R(4));
  // The stack pointer is 0x06080000 at the call. 8K below it a write is ignored as stack scratch,
  // while 20K below, at 0x0607B000, it is reported.
  if (g_rewrite == Rewrite::StackScratch8K) g.Write8(g.R(15) - 0x2000, 0xEE);
  if (g_rewrite == Rewrite::StackScratch20K) g.Write8(g.R(15) - 0x5000, 0xEE);
  if (g_rewrite == Rewrite::FlipsT) g.Cpu().SR ^= 1;
  if (g_rewrite == Rewrite::LosesTheStack) g.R(15) = 0x06000000;
  g.Return(20);
  return true;
}

struct CheckedRun {
  std::unique_ptr<Machine> m = std::make_unique<Machine>();
  const Lift* lift = nullptr;
  std::string output;  // what the run printed
  std::string report;  // what Finish printed

  // every is the checking interval as text: "3" checks calls 1, 4 and 7. unreadMask marks
  // registers that callers do not read, bit 0 for r0 and bit 16 for T.
  CheckedRun(Rewrite rewrite, const char* every, u32 unreadMask = 0, u32 size = kRoutineBytes) {
    const testprog::Program* p = testprog::Find("sh2/lift_check");
    EXPECT_NE(p, nullptr);
    std::copy_n(p->bytes, p->size, m->highRam.begin() + (p->origin & 0xFFFFF));
    u32 at = 0, done = 0;
    // Finds the routine by its first two instructions and the end of the program by its jump to
    // itself. There is no break, so the last match of each counts.
    for (size_t i = 0; i + 4 <= p->size; i += 2) {
      const u8* b = p->bytes + i;
      if (b[0] == 0x60 && b[1] == 0x43 && b[2] == 0x70 && b[3] == 0x01) at = p->origin + u32(i);
      if (b[0] == 0xAF && b[1] == 0xFE && b[2] == 0x00 && b[3] == 0x09) done = p->origin + u32(i);
    }
    // The program must be in RAM by now, since the lift's hash is taken from the bytes there.
    EXPECT_NE(at, 0u);
    // Each run registers its own lift; it stands first in its address's chain.
    const Lift l{"routine", at, size, LiftHash(&m->highRam[at & 0xFFFFF], size), &RoutineRewrite, true, unreadMask};
    RegisterLifts(&l, 1);
    // Check records are looked up by the address of the registered entry, so this points into the
    // list and not at the local l.
    lift = &Lifts().back();
    g_rewrite = rewrite;
    m->master.PC = p->origin;
    setenv("NEMRECOMP_LIFT_CHECK", every, 1);
    Attach(*m, Options{});
    // Attach has read the interval by now; removing it keeps it out of later tests.
    unsetenv("NEMRECOMP_LIFT_CHECK");
    testing::internal::CaptureStderr();
    // The cycle bound ends a run that goes astray, and the check of PC below then fails. A stop
    // inside the closing loop's delay slot does not count as done.
    while (m->master.cycles < 2000000 && !(m->master.PC == done && !m->master.inDelaySlot))
      m->master.Advance(m->master.cycles + 50, m->master.cycles);
    output = testing::internal::GetCapturedStderr();
    EXPECT_EQ(m->master.PC, done);
  }
  // Lets go of the runtime while the machine still exists, as members are destroyed after this
  // body. It matters for tests that never call End.
  ~CheckedRun() { ReleaseRuntime(); }

  const LiftCheckRecord& Record() { return TheRuntime()->liftChecks.at(lift); }
  void End() {
    testing::internal::CaptureStderr();
    Finish();
    report = testing::internal::GetCapturedStderr();
  }
};

size_t Count(const std::string& text, const std::string& what) {
  size_t n = 0;
  for (size_t at = text.find(what); at != std::string::npos; at = text.find(what, at + 1)) ++n;
  return n;
}

}  // namespace

TEST(LiftCheck, AnExactRewriteAgreesAndTheGameKeepsItsOwnOutcome) {
  CheckedRun r(Rewrite::Exact, "3");
  const LiftCheckRecord& rec = r.Record();
  EXPECT_EQ(rec.calls, 7u);
  EXPECT_EQ(rec.compared, 3u);  // calls 1, 4 and 7
  EXPECT_EQ(rec.differ, 0u);
  EXPECT_EQ(rec.notCompared, 0u);
  // Two video writes in each of the 3 compared calls.
  EXPECT_EQ(rec.hardwareWrites, 6u);
  EXPECT_EQ(r.output, "");
  EXPECT_EQ(r.m->master.R[4], 7u);
  // The last call has r4 = 6 and stores 7.
  EXPECT_EQ(r.m->master.Read32(kResult), 7u);
}

TEST(LiftCheck, DifferencesAreNamedAndCounted) {
  struct Case {
    Rewrite rewrite;
    u32 mask;
    const char* text;  // in the printed line; empty = no line
    u64 differ, onlyUnread;
  };
  // In the printed text the game's value stands before the slash, the rewrite's after it. The same
  // deviation moves from differ to onlyUnread, with no line printed, once the mask covers it.
  // Hardware writes are numbered from 0, so no. 1 is the second.
  const Case cases[] = {
      {Rewrite::WrongResult, 0, " r0 00000001/00000002", 7, 0},
      {Rewrite::WrongResult, 1, "", 0, 7},
      {Rewrite::StackScratch8K, 0, "", 0, 0},
      {Rewrite::StackScratch20K, 0, " [0607B000] 00/EE", 7, 0},
      {Rewrite::FlipsT, 0, " T 0/1", 7, 0},
      {Rewrite::FlipsT, 1u << 16, "", 0, 7},
      {Rewrite::OneVideoWrite, 0, " hardware writes 2/1, the first to differ: no. 1 [25E00004] = 0;", 7, 0},
  };
  for (const Case& c : cases) {
    CheckedRun r(c.rewrite, "1", c.mask);
    const LiftCheckRecord& rec = r.Record();
    const std::string what = "case " + std::to_string(int(c.rewrite)) + " mask " + std::to_string(c.mask);
    EXPECT_EQ(rec.compared, 7u) << what;
    EXPECT_EQ(rec.differ, c.differ) << what;
    EXPECT_EQ(rec.onlyUnread, c.onlyUnread) << what;
    if (*c.text) {
      // Printing stops after six lines, though all seven differences are counted.
      EXPECT_EQ(Count(r.output, "rewrite routine differs (the game's code/the rewrite):"), 6u) << what << r.output;
      EXPECT_NE(r.output.find(c.text), std::string::npos) << what << r.output;
      EXPECT_NE(r.output.find("; called with r4-r7 00000000 "), std::string::npos) << r.output;
    } else {
      EXPECT_EQ(r.output, "") << what;
    }
    EXPECT_EQ(r.m->master.Read32(kResult), 7u) << what;
    // The rewrite's scratch write must not remain in the game's memory, even where it was
    // reported.
    EXPECT_EQ(r.m->highRam[0x7B000], 0) << what;
  }
}

TEST(LiftCheck, APlantedDifferenceInTheReportsWords) {
  CheckedRun r(Rewrite::WrongResult, "1");
  // The first call: r4 = 0, made by the BSR at 0x06004006, so it returns to 0x0600400A.
  const std::string first = r.output.substr(0, r.output.find('\n') + 1);
  EXPECT_EQ(first,
            "rewrite routine differs (the game's code/the rewrite): r0 00000001/00000002; called with r4-r7 00000000 "
            "00000000 00000000 00000000 from 0600400A\n");
  r.End();
  EXPECT_EQ(r.report,
            "rewrite routine: 7 calls, 7 compared with the game's code: 7 differ; 0 could not be compared; in 0 only "
            "registers no caller reads differ; 14 writes to hardware compared\n");
}

TEST(LiftCheck, ACallThatNeverComesBackIsCountedNotCompared) {
  // The rewrite returns with another stack, so its run never stands at the caller with the
  // caller's stack again; only the first call is checked.
  CheckedRun r(Rewrite::LosesTheStack, "100");
  EXPECT_EQ(r.Record().notCompared, 1u);
  EXPECT_EQ(r.Record().compared, 0u);
  EXPECT_EQ(r.output, "rewrite routine: a call cannot be compared (the game's code did not come back)\n");
}

TEST(LiftCheck, PokesWriteGuestBytesBeforeEachCheckedCall) {
  // The pokes are read at a process's first check, so a fresh process runs this. Both runs start
  // from the poked memory; another lift's item and a malformed pair do nothing.
  GTEST_FLAG_SET(death_test_style, "threadsafe");
  EXPECT_EXIT(
      {
        setenv("NEMRECOMP_LIFT_POKE", "other:06071000=1;routine:zz=1,06071234=42", 1);
        CheckedRun r(Rewrite::Exact, "1");
        const bool ok = r.Record().compared == 7 && r.Record().differ == 0 && r.m->highRam[0x71234] == 0x42 &&
                        r.m->highRam[0x71000] == 0;
        std::exit(ok ? 0 : 1);
      },
      testing::ExitedWithCode(0), "");
}

TEST(LiftCheck, ADecliningRewriteIsNotComparedAndKeepsWhatItDid) {
  CheckedRun r(Rewrite::DeclinesAfterWrite, "1");
  // Every call is counted but none compared. The game's own code still does the work, so kResult
  // ends at 7.
  EXPECT_EQ(r.Record().compared, 0u);
  EXPECT_EQ(r.Record().calls, 7u);
  EXPECT_EQ(r.m->highRam[0x71000], 0x5A);
  EXPECT_EQ(r.m->master.Read32(kResult), 7u);
}

TEST(LiftCheck, ReportNamesTheHalfwordsNoCheckReachedAndMergesCoverage) {
  const std::string path = testing::TempDir() + "coverage.txt";
  // A file left from an earlier run would be merged into this one and change the coverage.
  std::remove(path.c_str());
  setenv("NEMRECOMP_LIFT_COVERAGE", path.c_str(), 1);
  {
    // Two halfwords past the routine's end lie inside the lift but never run.
    CheckedRun r(Rewrite::Exact, "2", 0, kRoutineBytes + 4);
    const u32 last = r.lift->address + kRoutineBytes + 2;
    r.End();
    char range[32];
    std::snprintf(range, sizeof range, " %08X-%08X\n", last - 2, last);
    EXPECT_NE(r.report.find("rewrite routine: 7 calls, 4 compared with the game's code: 0 differ; 0 could not be "
                            "compared; in 0 only registers no caller reads differ; 8 writes to hardware compared\n"),
              std::string::npos)
        << r.report;
    EXPECT_NE(r.report.find(std::string("    not reached in the game's routine in any run so far (2 of 11 words):") +
                            range),
              std::string::npos)
        << r.report;
  }
  std::ifstream in(path);
  std::stringstream text;
  text << in.rdbuf();
  EXPECT_NE(text.str().find("routine\t06004"), std::string::npos) << text.str();
  // One digit for each halfword: nine reached, two not.
  EXPECT_NE(text.str().find("\t11111111100\n"), std::string::npos) << text.str();
  // A stored line for another lift survives the next run's rewrite of the file.
  std::ofstream(path, std::ios::app) << "another\t06001000\t0101\n";
  {
    CheckedRun r(Rewrite::Exact, "2", 0, kRoutineBytes + 4);
    r.End();
  }
  std::ifstream again(path);
  std::stringstream text2;
  text2 << again.rdbuf();
  EXPECT_NE(text2.str().find("another\t06001000\t0101\n"), std::string::npos) << text2.str();
  unsetenv("NEMRECOMP_LIFT_COVERAGE");
}
