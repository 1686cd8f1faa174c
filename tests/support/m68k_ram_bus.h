// A 68000 bus that is only big-endian RAM of a chosen size: the 68000's tests, benchmark and fuzz
// target run programs on it. Reads past the end give 0; writes past it are dropped.
#pragma once

#include <vector>

#include "console/sound/m68k_bus.h"
#include "console/types.h"

namespace testsupport {

class M68kRamBus : public nemrecomp::sound::M68KBus {
 public:
  using u8 = nemrecomp::u8;
  using u16 = nemrecomp::u16;
  using u32 = nemrecomp::u32;

  explicit M68kRamBus(size_t size) : mem(size, 0) {}

  std::vector<u8> mem;
  bool recordOddWords = false;
  std::vector<u32> oddWordAccesses;  // word accesses arriving with bit 0 set, while recorded

  u8 Read8(u32 address) override { return address < mem.size() ? mem[address] : 0; }
  u16 Read16(u32 address) override {
    if (recordOddWords && (address & 1)) oddWordAccesses.push_back(address);
    return address + 1 < mem.size() ? u16((mem[address] << 8) | mem[address + 1]) : 0;
  }
  void Write8(u32 address, u8 value) override {
    if (address < mem.size()) mem[address] = value;
  }
  void Write16(u32 address, u16 value) override {
    if (recordOddWords && (address & 1)) oddWordAccesses.push_back(address);
    if (address + 1 < mem.size()) {
      mem[address] = u8(value >> 8);
      mem[address + 1] = u8(value);
    }
  }
};

}  // namespace testsupport
