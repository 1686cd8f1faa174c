// SH-2 state, memory paths, on-chip peripherals and interrupts.
#include "console/sh2.h"

#include "console/machine.h"

namespace nemrecomp::machine {

// Keeps what its callers hand over and runs no guest code. The constructor binds the machine and
// turns the role flag into 1 or 0, SetExternalInterrupt and SetNMI store request values, and
// Advance moves the cycle count to its start value and returns it. Reads and fetches give 0,
// writes leave the state alone, and both opcode tables start as zeros.
SH2::SH2(Machine& machine_, bool isMaster_) : machine(machine_), isMaster(isMaster_ ? 1 : 0) {}

void SH2::Reset(bool) {}
u8 SH2::Read8(u32) { return 0; }
u16 SH2::Read16(u32) { return 0; }
u32 SH2::Read32(u32) { return 0; }
void SH2::Write8(u32, u8) {}
void SH2::Write16(u32, u16) {}
void SH2::Write32(u32, u32) {}
u32 SH2::ReadRegister(u32, u32) { return 0; }
void SH2::WriteRegister(u32, u32, u32) {}
void SH2::SyncTimer() {}
void SH2::TriggerInputCapture() {}
void SH2::Divide32() {}
void SH2::Divide64() {}
void SH2::RunDma(u32) {}
void SH2::RecalcInterrupts() {}
void SH2::TakeInterrupt() {}
void SH2::EnterException(u8, u32) {}
void SH2::SetExternalInterrupt(u8 level, u8 vector) {
  externalLevel = level;
  externalVector = vector;
}
void SH2::SetNMI() { nmi = 1; }
void SH2::SoundWait(u32) {}
u64 SH2::Advance(u64, u64 start) {
  cycles = start;
  return cycles;
}
void SH2::Execute(u16) {}
u64 SH2::RecompInterpretNext() { return 1; }
void SH2::Serialize(Archive&) {}
u16 SH2::Fetch(u32) { return 0; }

const DecodeEntry g_decodeTable[142] = {};
u8 g_opKinds[65536];
u8 g_opCycles[65536];

}  // namespace nemrecomp::machine
