// Reads arbitrary bytes as the machine's save-state section. The input stands after a well-formed
// start (the tag and the eight memories, too big to mutate usefully), so the fuzzing reaches the
// machine's fields, its raw device blocks and the sub-sections behind them. A load either fails and
// leaves the machine as it was, or gives a machine that runs. An input that begins "CUT" instead
// names a point (a u32 after the word) at which a whole saved section is cut short.
#include <cstdint>
#include <cstring>
#include <memory>
#include <vector>

#include "console/machine/machine.h"
#include "tests/support/fuzz_seeds.h"

namespace {

using nemrecomp::Archive;
using nemrecomp::machine::Machine;

struct Fixture {
  std::unique_ptr<Machine> machine = std::make_unique<Machine>();
  std::vector<uint8_t> state;  // a whole saved section
  size_t fieldsAt = 0;         // where the memories end
  Archive reader = Archive::Reader({});
  bool startIntact = true;  // the reader's first fieldsAt bytes are the saved start

  Fixture() {
    machine->Reset(true);
    machine->RunFrame();
    Archive w = Archive::Writer();
    machine->Serialize(w);
    state = std::move(w.data);
    fieldsAt = 4;
    for (auto* memory : {&machine->highRam, &machine->lowRam, &machine->soundRam, &machine->vdp1Ram,
                         &machine->framebuffers[0], &machine->framebuffers[1], &machine->vdp2Ram,
                         &machine->colorRam})
      fieldsAt += 8 + memory->size();
    reader.data = state;
  }
};

Fixture& TheFixture() {
  static Fixture fixture;
  return fixture;
}

}  // namespace

std::vector<std::vector<uint8_t>> FuzzSeeds() {
  Fixture& f = TheFixture();
  std::vector<std::vector<uint8_t>> seeds = {
      std::vector<uint8_t>(f.state.begin() + long(f.fieldsAt), f.state.end())};
  for (uint32_t cut : {97u * 3u, 97u * 10811u, uint32_t(f.fieldsAt + 97)}) {
    std::vector<uint8_t> seed = {'C', 'U', 'T', 0, 0, 0, 0};
    std::memcpy(&seed[3], &cut, 4);
    seeds.push_back(seed);
  }
  return seeds;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  Fixture& f = TheFixture();
  Archive& ar = f.reader;
  if (size >= 7 && std::memcmp(data, "CUT", 3) == 0) {
    uint32_t cut = 0;
    std::memcpy(&cut, data + 3, 4);
    ar.data.assign(f.state.begin(), f.state.begin() + long(cut % f.state.size()));
    f.startIntact = false;
  } else {
    if (!f.startIntact) ar.data.assign(f.state.begin(), f.state.begin() + long(f.fieldsAt));
    f.startIntact = true;
    ar.data.resize(f.fieldsAt);  // shrinking keeps the memories' bytes in place
    ar.data.insert(ar.data.end(), data, data + size);
  }
  ar.pos = 0;
  ar.ok = true;
  Machine& m = *f.machine;
  const uint8_t* high = m.highRam.data();
  const size_t highSize = m.highRam.size();
  m.Serialize(ar);
  if (m.highRam.data() != high || m.highRam.size() != highSize) __builtin_trap();
  if (ar.pos > ar.data.size()) __builtin_trap();
  if (size >= 7 && std::memcmp(data, "CUT", 3) == 0 && ar.Ok()) __builtin_trap();  // a short state loaded
  if (ar.Ok()) {
    for (int i = 0; i < 64; ++i) m.Run();
  }
  return 0;
}
