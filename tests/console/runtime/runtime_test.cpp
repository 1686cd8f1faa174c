#include "console/runtime/runtime.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <cstring>
#include <memory>
#include <random>

#include "console/machine/machine.h"
#include "console/runtime/code_tracking.h"
#include "console/runtime/guest.h"
#include "console/runtime/host_callbacks.h"
#include "console/sh2/sh2.h"
#include "tests/support/console_programs.h"
#include "tests/support/translated_programs.h"

using namespace nemrecomp;
using machine::Machine;
using machine::SH2;

namespace {

// The address of a program's "done: bra done; nop" stop loop.
u32 DoneAddress(const testprog::Program& p) {
  for (size_t i = 0; i + 4 <= p.size; i += 2)
    if (p.bytes[i] == 0xAF && p.bytes[i + 1] == 0xFE && p.bytes[i + 2] == 0x00 && p.bytes[i + 3] == 0x09)
      return p.origin + u32(i);
  return 0;
}

struct ProgramRun {
  std::unique_ptr<Machine> m = std::make_unique<Machine>();
  u32 done = 0;

  explicit ProgramRun(const char* name, int mode, bool runtime = true) {
    const testprog::Program* p = testprog::Find(name);
    EXPECT_NE(p, nullptr) << name;
    std::copy_n(p->bytes, p->size, m->highRam.begin() + (p->origin & 0xFFFFF));
    done = DoneAddress(*p);
    m->master.PC = p->origin;
    m->master.R[15] = 0x06080000;
    m->master.SR = 0xF0;
    if (runtime) {
      Options o;
      o.mode = mode;
      Attach(*m, o);
    } else {
      ReleaseRuntime();
      m->master.callback = nullptr;
    }
  }
  ~ProgramRun() { ReleaseRuntime(); }

  // Runs the master in slices until it reaches the stop loop.
  bool ToDone(u64 budget = 2000000) {
    SH2& c = m->master;
    while (c.cycles < budget) {
      if (c.PC == done && !c.inDelaySlot) return true;
      const u64 t = c.cycles;
      c.Advance(t + 97, t);
    }
    return c.PC == done;
  }
};

struct CpuState {
  u32 R[16], PC, PR, SR, GBR;
  u64 MAC;
  bool operator==(const CpuState&) const = default;
};
CpuState StateOf(const SH2& c) {
  CpuState s{};
  std::copy(std::begin(c.R), std::end(c.R), s.R);
  s.PC = c.PC;
  s.PR = c.PR;
  s.SR = c.SR;
  s.GBR = c.GBR;
  s.MAC = c.MAC;
  return s;
}

}  // namespace

TEST(Runtime, EveryModeAgreesWithTheInterpreter) {
  for (const char* name : {"sh2/call_chain", "sh2/self_modify"}) {
    ProgramRun reference(name, 0, false);
    ASSERT_TRUE(reference.ToDone()) << name;
    const CpuState want = StateOf(reference.m->master);
    for (int mode : {0, 1, 2, 3}) {
      ProgramRun r(name, mode);
      ASSERT_TRUE(r.ToDone()) << name << " mode " << mode;
      EXPECT_EQ(StateOf(r.m->master), want) << name << " mode " << mode;
      EXPECT_EQ(r.m->highRam, reference.m->highRam) << name << " mode " << mode;
      EXPECT_GT(TheRuntime()->runtimeBlocks, 0u);
    }
  }
}

TEST(Runtime, RewrittenCodeRunsAndStaleCopiesAreNeverEntered) {
  for (int mode : {0, 1, 2, 3}) {
    ProgramRun r("sh2/self_modify", mode);
    ASSERT_TRUE(r.ToDone());
    EXPECT_EQ(r.m->master.R[3], 11u) << "mode " << mode;
  }
}

TEST(Runtime, AttachTwiceLeavesOneFreshContext) {
  ProgramRun r("sh2/call_chain", 2);
  Runtime* first = TheRuntime();
  ASSERT_TRUE(r.ToDone());
  EXPECT_GT(first->records.size(), 0u);
  Attach(*r.m, Options{});
  // Only the registered lifts' records (other tests of this process may have registered some).
  EXPECT_EQ(TheRuntime()->runtimeBlocks, 0u);
  EXPECT_LE(TheRuntime()->records.size(), Lifts().size());
}

// The host may put the two work RAMs anywhere, however far apart: code in either is still followed,
// so a store into one of its lines, and only such a store, has translations checked again.
TEST(Runtime, CodeIsFollowedInBothWorkRamsHoweverFarApartTheHostPutsThem) {
  auto m = std::make_unique<Machine>();
  const uintptr_t high = reinterpret_cast<uintptr_t>(m->highRam.data());
  auto apart = [&] {
    const uintptr_t low = reinterpret_cast<uintptr_t>(m->lowRam.data());
    return u64(high > low ? high - low : low - high);
  };
  // Low RAM taken anew behind blocks of its own size nothing touches, until it lies far away.
  std::vector<std::unique_ptr<u8[]>> between;
  while (apart() <= 0x8000000 && between.size() < 512) {
    between.emplace_back(new u8[m->lowRam.size()]);
    m->lowRam = std::vector<u8>(m->lowRam.size(), 0);
  }
  ASSERT_GT(apart(), 0x8000000u) << "the allocator kept the work RAMs close";
  m->lowRamData = m->lowRam.data();
  Attach(*m, Options{});
  Runtime& rt = *TheRuntime();
  ASSERT_TRUE(rt.tracking);
  MarkLines(rt, rt.regions[0], 0x4000, 6);
  MarkLines(rt, rt.regions[1], 0x800, 6);
  struct Store {
    u32 address;
    u64 bumps;
  };
  for (const Store& s : {Store{0x06004000, 1}, Store{0x06004004, 1}, Store{0x06004040, 0}, Store{0x00200800, 1},
                         Store{0x00200840, 0}, Store{0x00204000, 0}, Store{0x06000800, 0}}) {
    const u64 before = machine::g_codeEpoch;
    m->BusWrite16(s.address, 1);
    EXPECT_EQ(machine::g_codeEpoch - before, s.bumps) << std::hex << s.address;
  }
  ReleaseRuntime();
}

TEST(Runtime, AddressesOutsideEveryRegionGoToTheInterpreter) {
  ProgramRun r("sh2/call_chain", 2);
  SH2& c = r.m->master;
  for (u32 pc : {0x00080000u, 0x05C00000u, 0x00000003u, 0x40000000u}) {
    c.PC = pc;
    c.idle = 1;
    EXPECT_FALSE(Dispatch(c, c.cycles + 100, TheRuntime())) << std::hex << pc;
    EXPECT_EQ(c.idle, 0);
  }
}

TEST(Guest, TextCopiesAndDigest) {
  EXPECT_EQ(LiftHash(nullptr, 0), 0xcbf29ce484222325ull);
  ProgramRun r("sh2/call_chain", 2);
  Guest g(r.m->master);
  const u8 text[] = {'A', 'B', 'C'};
  const u64 epoch = machine::g_codeEpoch;
  g.CopyIn(0x06070000, text, 3);
  EXPECT_EQ(machine::g_codeEpoch, epoch + 1);
  EXPECT_EQ(g.String(0x06070000, 0), "");
  EXPECT_EQ(g.String(0x06070000, 2), "AB");
  // Piecewise through the processor's writes when the range leaves work RAM: VDP2 memory here.
  const u8 four[] = {1, 2, 3, 4};
  g.CopyIn(0x25E00001, four, 4);
  EXPECT_EQ(r.m->vdp2Ram[1], 1);
  EXPECT_EQ(r.m->vdp2Ram[2], 2);
  EXPECT_EQ(r.m->vdp2Ram[3], 3);
  EXPECT_EQ(r.m->vdp2Ram[4], 4);
}

// A lift runs in place of the routine only while the routine's bytes still match.
namespace {
int g_liftRuns = 0;
bool SumLift(Guest& g) {
  ++g_liftRuns;
  const u32 n = g.R(4);
  g.R(0) = n * (n + 1) / 2;
  g.R(5) = 0;
  g.Return(10);
  return true;
}
}  // namespace

TEST(Runtime, LiftRunsOnlyWhileTheBytesMatch) {
  const testprog::Program* p = testprog::Find("sh2/call_chain");
  ASSERT_NE(p, nullptr);
  // fn_b is the routine after fn_a's RTS; find "mov #0,r0; mov r4,r5" (E000 6543).
  u32 at = 0;
  for (size_t i = 0; i + 4 <= p->size; i += 2)
    if (p->bytes[i] == 0xE0 && p->bytes[i + 1] == 0x00 && p->bytes[i + 2] == 0x65 && p->bytes[i + 3] == 0x43)
      at = p->origin + u32(i);
  ASSERT_NE(at, 0u);
  const Lift lift{"sum", at, 4, LiftHash(p->bytes + (at - p->origin), 4), &SumLift, false, 0};
  RegisterLifts(&lift, 1);
  {
    ProgramRun reference("sh2/call_chain", 0, false);
    ASSERT_TRUE(reference.ToDone());
    g_liftRuns = 0;
    ProgramRun r("sh2/call_chain", 2);
    ASSERT_TRUE(r.ToDone());
    EXPECT_EQ(g_liftRuns, 20);
    EXPECT_EQ(r.m->master.R[8], reference.m->master.R[8]);
  }
  {
    g_liftRuns = 0;
    ProgramRun r("sh2/call_chain", 2);
    r.m->highRam[(at & 0xFFFFF) + 3] = 0x43;  // unchanged byte: still matches
    r.m->highRam[(at & 0xFFFFF) + 1] = 0x01;  // mov #1,r0: no longer the routine
    ASSERT_TRUE(r.ToDone());
    EXPECT_EQ(g_liftRuns, 0);
  }
}

TEST(HostCallbacks, DefaultsAndContextFreeCallsDoNothing) {
  ReleaseRuntime();
  u8 sector[2048];
  EXPECT_FALSE(ReadDiscSector(16, sector));
  EXPECT_EQ(ReadPad(0), 0);
  std::vector<u8> bytes;
  EXPECT_FALSE(ReadDiscFile("FILE.BIN", bytes));
  StateLoaded();
  KeepDispatcher();
  PutDispatcherBack();
  ResetRunCounts();
  SetPadReader([](int port) { return u16(port == 1 ? 0x8000 : 0); });
  EXPECT_EQ(ReadPad(1), 0x8000);
  SetPadReader(nullptr);
  EXPECT_EQ(ReadPad(1), 0);
}

TEST(HostCallbacks, DecodeTableDump) {
  const std::string path = testing::TempDir() + "decode.bin";
  ASSERT_TRUE(DumpDecodeTable(path));
  FILE* f = std::fopen(path.c_str(), "rb");
  ASSERT_NE(f, nullptr);
  std::vector<u8> bytes(400000);
  bytes.resize(std::fread(bytes.data(), 1, bytes.size(), f));
  std::fclose(f);
  ASSERT_EQ(bytes.size(), 327680u);
  // NOP (0x0009): kind 0, in a slot 143, one cycle; RTS (0x000B) may not stand in a slot.
  EXPECT_EQ(bytes[2 * 0x0009], 0);
  EXPECT_EQ(bytes[131072 + 2 * 0x0009], 143);
  EXPECT_EQ(bytes[131072 + 2 * 0x000B] | (bytes[131072 + 2 * 0x000B + 1] << 8), 284);
  EXPECT_EQ(bytes[262144 + 0x0009], 1);
  EXPECT_FALSE(DumpDecodeTable("/nonexistent-folder/decode.bin"));
}

TEST(BlockRule, WhereBlocksEnd) {
  auto rule = [](std::vector<u16> words, u64& slots, std::vector<u32> sync = {}) {
    std::vector<u8> bytes;
    for (u16 w : words) {
      bytes.push_back(u8(w >> 8));
      bytes.push_back(u8(w));
    }
    return BlockRule(bytes.data(), bytes.size(), slots, 0x06004000, sync.empty() ? nullptr : &sync);
  };
  u64 slots = 0;
  EXPECT_EQ(rule({0xE000, 0x000B, 0x0009, 0xE001}, slots), 3u);  // RTS and its slot end it
  EXPECT_EQ(slots, 1u << 2);
  EXPECT_EQ(rule({0xE000, 0x8D01, 0x0009, 0xE001}, slots), 4u);  // BT/S goes on behind its slot
  EXPECT_EQ(slots, 0u);
  EXPECT_EQ(rule({0xE000, 0x001B}, slots), 1u);                  // SLEEP ends it before
  EXPECT_EQ(rule({0xE000, 0x000B, 0x000B}, slots), 1u);          // a branch in the slot
  EXPECT_EQ(rule({0xE000, 0x000B}, slots), 1u);                  // the slot lies beyond the bytes
  EXPECT_EQ(rule({0xE000, 0xE001, 0xE002}, slots, {0x06004002}), 1u);  // a sync point begins a block
  EXPECT_EQ(rule({0xFFFD}, slots), 0u);                                // undecodable
  EXPECT_EQ(rule(std::vector<u16>(60, 0x0009), slots), 48u);
}

#include "tests/support/handmade_translation.h"
#include "console/runtime/translated.h"

TEST(Runtime, TranslatedBlockRunsWhileItsCodeMatches) {
  g_blockTables = handmade::Tables();
  g_blockTableCount = 1;
  auto m = std::make_unique<Machine>();
  std::copy(std::begin(handmade::kBytes), std::end(handmade::kBytes), m->highRam.begin() + 0x4000);
  m->master.PC = handmade::kAddress;
  // A record made while the epoch stands where it started must still be checked and accepted.
  machine::g_codeEpoch = 0;
  Attach(*m, Options{});
  EXPECT_EQ(TheRuntime()->blocksAccepted, 1u);
  handmade::g_runs = 0;
  m->master.Advance(400, 0);
  EXPECT_GE(handmade::g_runs, 99);
  EXPECT_EQ(m->master.R[0], u32(handmade::g_runs));
  // Entered through the cache-through mirror it runs the same code there.
  m->master.PC = 0x26004000;
  const int before = handmade::g_runs;
  m->master.Advance(m->master.cycles + 40, m->master.cycles);
  EXPECT_GT(handmade::g_runs, before);
  EXPECT_EQ(m->master.PC, 0x26004000u);
  // Once its code is rewritten (add #2,r0) the translation is never entered again.
  m->master.PC = handmade::kAddress;
  m->master.Write16(0x06004000, 0x7002);
  const int stale = handmade::g_runs;
  const u32 r0 = m->master.R[0];
  m->master.Advance(m->master.cycles + 400, m->master.cycles);
  EXPECT_EQ(handmade::g_runs, stale);
  EXPECT_GT(m->master.R[0], r0);
  EXPECT_EQ((m->master.R[0] - r0) % 2, 0u);
  ReleaseRuntime();
  g_blockTables = nullptr;
  g_blockTableCount = 0;
}

TEST(Runtime, BlockOutsideEveryRegionIsDroppedWithAWarning) {
  static const u16 words[] = {0x0B00, 0x0900};  // rts; nop in guest order
  static const BlockRecord blocks[] = {{0x00080000, 2, words, nullptr, &handmade::Block}};
  static const BlockTable table{blocks, 1, nullptr, 0};
  g_blockTables = &table;
  g_blockTableCount = 1;
  auto m = std::make_unique<Machine>();
  testing::internal::CaptureStderr();
  Attach(*m, Options{});
  EXPECT_EQ(testing::internal::GetCapturedStderr(),
            "nemrecomp: generated block 00080000 doesn't match this runtime's block rules\n");
  EXPECT_EQ(TheRuntime()->blocksAccepted, 0u);
  ReleaseRuntime();
  g_blockTables = nullptr;
  g_blockTableCount = 0;
}

// Every SH-2 test program that stops at its own stop loop ends in the same state in every run
// mode as under the interpreter alone.
TEST(Runtime, EveryTestProgramAgreesInEveryMode) {
  int compared = 0;
  for (const testprog::Program* p = testprog::All(); p->name; ++p) {
    const std::string name = p->name;
    if (name.rfind("sh2/", 0) != 0 || !DoneAddress(*p) || (p->origin & 0xFFF00000) != 0x06000000) continue;
    ProgramRun reference(p->name, 0, false);
    if (!reference.ToDone(300000)) continue;
    const CpuState want = StateOf(reference.m->master);
    for (int mode : {0, 1, 2, 3}) {
      ProgramRun r(p->name, mode);
      ASSERT_TRUE(r.ToDone(600000)) << name << " mode " << mode;
      EXPECT_EQ(StateOf(r.m->master), want) << name << " mode " << mode;
      EXPECT_EQ(r.m->highRam, reference.m->highRam) << name << " mode " << mode;
    }
    ++compared;
  }
  EXPECT_GE(compared, 5);
  std::printf("runtime: %d test programs compared in four modes\n", compared);
}

// A block cut later that covers an address adds a record to that address's chain ahead of the one
// found there before: the dispatcher takes the new head from then on, as a fresh walk would.
TEST(Runtime, ARecordAddedToAChainIsTakenAfterTheOldOne) {
  auto m = std::make_unique<Machine>();
  // 0x06003FFE: nop; 0x06004000: add #1,r0; bra 0x06004000; nop
  const u8 code[] = {0x00, 0x09, 0x70, 0x01, 0xAF, 0xFD, 0x00, 0x09};
  std::copy(std::begin(code), std::end(code), m->highRam.begin() + 0x3FFE);
  Options interpreted;
  interpreted.mode = 1;
  Attach(*m, interpreted);
  m->master.PC = 0x06004000;
  m->master.Advance(400, 0);
  m->master.PC = 0x06003FFE;
  m->master.Advance(m->master.cycles + 400, m->master.cycles);
  // The chain at 0x06004000 now starts with the second instruction of the block from 0x06003FFE.
  const EntryRecord* head = TheRuntime()->regions[0].candidates[0x4000 / 2];
  ASSERT_NE(head, nullptr);
  ASSERT_EQ(head->instruction, 1);
  EXPECT_GT(head->runs, 50u);
  ReleaseRuntime();
}

namespace {

// What a slice of dispatcher runs leaves behind: the processor, the counts and what the dispatcher
// keeps between entries (and memory after the last slice).
struct DispatchOutcome {
  CpuState cpu;
  u64 cycles = 0, activity = 0, runs = 0, loopCacheRuns = 0, runtimeBlocks = 0;
  u8 idle = 0;
  machine::RegisterSet snapshot;
  u32 misses = 0, loopPc = 0, lastPc = 0;
  const EntryRecord* loopEntry = nullptr;
  std::vector<u8> highRam;
  bool operator==(const DispatchOutcome& o) const {
    return cpu == o.cpu && cycles == o.cycles && activity == o.activity && runs == o.runs &&
           loopCacheRuns == o.loopCacheRuns && runtimeBlocks == o.runtimeBlocks && idle == o.idle &&
           std::memcmp(&snapshot, &o.snapshot, sizeof snapshot) == 0 && misses == o.misses && loopPc == o.loopPc &&
           lastPc == o.lastPc && (loopEntry == nullptr) == (o.loopEntry == nullptr) && highRam == o.highRam;
  }
};

DispatchOutcome OutcomeOf(const SH2& c, Runtime& rt) {
  DispatchOutcome o;
  o.cpu = StateOf(c);
  o.cycles = c.cycles;
  o.activity = machine::g_activity[0];
  for (const EntryRecord& e : rt.records) o.runs += e.runs;
  o.loopCacheRuns = rt.loopCacheRuns;
  o.runtimeBlocks = rt.runtimeBlocks;
  o.idle = c.idle;
  const ProcessorState& ps = rt.For(c);
  o.snapshot = ps.idle.registers;
  o.misses = ps.idle.misses;
  o.loopPc = ps.loop.pc;
  o.lastPc = ps.loop.lastPc;
  o.loopEntry = ps.loop.entry;
  return o;
}

// Attaches the runtime to `m` and runs its master processor through `slices` uneven slices of up
// to `longest` cycles, `between(slice)` before each; each slice's outcome, the last with high RAM.
// With `fullPath` a log address nothing reaches keeps every entry on the dispatcher's full path.
template <class Between>
std::vector<DispatchOutcome> Slices(Machine& m, bool fullPath, int slices, u32 longest, std::mt19937& random,
                                    Between between) {
  SH2& c = m.master;
  Attach(m, Options{});
  Runtime& rt = *TheRuntime();
  if (fullPath) rt.logPc = 0x07FFFFFE;
  machine::g_activity[0] = 0;
  std::vector<DispatchOutcome> out;
  for (int slice = 0; slice < slices; ++slice) {
    between(slice);
    const u64 t0 = c.cycles;
    c.Advance(t0 + 1 + random() % longest, t0);
    out.push_back(OutcomeOf(c, rt));
  }
  out.back().highRam = m.highRam;
  ReleaseRuntime();
  g_blockTables = nullptr;
  g_blockTableCount = 0;
  return out;
}

// Runs a translated program through the dispatcher from random registers in uneven slices;
// `fullPath` as above.
std::vector<DispatchOutcome> RunTranslated(const char* name, u32 seed, bool fullPath) {
  const std::string program = name;
  const testprog::Program* p = testprog::Find("sh2/" + program.substr(program.find('/') + 1));
  const testprog::TranslatedProgram* t = testprog::FindTranslated(program);
  EXPECT_NE(p, nullptr) << name;
  EXPECT_NE(t, nullptr) << name;
  if (!p || !t) return {};
  u64 count = 0;
  g_blockTables = t->tables(&count);
  g_blockTableCount = count;
  auto m = std::make_unique<Machine>();
  std::copy_n(p->bytes, p->size, m->highRam.begin() + (p->origin & 0xFFFFF));
  SH2& c = m->master;
  std::mt19937 random(seed);
  for (u32& r : c.R) r = random() & 0xFF;
  c.R[15] = 0x06080000;
  c.PC = p->origin;
  c.SR = 0xF0;
  return Slices(*m, fullPath, 60, 400, random, [](int) {});
}

}  // namespace

// The dispatcher's short path for cached translated functions leaves every slice exactly as the
// full path does: registers, cycles, memory, run counts, the idle test and the loop cache.
TEST(Runtime, TheShortPathEndsEverySliceAsTheFullPath) {
  for (const char* name : {"sh2/sh2_bench_loop", "fn/sh2_bench_loop", "sh2/fn_call", "sh2/tr_poll", "sh2/tr_dtloop",
                           "sh2/call_chain", "sh2/self_modify", "sh2/tr_codestore", "sh2/tr_selfloop",
                           "sh2/tr_selftoggle"}) {
    for (u32 seed : {1u, 2u, 3u}) {
      const std::vector<DispatchOutcome> full = RunTranslated(name, seed, true);
      const std::vector<DispatchOutcome> fast = RunTranslated(name, seed, false);
      ASSERT_EQ(full.size(), fast.size()) << name;
      for (size_t i = 0; i < full.size(); ++i) ASSERT_TRUE(full[i] == fast[i]) << name << " seed " << seed << " slice " << i;
    }
  }
}

namespace {

// A translation that branches back to its own start and, on its fifth pass, writes into its own
// code: "add #1,r0; cmp/eq #5,r0; bf 1f; mov.w r1,@r2; nop; 1: bra start; nop" at 0x06004100.
// With R2 at the compare and R1 holding "cmp/eq #6,r0" the code no longer matches after that pass
// and the loop runs on from the loop cache, each entry counted there.
constexpr u32 kSelfWriter = 0x06004100;
const u8 kSelfWriterBytes[14] = {0x70, 0x01, 0x88, 0x05, 0x8B, 0x01, 0x22, 0x11, 0x00, 0x09, 0xAF, 0xF9, 0x00, 0x09};

// The fields every branch to `tgt` leaves behind, with the cycles `cyc`.
void LeaveFor(SH2& cpu, u64 cyc, u32 tgt) {
  cpu.delayTarget = tgt;
  cpu.inDelaySlot = 0;
  cpu.interruptsAllowed = 1;
  cpu.interruptPending = tx::Pending(cpu);
  cpu.exitCode = 255;
  cpu.PC = tgt;
  cpu.cycles = cyc;
}

void SelfWriterBlock(SH2& cpu, u64, unsigned) {
  const u32 base = cpu.PC;
  u64 cyc = cpu.cycles;
  cpu.R[0] += 1;
  cpu.SR = (cpu.SR & ~1u) | (cpu.R[0] == 5 ? 1u : 0u);
  cyc += 2;
  if (cpu.SR & 1u) {
    cyc += 1;
    cpu.interruptsAllowed = 1;
    tx::Write16(cpu, cyc, cpu.R[2], cpu.R[1]);
    cyc += 2;
  } else {
    cyc += 3;
  }
  cyc += 3;
  LeaveFor(cpu, cyc, base);
}

// A translation that calls its own start as a guest call: "jsr @r3; nop" at 0x06004200 with R3
// there. The calls nest until the runtime refuses one, then every level comes back to the start,
// so each pass the dispatcher sees is a self-loop that made guest calls.
constexpr u32 kSelfCaller = 0x06004200;
const u8 kSelfCallerBytes[4] = {0x43, 0x0B, 0x00, 0x09};

void SelfCallerBlock(SH2& cpu, u64 limit, unsigned) {
  u32* const R = cpu.R;
  const u32 base = cpu.PC;
  u64 cyc = cpu.cycles;
  const u32 tgt = R[3];
  cpu.PR = base + 4u;
  cyc += 2;
  cyc += 1;
  LeaveFor(cpu, cyc, tgt);
  nemrecomp::Call(cpu, limit, -1, base + 4u);
}

const BlockTable* SelfLoopTables() {
  static u16 words[7], callerWords[2];
  for (int i = 0; i < 7; ++i) std::memcpy(&words[i], kSelfWriterBytes + 2 * i, 2);
  for (int i = 0; i < 2; ++i) std::memcpy(&callerWords[i], kSelfCallerBytes + 2 * i, 2);
  static const BlockRecord blocks[] = {{handmade::kAddress, 3, handmade::GuestOrderWords(), nullptr, &handmade::Block},
                                       {kSelfWriter, 7, words, nullptr, &SelfWriterBlock},
                                       {kSelfCaller, 2, callerWords, nullptr, &SelfCallerBlock}};
  static const BlockTable table{blocks, 3, nullptr, 0};
  return &table;
}

// Both loops run from random registers in uneven slices, the first while its code is rewritten and
// put back between slices and memory elsewhere is written (each write moves the idle test's
// activity on), the second writing its own code half-way through a slice; `fullPath` as above.
std::vector<DispatchOutcome> RunSelfLoop(u32 start, u32 seed, bool fullPath) {
  g_blockTables = SelfLoopTables();
  g_blockTableCount = 1;
  auto m = std::make_unique<Machine>();
  std::copy(std::begin(handmade::kBytes), std::end(handmade::kBytes), m->highRam.begin() + (handmade::kAddress & 0xFFFFF));
  std::copy(std::begin(kSelfWriterBytes), std::end(kSelfWriterBytes), m->highRam.begin() + (kSelfWriter & 0xFFFFF));
  std::copy(std::begin(kSelfCallerBytes), std::end(kSelfCallerBytes), m->highRam.begin() + (kSelfCaller & 0xFFFFF));
  SH2& c = m->master;
  std::mt19937 random(seed);
  for (u32& r : c.R) r = random() & 0xFF;
  c.R[0] = 0;
  c.R[1] = 0x8806;
  c.R[2] = kSelfWriter + 2;
  c.R[3] = kSelfCaller;
  c.PC = start;
  c.SR = 0xF0;
  return Slices(*m, fullPath, 90, 2000, random, [&](int slice) {
    // "add #2,r0" in place of "add #1,r0" from slice 30 to 59: the translation no longer matches.
    if (slice == 30) c.Write16(handmade::kAddress, 0x7002);
    if (slice == 60) c.Write16(handmade::kAddress, 0x7001);
    if (random() % 3 == 0) c.Write32(0x06070000 + 4 * (random() % 16), random());
  });
}

}  // namespace

// The short path enters a run that came back to its own start without a fresh lookup: it must still
// leave each slice as the full path does, through long slices, code written between slices and by
// the loop itself, guest calls made by the loop, and idle tests.
TEST(Runtime, TheShortPathReentersASelfLoopAsTheFullPathWould) {
  for (u32 start : {handmade::kAddress, kSelfWriter, kSelfCaller}) {
    for (u32 seed : {1u, 2u, 3u, 4u}) {
      const std::vector<DispatchOutcome> full = RunSelfLoop(start, seed, true);
      const std::vector<DispatchOutcome> fast = RunSelfLoop(start, seed, false);
      ASSERT_EQ(full.size(), fast.size());
      for (size_t i = 0; i < full.size(); ++i)
        ASSERT_TRUE(full[i] == fast[i]) << std::hex << start << std::dec << " seed " << seed << " slice " << i;
    }
  }
}

namespace {

// Translations that go on into their successors as the translator makes them do, each counting
// its runs and the chains it took: "add #1,r0; bra 1f; nop" at 0x06004300, "1: mov.w r1,@r2;
// bra 0x06004300; nop" after it, and "mov.w r1,@r2; bra self; nop" at 0x06004320 on its own.
constexpr u32 kChainFirst = 0x06004300, kChainSecond = 0x06004308, kChainSelf = 0x06004320;
const u8 kChainFirstBytes[6] = {0x70, 0x01, 0xA0, 0x01, 0x00, 0x09};
const u8 kChainSecondBytes[6] = {0x22, 0x11, 0xAF, 0xF9, 0x00, 0x09};
const u8 kChainSelfBytes[6] = {0x22, 0x11, 0xAF, 0xFD, 0x00, 0x09};

struct ChainCounts {
  u64 first = 0, second = 0, self = 0, chained = 0;
};
ChainCounts g_chainCounts;

// The end of a branch to `tgt` with its cycles, then the chain into `next`, counted when taken.
bool BranchTo(SH2& cpu, u64 limit, u64 cyc, u32 tgt, Translation next) {
  LeaveFor(cpu, cyc, tgt);
  if (!nemrecomp::Chain(cpu, limit, next)) return false;
  ++g_chainCounts.chained;
  return true;
}

// "mov.w r1,@r2" as a translation makes it; false when an interrupt ended the block after it.
bool StoreR1(SH2& cpu, u64& cyc, u32 next) {
  cpu.interruptsAllowed = 1;
  tx::Write16(cpu, cyc, cpu.R[2], cpu.R[1]);
  cyc += 1;
  if (!cpu.interruptPending) return true;
  cpu.PC = next;
  cpu.cycles = cyc;
  cpu.exitCode = 255;
  cpu.interruptsAllowed = 1;
  return false;
}

void ChainSecond(SH2& cpu, u64 limit, unsigned);

void ChainFirst(SH2& cpu, u64 limit, unsigned) {
  ++g_chainCounts.first;
  const u32 base = cpu.PC;
  cpu.R[0] += 1;
  if (BranchTo(cpu, limit, cpu.cycles + 4, base + 8, &ChainSecond)) return ChainSecond(cpu, limit, 0);
}

void ChainSecond(SH2& cpu, u64 limit, unsigned) {
  ++g_chainCounts.second;
  const u32 base = cpu.PC;
  u64 cyc = cpu.cycles;
  if (StoreR1(cpu, cyc, base + 2) && BranchTo(cpu, limit, cyc + 3, base - 8, &ChainFirst)) return ChainFirst(cpu, limit, 0);
}

void ChainSelf(SH2& cpu, u64 limit, unsigned) {
  ++g_chainCounts.self;
  const u32 base = cpu.PC;
  u64 cyc = cpu.cycles;
  if (StoreR1(cpu, cyc, base + 2) && BranchTo(cpu, limit, cyc + 3, base, &ChainSelf)) return ChainSelf(cpu, limit, 0);
}

const BlockTable* ChainTables() {
  static u16 words[3][3];
  const u8* bytes[3] = {kChainFirstBytes, kChainSecondBytes, kChainSelfBytes};
  for (int b = 0; b < 3; ++b) std::memcpy(words[b], bytes[b], 6);
  static const BlockRecord blocks[] = {{kChainFirst, 3, words[0], nullptr, &ChainFirst},
                                       {kChainSecond, 3, words[1], nullptr, &ChainSecond},
                                       {kChainSelf, 3, words[2], nullptr, &ChainSelf}};
  static const BlockTable table{blocks, 3, nullptr, 0};
  return &table;
}

// From `start`, the store goes to scratch RAM until slice 20, then over the first word of
// `written` with "add #2,r0", in the middle of the slice's chains; `fullPath` as above.
std::vector<DispatchOutcome> RunChained(u32 start, u32 written, u32 seed, bool fullPath, ChainCounts& atWrite) {
  g_blockTables = ChainTables();
  g_blockTableCount = 1;
  auto m = std::make_unique<Machine>();
  std::copy(std::begin(kChainFirstBytes), std::end(kChainFirstBytes), m->highRam.begin() + (kChainFirst & 0xFFFFF));
  std::copy(std::begin(kChainSecondBytes), std::end(kChainSecondBytes), m->highRam.begin() + (kChainSecond & 0xFFFFF));
  std::copy(std::begin(kChainSelfBytes), std::end(kChainSelfBytes), m->highRam.begin() + (kChainSelf & 0xFFFFF));
  SH2& c = m->master;
  std::mt19937 random(seed);
  for (u32& r : c.R) r = random() & 0xFF;
  c.R[0] = 0;
  c.R[1] = 0x7002;
  c.R[2] = 0x06070000;
  c.PC = start;
  c.SR = 0xF0;
  g_chainCounts = {};
  return Slices(*m, fullPath, 40, 1500, random, [&](int slice) {
    if (slice == 20) {
      atWrite = g_chainCounts;
      c.R[2] = written;
    }
  });
}

}  // namespace

// A translation going on into its successor must leave each slice as the dispatcher would, the
// slice's budget ending inside a run of chains, and must not go on into a successor whose code
// was written (by the successor's predecessor, or by a translation that loops into itself).
TEST(Runtime, ChainedTranslationsEndEverySliceAsTheFullPathAndNeverRunStaleCode) {
  struct Case {
    u32 start, written;
    u64 ChainCounts::*stale;
  };
  for (const Case& k : {Case{kChainFirst, kChainFirst, &ChainCounts::first}, Case{kChainSelf, kChainSelf, &ChainCounts::self}}) {
    for (u32 seed : {1u, 2u, 3u}) {
      ChainCounts fullAtWrite, fastAtWrite;
      const std::vector<DispatchOutcome> full = RunChained(k.start, k.written, seed, true, fullAtWrite);
      const ChainCounts fullCounts = g_chainCounts;
      const std::vector<DispatchOutcome> fast = RunChained(k.start, k.written, seed, false, fastAtWrite);
      const ChainCounts fastCounts = g_chainCounts;
      ASSERT_EQ(full.size(), fast.size());
      for (size_t i = 0; i < full.size(); ++i)
        ASSERT_TRUE(full[i] == fast[i]) << std::hex << k.start << std::dec << " seed " << seed << " slice " << i;
      EXPECT_EQ(fullCounts.chained, 0u);
      EXPECT_GT(fastAtWrite.chained, 100u) << "the chains were taken before the write";
      // Once the first word is "add #2,r0" no chain is taken (an entry or two of the write's own
      // slice may come before the store); the written translation runs only where the full path
      // runs it too (a loop that wrote into itself goes on from the loop cache).
      EXPECT_LE(fastCounts.chained, fastAtWrite.chained + 2);
      EXPECT_EQ(fastCounts.*k.stale - fastAtWrite.*k.stale, fullCounts.*k.stale - fullAtWrite.*k.stale);
    }
  }
}
