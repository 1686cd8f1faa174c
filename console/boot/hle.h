// console/boot: the console's start-up program, emulated, and backup memory with its library services.
//
// The console's start-up program, emulated: a synthetic ROM whose vectors lead into a small range
// of service addresses, each served by host code when a processor reaches it.
#pragma once

#include <vector>

#include "console/archive.h"
#include "console/types.h"

namespace nemrecomp::machine {
class Machine;
class SH2;
}  // namespace nemrecomp::machine

namespace nemrecomp::hle {

// What the boot takes from the disc: its system area, its first program file, and the address that
// file loads at (the big-endian word at byte 240 of the boot area).
struct BootImage {
  std::vector<u8> bootArea;
  std::vector<u8> firstFile;
  u32 loadAddress = 0;
};

void Install(machine::Machine& machine, BootImage boot);
bool Active();
// Serves the ROM-area address `pc` on `cpu`; false when it is no service address.
bool Run(machine::SH2& cpu, u32 pc);
void Serialize(Archive& ar);

// The values the unlock patch added to the game's save at its last read (the backup services keep
// them here so they live in the start-up program's state).
std::vector<u32>& KeptUnlockValues();

// Takes the emulation back to its never-installed state (tests, and a fresh start of the port).
void Uninstall();

}  // namespace nemrecomp::hle
