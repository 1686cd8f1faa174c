// Loads arbitrary bytes as the three device state blocks of a save state and, when they pass their
// checks, drives the devices with a stream of register accesses and ticks: nothing may reach outside
// the blocks, and the devices must never leave a block that would fail its own check.
#include <cstdint>
#include <cstring>
#include <memory>
#include <vector>

#include "console/machine/machine.h"
#include "console/sh2/sh2.h"
#include "tests/support/fuzz_seeds.h"

using nemrecomp::u16;
using nemrecomp::u32;
using nemrecomp::u8;
using nemrecomp::machine::CdBlock;
using nemrecomp::machine::Machine;
using nemrecomp::machine::ScuBlock;
using nemrecomp::machine::SmpcBlock;

namespace {

constexpr size_t kBlocks = sizeof(ScuBlock) + sizeof(SmpcBlock) + sizeof(CdBlock);

Machine& TheMachine() {
  static std::unique_ptr<Machine> m = [] {
    auto made = std::make_unique<Machine>();
    made->Reset(true);
    made->readPad = [](int port) { return u16(port ? 0x1234 : 0x8001); };
    made->discTracks = {{1, 4, 0, 150}, {2, 0, 0, 3000}};
    made->leadOut = 9000;
    return made;
  }();
  return *m;
}

void Step(Machine& m, const u8* op) {
  const u8 a = op[1];
  const u16 value = static_cast<u16>((op[2] << 8) | op[3]);
  switch (op[0] % 10) {
    case 0: m.CdWrite(0x90000 | (a & 0x3C), value); break;
    case 1: m.CdRead((a & 1) ? 0x98000 : (0x90000 | (a & 0x3C))); break;
    case 2: m.CdPeriodic(); break;
    case 3: m.SmpcWrite(a, op[2]); break;
    case 4: m.SmpcRead(a); break;
    case 5:
      m.smpc.commandTime = 0;
      m.SmpcCommand();
      break;
    case 6: {
      u32 offset = a & 0xFC;
      u32 word = (u32(value) << 16) | value;
      // Transfers are left out: they move whole megabytes and index nothing of the blocks.
      if (offset < 0x60 && (offset & 0x1F) == 0x10) word &= ~1u;
      m.ScuWrite(offset, word);
      break;
    }
    case 7: m.ScuRead(a); break;
    case 8: m.ScuRaise(a & 15); break;
    case 9: m.AcknowledgeExternalInterrupt((a & 1) ? m.master : m.slave); break;
  }
}

}  // namespace

std::vector<std::vector<uint8_t>> FuzzSeeds() {
  Machine& m = TheMachine();
  m.Reset(true);
  std::vector<uint8_t> seed(kBlocks);
  std::memcpy(seed.data(), &m.scu, sizeof(ScuBlock));
  std::memcpy(seed.data() + sizeof(ScuBlock), &m.smpc, sizeof(SmpcBlock));
  std::memcpy(seed.data() + sizeof(ScuBlock) + sizeof(SmpcBlock), &m.cd, sizeof(CdBlock));
  // Play, tick into the buffer, get sectors and read them; then an INTBACK with pads.
  const u8 ops[][4] = {
      {0, 0x18, 0x10, 0x80}, {0, 0x1C, 0x00, 0x96}, {0, 0x20, 0x00, 0x80}, {0, 0x24, 0x00, 0x05},
      {2, 0, 0, 0},          {2, 0, 0, 0},          {2, 0, 0, 0},          {0, 0x18, 0x61, 0x00},
      {0, 0x1C, 0x00, 0x00}, {0, 0x20, 0x00, 0x00}, {0, 0x24, 0x00, 0x02}, {1, 1, 0, 0},
      {1, 1, 0, 0},          {3, 0x01, 0x00, 0},    {3, 0x03, 0x0A, 0},    {3, 0x1F, 0x10, 0},
      {5, 0, 0, 0},          {6, 0xA0, 0, 0},       {8, 3, 0, 0},          {9, 1, 0, 0},
  };
  for (const auto& op : ops) seed.insert(seed.end(), op, op + 4);
  return {seed};
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  if (size < kBlocks) return 0;
  Machine& m = TheMachine();
  std::memcpy(&m.scu, data, sizeof(ScuBlock));
  std::memcpy(&m.smpc, data + sizeof(ScuBlock), sizeof(SmpcBlock));
  std::memcpy(&m.cd, data + sizeof(ScuBlock) + sizeof(SmpcBlock), sizeof(CdBlock));
  if (!m.scu.Valid() || !m.smpc.Valid() || !m.cd.Valid()) return 0;
  for (size_t at = kBlocks; at + 4 <= size; at += 4) {
    Step(m, data + at);
    if (!m.scu.Valid() || !m.smpc.Valid() || !m.cd.Valid()) __builtin_trap();
  }
  return 0;
}
