// The machine's save-state section. One function writes and reads it, so the order of the fields
// here is the stored format. A read first checks the whole section (memory lengths, every raw
// block, the sub-sections of the processors, sound and video) and commits nothing until all of it
// has proved sound: a state that fails leaves the running machine exactly as it was.
#include <array>
#include <cstring>

#include "console/machine/machine.h"
#include "console/sound/chip.h"
#include "console/video/renderer.h"

namespace nemrecomp::machine {

namespace {

constexpr u32 kMachineTag = MakeTag("MACH");
constexpr u32 kMachineEndTag = 0x454E444D;

template <typename Block>
bool BlockValid(const Block& block) {
  if constexpr (requires { block.Valid(); }) {
    return block.Valid();
  } else {
    return true;
  }
}

// The fields the machine section stores itself, in stream order after the memories.
struct Scalars {
  u64 now, masterCarry, slaveCarry, lockstep;
  u32 clockHz;
  u8 clockSelect, slaveOn;
  ScuBlock scu;
  SmpcBlock smpc;
  VideoTiming vdp;
  CdBlock cd;
  u8 soundCpuOn;
  u64 soundCpuCarry, nextSample, sampleFraction;

  template <typename Self>
  static void Each(Self& s, Archive& ar) {
    ar.Value(s.now);
    ar.Value(s.masterCarry);
    ar.Value(s.slaveCarry);
    ar.Value(s.lockstep);
    ar.Value(s.clockHz);
    ar.Value(s.clockSelect);
    ar.Value(s.slaveOn);
    ar.Value(s.scu);
    ar.Value(s.smpc);
    ar.Value(s.vdp);
    ar.Value(s.cd);
    ar.Value(s.soundCpuOn);
    ar.Value(s.soundCpuCarry);
    ar.Value(s.nextSample);
    ar.Value(s.sampleFraction);
  }

  // Values a running machine can hold between frames: anything else would index past a table or
  // leave an event loop with nothing to move it on.
  bool Valid() const {
    const bool fast = clockSelect == 1;
    if (clockSelect > 1 || clockHz != (fast ? Machine::kClockFast : Machine::kClockSlow)) return false;
    if (slaveOn > 1 || soundCpuOn > 1 || sampleFraction >= Machine::kSampleRate) return false;
    if (lockstep > Machine::kLockstepCycles) return false;
    // Every pending event lies less than a couple of seconds ahead.
    const u64 horizon = 2ull * Machine::kClockFast;
    auto ahead = [&](u64 time) { return time >= now && time - now <= horizon; };
    auto armed = [&](u64 time) { return time == 0 || ahead(time); };
    if (masterCarry > horizon || slaveCarry > horizon || soundCpuCarry > horizon) return false;
    if (!ahead(nextSample) || !ahead(vdp.nextPhase)) return false;
    if (!armed(vdp.vdp1EndTime) || !armed(scu.timer1Time) ||
        !armed(smpc.commandTime) ||
        !armed(cd.cdTickTime))
      return false;
    return vdp.Valid() && BlockValid(scu) && BlockValid(smpc) && BlockValid(cd);
  }
};

// Checks a stored memory's length without copying it: it must be exactly the machine's size.
void SkipFixed(Archive& ar, size_t size) {
  u64 length = 0;
  ar.Value(length);
  if (!ar.Ok() || length != size || length > ar.Remaining()) {
    ar.Fail();
    return;
  }
  ar.pos += length;
}

// The memories a state holds, in their stream order.
template <typename M>
auto StateMemories(M& m) {
  return std::array{&m.highRam, &m.lowRam, &m.soundRam, &m.vdp1Ram, &m.framebuffers[0], &m.framebuffers[1],
                    &m.vdp2Ram, &m.colorRam};
}

}  // namespace

// The parts that write sections of their own, in their stream order.
void Machine::SerializeComponents(Archive& ar) {
  master.Serialize(ar);
  slave.Serialize(ar);
  m68k.Serialize(ar);
  chip->Serialize(ar);
  renderer->Serialize(ar);
}

size_t Machine::StateMemoryBytes() const {
  size_t n = 0;
  for (const std::vector<u8>* memory : StateMemories(*this)) n += memory->size();
  return n;
}

void Machine::Serialize(Archive& ar) {
  const auto memories = StateMemories(*this);

  if (ar.Writing()) {
    ar.Tag(kMachineTag);
    if (!ar.memoriesApart)
      for (auto* memory : memories) ar.Bytes(*memory);
    Scalars::Each(*this, ar);
    SerializeComponents(ar);
    ar.Tag(kMachineEndTag);
    return;
  }

  if (!ar.Ok()) return;

  // The parts with sections of their own read straight into themselves; keep them to put back.
  // Rollback and run-ahead read a state every frame: the kept bytes reuse one storage.
  static thread_local std::vector<u8> keptStorage;
  Archive kept = Archive::WriterOver(std::move(keptStorage));
  SerializeComponents(kept);
  kept.Finish();

  const size_t start = ar.pos;
  ar.Tag(kMachineTag);
  if (!ar.memoriesApart)
    for (auto* memory : memories) SkipFixed(ar, memory->size());
  Scalars scalars{};
  Scalars::Each(scalars, ar);
  if (ar.Ok() && !scalars.Valid()) ar.Fail();
  if (ar.Ok()) {
    SerializeComponents(ar);
    ar.Tag(kMachineEndTag);
  }
  if (!ar.Ok()) {
    Archive back = Archive::Reader(std::move(kept.data));
    SerializeComponents(back);
    keptStorage = std::move(back.data);
    return;
  }
  keptStorage = std::move(kept.data);

  // Everything checked: commit the memories and the machine's own fields.
  const size_t end = ar.pos;
  ar.pos = start;
  ar.Tag(kMachineTag);
  if (!ar.memoriesApart) {
    for (auto* memory : memories) ar.FixedBytes(*memory);
    written.MarkAll();
    ++colorRamChanges;
  }
  Scalars::Each(*this, ar);
  ar.pos = end;

  highRamData = highRam.data();
  lowRamData = lowRam.data();
  // Memories put back apart are the code test's of whoever put them back.
  if (!ar.memoriesApart) BumpCodeEpoch();
  ++g_activity[0];
}

}  // namespace nemrecomp::machine
