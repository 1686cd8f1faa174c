// Stand-ins for the control unit, peripheral controller and CD block members until the devices land;
// delete this file with them. They keep only what the machine's own tests observe through the bus:
// interrupt status and mask, the status registers' reset values and a CD tick that moves on.
#include "console/machine.h"

namespace nemrecomp::machine {

void Machine::ScuReset() {
  scu = ScuBlock{};
  scu.scuMask = 0xBFFF;
  master.SetExternalInterrupt(0, 0);
  slave.SetExternalInterrupt(0, 0);
}

void Machine::ScuRaise(u32 bit) {
  scu.scuStatus |= 1u << bit;
}

void Machine::ScuUpdateInterrupt() {}

void Machine::AcknowledgeExternalInterrupt(SH2& cpu) { cpu.SetExternalInterrupt(0, 0); }

u32 Machine::ScuRead(u32 offset) {
  offset &= 0xFC;
  switch (offset) {
    case 0x7C:
      return 0;
    case 0xA0:
      return scu.scuMask;
    case 0xA4:
      return scu.scuStatus;
    case 0xC8:
      return 4;
    default:
      return scu.scuRegs[offset / 4];
  }
}

void Machine::ScuWrite(u32 offset, u32 value) {
  offset &= 0xFC;
  scu.scuRegs[offset / 4] = value;
  if (offset == 0xA0) scu.scuMask = value & 0xBFFF;
  if (offset == 0xA4) scu.scuStatus &= value;
}

void Machine::ScuTriggerDma(u8) {}
void Machine::ScuRunDma(u32) {}

u8 Machine::SmpcRead(u32 offset) {
  offset &= 0x7F;
  if (offset >= 0x21 && offset <= 0x5F && (offset & 1)) return smpc.OREG[(offset - 0x21) / 2];
  if (offset == 0x61) return smpc.SR;
  if (offset == 0x63) return smpc.SF;
  return 0xFF;
}

void Machine::SmpcWrite(u32, u8) {}
void Machine::SmpcCommand() {}
void Machine::SmpcPeripheralReport() {}
void Machine::SmpcStatusReport() {}

void Machine::SmpcReset() {
  smpc = SmpcBlock{};
  smpc.SR = 0x80;
}

void Machine::CdReset() {
  cd = CdBlock{};
  cd.HIRQ = 0x0BE1;
  cd.cdTickTime = now + clockHz / 75;
}

u16 Machine::CdRead(u32 offset) {
  if ((offset & 0xFFFFF) >= 0x90000 && (offset & 0xFFFFF) < 0x98000 && (offset & 0x7FF8) != 0 &&
      (offset & 0x3C) == 0x08)
    return cd.HIRQ;
  return 0;
}

void Machine::CdWrite(u32, u16) {}
void Machine::CdCommand() {}
void Machine::CdReport(u8) {}
void Machine::CdResumeIfRoom() {}

void Machine::CdSectorRange(u32& first, u32& count) {
  first = 0;
  count = 0;
}

void Machine::CdPeriodic() {
  cd.cdTickTime += clockHz / 150;
}

}  // namespace nemrecomp::machine
