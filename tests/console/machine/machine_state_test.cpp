/*
 * Holds the saving and loading of a whole machine to three rules: a loaded state runs on exactly
 * as the saved one did, a refused state changes nothing, and a damaged state that is taken can
 * still run. Save and Load send the same Serialize through a writing or a reading archive, so
 * saved byte vectors can be compared directly. Where a load has to fail, Fingerprint is taken
 * before and after it on the same machine. BusyMachine supplies source and target with different
 * frame counts or display modes, so a partly applied load would show.
 */
#include <gtest/gtest.h>

#include <cstring>
#include <memory>
#include <random>

#include "console/fnv1a.h"
#include "console/machine/machine.h"
#include "tests/support/console_programs.h"

using namespace nemrecomp;
using nemrecomp::machine::Machine;

namespace {

constexpr u32 kSlaveEntry = 0x06004006;

// A machine with both processors running the busy loops for some frames, so that memories,
// registers, the video timing and the sound clock all hold something worth keeping.
std::unique_ptr<Machine> BusyMachine(int frames, u16 tvmd = 0x8001) {
  auto m = std::make_unique<Machine>();
  m->Reset(true);
  const testprog::Program* p = testprog::Find("sh2/machine_busy");
  EXPECT_NE(p, nullptr);
  // EXPECT does not stop the function, and ASSERT cannot be used in one that returns a value, so
  // the null case leaves by hand.
  if (p == nullptr) return m;
  // The mask turns a bus address into an offset in the 1 MB high RAM: 0x06004000 becomes 0x4000.
  std::memcpy(m->highRam.data() + (p->origin & 0xFFFFF), p->bytes, p->size);
  m->master.PC = p->origin;
  // One past the end of high RAM: a push decrements first and lands at 0x060FFFFC. The slave's
  // stack starts 4 KB lower.
  m->master.R[15] = 0x06100000;
  m->slave.PC = kSlaveEntry;
  m->slave.R[15] = 0x060FF000;
  m->slaveOn = 1;
  m->BusWrite16(0x05F80000, tvmd);
  for (int i = 0; i < frames; ++i) m->RunFrame();
  return m;
}

std::vector<u8> Save(Machine& m) {
  Archive ar = Archive::Writer();
  m.Serialize(ar);
  return std::move(ar.data);
}

bool Load(Machine& m, std::vector<u8> bytes) {
  Archive ar = Archive::Reader(std::move(bytes));
  m.Serialize(ar);
  return ar.Ok();
}

// A cheap summary of the whole machine: every field of the small parts, a sample of every memory.
u64 Fingerprint(Machine& m) {
  u64 h = kFnvOffset;
  auto mix = [&](const void* p, size_t n) { h = Fnv1a(p, n, h); };
  for (const std::vector<u8>* memory : {&m.highRam, &m.lowRam, &m.soundRam, &m.vdp1Ram, &m.framebuffers[0],
                                        &m.framebuffers[1], &m.vdp2Ram, &m.colorRam}) {
    const size_t size = memory->size();
    // With the length mixed in, a resized memory shows even when its sampled bytes match.
    mix(&size, sizeof size);
    for (size_t i = 0; i < size; i += 509) mix(&(*memory)[i], 1);
  }
  // Whole structs go in as raw bytes, padding included, so results are compared only for one and
  // the same machine object.
  mix(&m.vdp, sizeof m.vdp);
  mix(&m.scu, sizeof m.scu);
  mix(&m.smpc, sizeof m.smpc);
  mix(&m.cd, sizeof m.cd);
  for (const u64* v : {&m.now, &m.masterCarry, &m.slaveCarry, &m.lockstep, &m.soundCpuCarry, &m.nextSample,
                       &m.sampleFraction})
    mix(v, sizeof *v);
  mix(&m.clockHz, sizeof m.clockHz);
  mix(&m.slaveOn, 1);
  mix(&m.soundCpuOn, 1);
  for (machine::SH2* cpu : {&m.master, &m.slave}) {
    mix(cpu->R, sizeof cpu->R);
    mix(&cpu->PC, sizeof cpu->PC);
    mix(&cpu->SR, sizeof cpu->SR);
    mix(&cpu->MAC, sizeof cpu->MAC);
    mix(cpu->cacheData, sizeof cpu->cacheData);
  }
  return h;
}

TEST(MachineState, RoundTripRunsTheNextFrameIdentically) {
  auto m = BusyMachine(3);
  ASSERT_GT(m->BusRead32(0x06010000), 0u);  // both processors are counting
  ASSERT_GT(m->BusRead32(0x06010004), 0u);
  const std::vector<u8> state = Save(*m);
  m->RunFrame();
  const std::vector<u8> straight = Save(*m);

  ASSERT_TRUE(Load(*m, state));
  // Saving again at once shows a field that is written but not restored, before the next frame can
  // cover it.
  EXPECT_EQ(Save(*m), state);
  m->RunFrame();
  EXPECT_EQ(Save(*m), straight);

  // Also into a machine in another condition altogether.
  auto other = BusyMachine(1, 0x0004);
  other->SetClock(true);
  ASSERT_TRUE(Load(*other, state));
  EXPECT_EQ(Save(*other), state);
  other->RunFrame();
  EXPECT_EQ(Save(*other), straight);
}

TEST(MachineState, LoadRefreshesPointersAndCountsAsACodeChange) {
  auto m = BusyMachine(1);
  // These counters are global, not per machine, so the test compares differences and not fixed
  // values.
  const u64 epoch = machine::g_codeEpoch;
  const u64 activity = machine::g_activity[0];
  const std::vector<u8> state = Save(*m);
  EXPECT_EQ(machine::g_codeEpoch, epoch);
  ASSERT_TRUE(Load(*m, state));
  EXPECT_EQ(machine::g_codeEpoch, epoch + 1);
  EXPECT_EQ(machine::g_activity[0], activity + 1);
  EXPECT_EQ(m->highRamData, m->highRam.data());
  EXPECT_EQ(m->lowRamData, m->lowRam.data());
}

// The stored layout: the machine's own fields end where the master's section begins.
TEST(MachineState, MachineFieldsKeepTheirStoredLayout) {
  auto m = BusyMachine(1);
  const std::vector<u8> state = Save(*m);
  // Skips the opening tag. Each memory follows as an 8-byte length and its bytes, which leaves the
  // offset at 4198468 after the loop.
  size_t at = 4;
  for (size_t size : {0x100000u, 0x100000u, 0x80000u, 0x80000u, 0x40000u, 0x40000u, 0x80000u, 0x1000u}) {
    u64 length = 0;
    std::memcpy(&length, &state[at], 8);
    EXPECT_EQ(length, size);
    at += 8 + size;
  }
  EXPECT_EQ(std::memcmp(&state[0], "HCAM", 4), 0);
  u64 now = 0;
  std::memcpy(&now, &state[at], 8);
  EXPECT_EQ(now, m->now);
  // 38 bytes: four 64-bit values beginning with the time, one 4-byte field and two single bytes.
  at += 4 * 8 + 4 + 1 + 1;
  EXPECT_EQ(std::memcmp(&state[at + 440 + 112], &m->vdp, sizeof m->vdp), 0);
  at += 440 + 112 + 664 + 2072 + 1 + 3 * 8;
  EXPECT_EQ(std::memcmp(&state[at], " 2HS", 4), 0);
  EXPECT_EQ(std::memcmp(&state[state.size() - 4], "MDNE", 4), 0);
}

TEST(MachineState, AWrongTagIsRefusedAndChangesNothing) {
  auto source = BusyMachine(2);
  std::vector<u8> state = Save(*source);
  auto m = BusyMachine(1, 0x0001);
  const u64 before = Fingerprint(*m);
  state[0] = 'X';
  EXPECT_FALSE(Load(*m, state));
  EXPECT_EQ(Fingerprint(*m), before);

  // With the opening tag mended, the closing one is the only fault. It is the last thing in the
  // state, so everything before it reads well and still must not stay in the machine.
  state[0] = 'H';
  state[state.size() - 1] = 'X';  // the closing tag
  EXPECT_FALSE(Load(*m, state));
  EXPECT_EQ(Fingerprint(*m), before);
}

// A stored memory of another length must never resize the machine's: others hold its address.
TEST(MachineState, AMemoryOfAnotherLengthIsRefusedWithoutResizing) {
  auto source = BusyMachine(1);
  auto m = BusyMachine(2, 0x0001);
  const u8* high = m->highRam.data();
  const u8* low = m->lowRam.data();
  const u64 before = Fingerprint(*m);

  source->highRam.resize(0x100000 - 16);
  source->lowRam.resize(0x100000 + 16);  // the same total length
  EXPECT_FALSE(Load(*m, Save(*source)));
  // Now only the high RAM is 16 bytes short, and the total length differs too.
  source->lowRam.resize(0x100000);
  EXPECT_FALSE(Load(*m, Save(*source)));

  EXPECT_EQ(m->highRam.size(), 0x100000u);
  EXPECT_EQ(m->lowRam.size(), 0x100000u);
  EXPECT_EQ(m->highRam.data(), high);
  EXPECT_EQ(m->lowRam.data(), low);
  EXPECT_EQ(Fingerprint(*m), before);
}

TEST(MachineState, EveryTruncationIsRefusedAndLeavesTheMachineAsItWas) {
  auto source = BusyMachine(2);
  auto m = BusyMachine(1, 0x0002);
  const u64 before = Fingerprint(*m);
  Archive ar = Archive::Reader(Save(*source));
  const size_t full = ar.data.size();
  // Longest first, so each cut only shortens the same buffer.
  for (size_t cut = (full - 1) / 97 * 97 + 97; cut >= 97;) {
    // Starts at the largest multiple of 97 below the full length, so the whole state is never
    // tried: for 1000 bytes the cuts are 970, 873 and so on down to 0.
    cut -= 97;
    ar.data.resize(cut);
    ar.pos = 0;
    // Without this reset the refusal of the cut before would carry over and the check below would
    // prove nothing.
    ar.ok = true;
    m->Serialize(ar);
    ASSERT_FALSE(ar.Ok()) << "cut at " << cut;
    ASSERT_EQ(Fingerprint(*m), before) << "cut at " << cut;
  }
}

// Flipped bytes in the machine's own fields and raw blocks: either refused with nothing changed, or
// taken as a state the machine can run.
TEST(MachineState, FlippedFieldsAreRefusedOrRunnable) {
  auto source = BusyMachine(2);
  auto m = BusyMachine(1, 0x0003);
  const std::vector<u8> good = Save(*source);
  Archive ar = Archive::Reader(good);
  size_t fields = 4;
  for (const auto* memory : {&source->highRam, &source->lowRam, &source->soundRam, &source->vdp1Ram,
                             &source->framebuffers[0], &source->framebuffers[1], &source->vdp2Ram,
                             &source->colorRam})
    fields += 8 + memory->size();
  // 3351 bytes, ending where the master's section begins, so the flips leave the memories and the
  // processors' sections alone.
  const size_t fieldBytes = 4 * 8 + 4 + 1 + 1 + 440 + 112 + 664 + 2072 + 1 + 3 * 8;

  std::mt19937 rng(1234);
  int refused = 0, taken = 0;
  for (int round = 0; round < 300; ++round) {
    std::vector<std::pair<size_t, u8>> flips;
    const int count = 1 + int(rng() % 3);
    for (int i = 0; i < count; ++i) {
      const size_t at = fields + rng() % fieldBytes;
      flips.push_back({at, ar.data[at]});
      ar.data[at] ^= u8(1u << (rng() % 8));
    }
    // Taken anew each round, because an accepted state replaces the machine's contents and then
    // runs.
    const u64 before = Fingerprint(*m);
    ar.pos = 0;
    ar.ok = true;
    m->Serialize(ar);
    if (ar.Ok()) {
      ++taken;
      // No result is compared; the frame just has to complete with whatever values the accepted
      // state brought in.
      m->RunFrame();
    } else {
      ++refused;
      ASSERT_EQ(Fingerprint(*m), before) << "round " << round;
    }
    // Undone backwards because one offset can be picked twice: 0x10 flipped to 0x11 and then 0x13
    // is noted as 0x10, 0x11, and only the reverse order ends at 0x10.
    for (auto it = flips.rbegin(); it != flips.rend(); ++it) ar.data[it->first] = it->second;
  }
  // Both outcomes must occur, or one branch above went untested.
  EXPECT_GT(refused, 0);
  EXPECT_GT(taken, 0);
}

TEST(MachineState, VideoTimingBlockChecksItsIndexes) {
  machine::VideoTiming v;
  // A block counts as valid only with phase lengths and a line table that belong to a known mode,
  // so both are filled for mode 0 first.
  machine::PhaseCyclesFor(0, v.phaseCycles);
  machine::LineTableFor(0, v.lineTable);
  EXPECT_TRUE(v.Valid());
  struct Case {
    const char* name;
    void (*spoil)(machine::VideoTiming&);
  };
  const Case cases[] = {
      {"line set", [](machine::VideoTiming& t) { t.lineSet = 2; }},
      {"region", [](machine::VideoTiming& t) { t.region = 6; }},
      {"phase", [](machine::VideoTiming& t) { t.phase = 4; }},
      {"line past the wrap", [](machine::VideoTiming& t) { t.line = 263; }},
      {"quarter of no mode", [](machine::VideoTiming& t) { t.phaseCycles[2] = 0; }},
      {"line table of no mode", [](machine::VideoTiming& t) { t.lineTable[0] = 0; }},
      {"width", [](machine::VideoTiming& t) { t.width = 4096; }},
  };
  for (const auto& c : cases) {
    // Each case spoils a fresh copy, so a refusal can come from that one field alone.
    machine::VideoTiming spoilt = v;
    c.spoil(spoilt);
    EXPECT_FALSE(spoilt.Valid()) << c.name;
  }
}

}  // namespace
