// SH-2 state, reset, the processor's view of the address space and its save-state section.
#include "console/sh2/sh2.h"

#include <algorithm>

#include "console/machine/machine.h"
#include "console/sh2/sh2_memory.h"

namespace nemrecomp::machine {

// Carries a processor's loads and stores to the right place, and resets and saves its state. Every
// access tries high work RAM first; other reads go to the ReadOffWorkRam helpers, while other
// writes are logged and then sent by address to the bus, the cache data or the on-chip registers.
// Writes also feed shared bookkeeping: the activity counters, the write watch, the written-page
// marks and the code check. Serialize fixes the order of the fields in a save state.
SH2::SH2(Machine& machine_, bool isMaster_)
    : machine(machine_), isMaster(isMaster_ ? 1 : 0), highRamOf(&machine_.highRamData) {}

// The cycle count, exitCode, stop, guestCallDepth and cacheData are not touched here and keep
// their values across a reset.
void SH2::Reset(bool) {
  std::fill(std::begin(R), std::end(R), 0u);
  PC = PR = GBR = VBR = 0;
  MAC = 0;
  // Sets the interrupt mask field to 15, which holds off everything but an NMI until the program
  // lowers it.
  SR = 0xF0;
  interruptPending = 0;
  interruptsAllowed = 1;
  inDelaySlot = 0;
  delayTarget = 0;
  resumeWord = 0;
  idle = 0;
  sleeping = 0;
  recalcRequest = 0;
  pendingLevel = pendingVector = pendingSource = 0;
  externalLevel = externalVector = 0;
  nmi = 0;
  interruptControl = IPRA = IPRB = VCRA = VCRB = VCRC = VCRD = VCRWDT = VCRDIV = 0;
  VCRDMA0 = VCRDMA1 = 0;
  TIER = 0x01;
  FTCSR = 0;
  TCR = 0;
  TOCR = 0xE0;
  FRC = 0;
  OCRA = OCRB = 0xFFFF;
  ICR = 0;
  timerTemp = 0;
  timerRemainder = 0;
  DVSR = DVDNT = DVCR = DVDNTH = DVDNTL = DVDNTH2 = DVDNTL2 = 0;
  dma[0] = DmaChannel{};
  dma[1] = DmaChannel{};
  DMAOR = 0;
  CCR = 0;
  // The start address and stack pointer come from the ROM area like any slow access.
  g_activity[0] += 2;
  g_hardware += 2;
  PC = machine.BusRead32(0);
  R[15] = machine.BusRead32(4);
}

// Loads and stores alike wait on the sound area's bus.
void SH2::SoundWait(u32 address) {
  // Bits 21 to 26 equal to 0x2D select 0x05A00000 to 0x05BFFFFF; higher bits are ignored, so the
  // uncached view at 0x25A00000 waits too.
  if (((address >> 21) & 0x3F) != 0x2D) return;
  // The catch-up is given the cycle count from before this access's own 39 cycles are added.
  if (guestCallDepth > 0) machine.SoundCatchUp(cycles);
  cycles += 39;
}

u8 SH2::Read8(u32 address) {
  if (IsHighRam(address)) return machine.highRamData[address & 0xFFFFF];
  return ReadOffWorkRam8(*this, address);
}

u16 SH2::Read16(u32 address) {
  // An odd address is rounded down, not refused: 0x06000003 reads 0x06000002. This also keeps the
  // last halfword of the RAM block within it.
  address &= ~1u;
  if (IsHighRam(address)) return LoadBE16(machine.highRamData + (address & 0xFFFFF));
  return ReadOffWorkRam16(*this, address);
}

u32 SH2::Read32(u32 address) {
  address &= ~3u;
  if (IsHighRam(address)) return LoadBE32(machine.highRamData + (address & 0xFFFFF));
  return ReadOffWorkRam32(*this, address);
}

namespace {
inline void NoteHardwareWrite(u32 address, u32 value, u32 width) {
  // High work RAM writes return before this call, so leaving out low RAM limits the count to
  // writes outside both. Those that reach no device are counted as well.
  if (IsLowRam(address)) return;
  ++g_hardware;
  if (g_hardwareWrites != nullptr) g_hardwareWrites->push_back({address, value, width});
}
}  // namespace

void SH2::Write8(u32 address, u8 value) {
  // Counted before the address is looked at, so RAM and device writes both add one.
  ++g_activity[0];
  if (g_writeWatch.active) CountWriter(*this, address);
  if (IsHighRam(address)) {
    u8* p = machine.highRamData + (address & 0xFFFFF);
    // Marks the 4 KB page holding the byte: offset 0x12345 sets entry 0x12.
    machine.written.high[(address & 0xFFFFF) >> 12] = 1;
    *p = value;
    CheckCodeWrite(p);
    return;
  }
  NoteHardwareWrite(address, value, 1);
  // The cached and uncached views both reach the bus with their upper bits removed. Addresses that
  // match none of the three ranges, such as 0x40000000, are dropped without effect beyond the
  // bookkeeping above.
  if (address < 0x40000000) {
    // The wait comes first, so the sound side is caught up before the new value lands.
    if (InSoundArea(address)) SoundWait(address);
    machine.BusWrite8(address & 0x07FFFFFF, value);
  } else if (address >= 0xC0000000 && address < 0xE0000000) {
    cacheData[address & 0xFFF] = value;
  } else if (address >= 0xFFFFFE00) {
    WriteRegister(address & 0x1FF, 1, value);
  }
}

void SH2::Write16(u32 address, u16 value) {
  address &= ~1u;
  ++g_activity[0];
  if (g_writeWatch.active) CountWriter(*this, address);
  if (IsHighRam(address)) {
    u8* p = machine.highRamData + (address & 0xFFFFF);
    machine.written.high[(address & 0xFFFFF) >> 12] = 1;
    StoreBE16(p, value);
    CheckCodeWrite(p);
    return;
  }
  NoteHardwareWrite(address, value, 2);
  if (address < 0x40000000) {
    if (InSoundArea(address)) SoundWait(address);
    machine.BusWrite16(address & 0x07FFFFFF, value);
  } else if (address >= 0xC0000000 && address < 0xE0000000) {
    StoreBE16(cacheData + (address & 0xFFF), value);
  } else if (address >= 0xFFFFFE00) {
    WriteRegister(address & 0x1FF, 2, value);
  }
}

void SH2::Write32(u32 address, u32 value) {
  address &= ~3u;
  ++g_activity[0];
  if (g_writeWatch.active) {
    CountWriter(*this, address);
    // The address is already aligned and is stripped to 27 bits here, so a watch address must be a
    // multiple of four below 0x08000000 to match.
    if ((address & 0x07FFFFFF) == g_writeWatch.watchAddress) ReportWatchedWrite(*this, address, value);
  }
  if (IsHighRam(address)) {
    u8* p = machine.highRamData + (address & 0xFFFFF);
    machine.written.high[(address & 0xFFFFF) >> 12] = 1;
    StoreBE32(p, value);
    CheckCodeWrite(p);
    return;
  }
  NoteHardwareWrite(address, value, 4);
  if (address < 0x40000000) {
    if (InSoundArea(address)) SoundWait(address);
    machine.BusWrite32(address & 0x07FFFFFF, value);
  } else if (address >= 0xC0000000 && address < 0xE0000000) {
    StoreBE32(cacheData + (address & 0xFFF), value);
  } else if (address >= 0xFFFFFE00) {
    WriteRegister(address & 0x1FF, 4, value);
  }
}

// The order and width of these calls are the stored format, so moving, adding or resizing one
// breaks existing states. The cycle count, guestCallDepth, timerBase and the fetch window are not
// part of the section.
void SH2::Serialize(Archive& a) {
  a.Tag(MakeTag("SH2 "));
  for (u32& r : R) a.Value(r);
  a.Value(PC);
  a.Value(PR);
  a.Value(GBR);
  a.Value(VBR);
  a.Value(MAC);
  a.Value(SR);
  a.Value(interruptPending);
  a.Value(interruptsAllowed);
  a.Value(inDelaySlot);
  a.Value(delayTarget);
  a.Value(exitCode);
  a.Value(resumeWord);
  a.Value(stop);
  a.Value(idle);
  a.Value(sleeping);
  a.Value(recalcRequest);

  a.Value(pendingLevel);
  a.Value(pendingVector);
  a.Value(pendingSource);
  a.Value(externalLevel);
  a.Value(externalVector);
  a.Value(nmi);
  a.Value(interruptControl);
  a.Value(IPRA);
  a.Value(IPRB);
  a.Value(VCRA);
  a.Value(VCRB);
  a.Value(VCRC);
  a.Value(VCRD);
  a.Value(VCRWDT);
  a.Value(VCRDIV);
  a.Value(VCRDMA0);
  a.Value(VCRDMA1);

  // Counting each field at its own size, the timer block reaches 13 bytes after timerTemp; three
  // filler bytes bring timerRemainder to offset 16.
  u8 reserved[3] = {};
  a.Value(TIER);
  a.Value(FTCSR);
  a.Value(TCR);
  a.Value(TOCR);
  a.Value(FRC);
  a.Value(OCRA);
  a.Value(OCRB);
  a.Value(ICR);
  a.Value(timerTemp);
  a.Raw(reserved, 3);
  a.Value(timerRemainder);

  a.Value(DVSR);
  a.Value(DVDNT);
  a.Value(DVCR);
  a.Value(DVDNTH);
  a.Value(DVDNTL);
  a.Value(DVDNTH2);
  a.Value(DVDNTL2);

  for (DmaChannel& c : dma) {
    a.Value(c.SAR);
    a.Value(c.DAR);
    a.Value(c.TCR);
    a.Value(c.CHCR);
    a.Value(c.DRCR);
    // Four words and one byte make 17 bytes, and the filler rounds each channel to 20.
    u8 pad[3] = {};
    a.Raw(pad, 3);
  }
  a.Value(DMAOR);
  a.Value(CCR);
  a.Raw(cacheData, sizeof(cacheData));
}

}  // namespace nemrecomp::machine
