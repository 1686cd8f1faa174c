// Stand-ins for the control unit, peripheral controller and CD block members until the devices land;
// delete this file with them. They keep only what the machine's own tests observe through the bus:
// interrupt status and mask, the status registers' reset values and a CD tick that moves on.
#include "console/machine.h"
#include "console/stored_fields.h"

namespace nemrecomp::machine {

namespace {
constexpr size_t kScuMask = 4;
constexpr size_t kScuRegs = 184;
constexpr size_t kSmpcOreg = 7;
constexpr size_t kSmpcSR = 40;
constexpr size_t kCdHirq = 0;
}  // namespace

void Machine::ScuReset() {
  scu = ScuBlock{};
  stored::Set<u32>(scu, kScuMask, 0xBFFF);
  master.SetExternalInterrupt(0, 0);
  slave.SetExternalInterrupt(0, 0);
}

void Machine::ScuRaise(u32 bit) {
  stored::Set<u32>(scu, stored::kScuStatus, stored::Get<u32>(scu, stored::kScuStatus) | (1u << bit));
}

void Machine::ScuUpdateInterrupt() {}

void Machine::AcknowledgeExternalInterrupt(SH2& cpu) { cpu.SetExternalInterrupt(0, 0); }

u32 Machine::ScuRead(u32 offset) {
  offset &= 0xFC;
  switch (offset) {
    case 0x7C:
      return 0;
    case 0xA0:
      return stored::Get<u32>(scu, kScuMask);
    case 0xA4:
      return stored::Get<u32>(scu, stored::kScuStatus);
    case 0xC8:
      return 4;
    default:
      return stored::Get<u32>(scu, kScuRegs + offset);
  }
}

void Machine::ScuWrite(u32 offset, u32 value) {
  offset &= 0xFC;
  stored::Set<u32>(scu, kScuRegs + offset, value);
  if (offset == 0xA0) stored::Set<u32>(scu, kScuMask, value & 0xBFFF);
  if (offset == 0xA4) stored::Set<u32>(scu, stored::kScuStatus, stored::Get<u32>(scu, stored::kScuStatus) & value);
}

void Machine::ScuTriggerDma(u8) {}
void Machine::ScuRunDma(u32) {}

u8 Machine::SmpcRead(u32 offset) {
  offset &= 0x7F;
  if (offset >= 0x21 && offset <= 0x5F && (offset & 1)) return stored::Get<u8>(smpc, kSmpcOreg + (offset - 0x21) / 2);
  if (offset == 0x61) return stored::Get<u8>(smpc, kSmpcSR);
  if (offset == 0x63) return stored::Get<u8>(smpc, stored::kSmpcSF);
  return 0xFF;
}

void Machine::SmpcWrite(u32, u8) {}
void Machine::SmpcCommand() {}
void Machine::SmpcPeripheralReport() {}
void Machine::SmpcStatusReport() {}

void Machine::SmpcReset() {
  smpc = SmpcBlock{};
  stored::Set<u8>(smpc, kSmpcSR, 0x80);
}

void Machine::CdReset() {
  cd = CdBlock{};
  stored::Set<u16>(cd, kCdHirq, 0x0BE1);
  stored::Set<u64>(cd, stored::kCdTickTime, now + clockHz / 75);
}

u16 Machine::CdRead(u32 offset) {
  if ((offset & 0xFFFFF) >= 0x90000 && (offset & 0xFFFFF) < 0x98000 && (offset & 0x7FF8) != 0 &&
      (offset & 0x3C) == 0x08)
    return stored::Get<u16>(cd, kCdHirq);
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
  stored::Set<u64>(cd, stored::kCdTickTime, stored::Get<u64>(cd, stored::kCdTickTime) + clockHz / 150);
}

}  // namespace nemrecomp::machine
