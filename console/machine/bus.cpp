// The main bus: the 27-bit memory map both SH-2 processors reach for everything translated code does
// not read directly. It dispatches on the 1 MB region (address >> 20).
#include "console/machine/machine.h"
#include "console/sound/chip.h"
#include "console/video/renderer.h"

namespace nemrecomp::machine {

namespace {

// Guest memory is kept in big-endian byte order, so words are assembled byte by byte whatever the
// host's order.
inline u16 Load16(const u8* p) { return u16(p[0] << 8 | p[1]); }
inline void Store16(u8* p, u16 v) {
  p[0] = u8(v >> 8);
  p[1] = u8(v);
}

// The high or low byte of a word, as an even or odd byte address selects it.
inline u8 ByteOfWord(u16 word, u32 address) { return (address & 1) ? u8(word) : u8(word >> 8); }
// With the word 0x1234 and the value 0xAB, an even address gives 0xAB34 and an odd one 0x12AB.
inline u16 ReplaceByte(u16 word, u32 address, u8 value) {
  return (address & 1) ? u16((word & 0xFF00) | value) : u16((word & 0x00FF) | (value << 8));
}

}  // namespace

// Below mode 2 the 4 KB are addressed straight through. From mode 2 on, address bit 1 moves to bit
// 11, which splits each long word between the two halves: the words at 4 and 6 land at 0x002 and
// 0x802. Every bus access to colour RAM must go through this, reads and writes alike.
u16 Machine::ColorRamOffset(u32 address) const {
  if (renderer->ColorRamMode() < 2) return u16(address & 0xFFF);
  return u16((address & 1) | ((address >> 1) & 0x7FE) | (((address >> 1) & 1) << 11));
}

// Processors reach the buffer that is not on display. The pointer changes when the displayed
// buffer does, so it is fetched afresh for each access.
u8* Machine::DrawFramebuffer() { return framebuffers[renderer->displayedFramebuffer ^ 1].data(); }

// From 0x01800000 up the master captures and the slave is alerted; below that the roles are
// swapped. The lockstep count is set anew, not added to, so repeated captures do not pile up.
void Machine::InputCapture(u32 address) {
  SH2& capturing = address >= 0x01800000 ? master : slave;
  SH2& other = address >= 0x01800000 ? slave : master;
  capturing.TriggerInputCapture();
  other.recalcRequest = 1;
  other.interruptPending = 1;
  lockstep = kLockstepCycles;
}

u16 Machine::BusRead16(u32 address) {
  address &= ~1u;
  switch (address >> 20) {
    case 0x00:
      return Load16(&rom[address & 0x7FFFF]);
    case 0x01:
      // The controller's registers sit on odd bytes, so a word access goes to the odd address and
      // the high byte reads as 0xFF.
      if (address < 0x00180000) return u16(0xFF00 | SmpcRead((address & 0x7E) | 1));
      return 0xFFFF;
    case 0x02:
      return Load16(&lowRam[address & 0xFFFFF]);
    case 0x58:
      return CdRead(address & 0xFFFFF);
    case 0x5A:
      return Load16(&soundRam[address & 0x7FFFF]);
    case 0x5B:
      return chip->Read(address & 0xFFF, true);
    case 0x5C:
      if (address < 0x05C80000) return Load16(&vdp1Ram[address & 0x7FFFF]);
      return Load16(DrawFramebuffer() + (address & 0x3FFFF));
    case 0x5D:
      return Vdp1ReadRegister(address & 0x1E);
    case 0x5E:
      return Load16(&vdp2Ram[address & 0x7FFFF]);
    case 0x5F:
      if (address < 0x05F80000) return Load16(&colorRam[ColorRamOffset(address)]);
      if (address < 0x05FE0000) return Vdp2ReadRegister(address & 0x1FE);
      {
        // Control-unit registers are 32 bits wide: the word at offset 0 is the upper half, the one
        // at offset 2 the lower.
        const u32 reg = ScuRead(address & 0xFC);
        return (address & 2) ? u16(reg) : u16(reg >> 16);
      }
    default:
      // The 1 MB mask makes high RAM repeat through the rest of the address range.
      if (address >= 0x06000000) return Load16(&highRam[address & 0xFFFFF]);
      return 0xFFFF;
  }
}

u8 Machine::BusRead8(u32 address) {
  switch (address >> 20) {
    case 0x00:
      return rom[address & 0x7FFFF];
    case 0x01:
      if (address < 0x00180000) return SmpcRead(address & 0x7F);
      return 0xFF;
    case 0x02:
      return lowRam[address & 0xFFFFF];
    case 0x5A:
      return soundRam[address & 0x7FFFF];
    case 0x5B:
      return u8(chip->Read(address & 0xFFF, false));
    case 0x5C:
      if (address < 0x05C80000) return vdp1Ram[address & 0x7FFFF];
      return DrawFramebuffer()[address & 0x3FFFF];
    case 0x5E:
      return vdp2Ram[address & 0x7FFFF];
    case 0x5F:
      if (address < 0x05F80000) return colorRam[ColorRamOffset(address)];
      break;
    default:
      if (address >= 0x06000000) return highRam[address & 0xFFFFF];
      break;
  }
  // What is left, such as the CD block and video registers, is read as a whole word and the wanted
  // byte picked out, so a byte read has the same side effects as a word read.
  return ByteOfWord(BusRead16(address & ~1u), address);
}

u32 Machine::BusRead32(u32 address) {
  // Reads the register once; two word reads would each call ScuRead.
  if ((address >> 16) == 0x05FE) return ScuRead(address & 0xFC);
  // Aligned high RAM, read without going through the region switch. Other addresses take the path
  // below, where the upper word is read first in a statement of its own, because the order can
  // matter to a device.
  if (address >= 0x06000000 && (address & 3) == 0) {
    const u8* p = &highRam[address & 0xFFFFC];
    return u32(p[0]) << 24 | u32(p[1]) << 16 | u32(p[2]) << 8 | p[3];
  }
  const u32 high = BusRead16(address);
  return high << 16 | BusRead16(address + 2);
}

// Odd addresses are rounded down to their word. A write to ROM falls to the default case and
// matches neither range there, so it is dropped.
void Machine::BusWrite16(u32 address, u16 value) {
  address &= ~1u;
  switch (address >> 20) {
    case 0x01:
      if (address < 0x00180000) SmpcWrite((address & 0x7E) | 1, u8(value));
      return;
    case 0x02: {
      u8* p = &lowRam[address & 0xFFFFF];
      // Writes straight into the array must mark their 4 KB page themselves, or a snapshot would
      // miss the change: offset 0x3456 marks page 3.
      written.low[(address & 0xFFFFF) >> 12] = 1;
      Store16(p, value);
      // Called after the store, when memory already holds the new value; the byte writes keep the
      // same order.
      CheckCodeWrite(p);
      return;
    }
    case 0x58:
      CdWrite(address & 0xFFFFF, value);
      return;
    case 0x5A:
      Store16(&soundRam[address & 0x7FFFF], value);
      written.sound[(address & 0x7FFFF) >> 12] = 1;
      return;
    case 0x5B:
      chip->Write(address & 0xFFF, value, true);
      return;
    case 0x5C:
      if (address < 0x05C80000) {
        Store16(&vdp1Ram[address & 0x7FFFF], value);
        written.vdp1[(address & 0x7FFFF) >> 12] = 1;
      } else {
        Store16(DrawFramebuffer() + (address & 0x3FFFF), value);
      }
      return;
    case 0x5D:
      Vdp1WriteRegister(address & 0x1E, value);
      return;
    case 0x5E:
      Store16(&vdp2Ram[address & 0x7FFFF], value);
      written.vdp2[(address & 0x7FFFF) >> 12] = 1;
      written.vdp2Video[(address & 0x7FFFF) >> 12] = 1;
      return;
    case 0x5F:
      if (address < 0x05F80000) {
        const u16 offset = ColorRamOffset(address);
        Store16(&colorRam[offset], value);
        ++colorRamChanges;
        // The block comes from the converted offset, not from the bus address: offset 0x802 marks
        // block 32.
        written.colorRamVideo[offset >> 6] = 1;
      } else if (address < 0x05FE0000) {
        Vdp2WriteRegister(address & 0x1FE, value);
      } else {
        // ScuWrite takes a full register, so the half not written is filled in from what the
        // register reads as now.
        const u32 reg = ScuRead(address & 0xFC);
        const u32 merged = (address & 2) ? ((reg & 0xFFFF0000u) | value) : ((reg & 0xFFFFu) | (u32(value) << 16));
        ScuWrite(address & 0xFC, merged);
      }
      return;
    default:
      if (address >= 0x06000000) {
        u8* p = &highRam[address & 0xFFFFF];
        written.high[(address & 0xFFFFF) >> 12] = 1;
        Store16(p, value);
        CheckCodeWrite(p);
      } else if (address >= 0x01000000 && address < 0x02000000) {
        InputCapture(address);
      }
      return;
  }
}

void Machine::BusWrite8(u32 address, u8 value) {
  switch (address >> 20) {
    case 0x00:
      return;
    case 0x01:
      if (address < 0x00180000) SmpcWrite(address & 0x7F, value);
      return;
    case 0x02: {
      u8* p = &lowRam[address & 0xFFFFF];
      written.low[(address & 0xFFFFF) >> 12] = 1;
      *p = value;
      CheckCodeWrite(p);
      return;
    }
    // These regions have no byte access of their own and use the read-modify-write at the end.
    case 0x58:
    case 0x5D:
      break;
    case 0x5A:
      soundRam[address & 0x7FFFF] = value;
      written.sound[(address & 0x7FFFF) >> 12] = 1;
      return;
    case 0x5B:
      chip->Write(address & 0xFFF, value, false);
      return;
    case 0x5C:
      if (address < 0x05C80000) {
        vdp1Ram[address & 0x7FFFF] = value;
        written.vdp1[(address & 0x7FFFF) >> 12] = 1;
      } else {
        DrawFramebuffer()[address & 0x3FFFF] = value;
      }
      return;
    case 0x5E:
      vdp2Ram[address & 0x7FFFF] = value;
      written.vdp2[(address & 0x7FFFF) >> 12] = 1;
      written.vdp2Video[(address & 0x7FFFF) >> 12] = 1;
      return;
    case 0x5F:
      if (address < 0x05F80000) {
        const u16 offset = ColorRamOffset(address);
        colorRam[offset] = value;
        ++colorRamChanges;
        written.colorRamVideo[offset >> 6] = 1;
        return;
      }
      break;  // VDP2 and control-unit registers
    default:
      if (address >= 0x06000000) {
        u8* p = &highRam[address & 0xFFFFF];
        written.high[(address & 0xFFFFF) >> 12] = 1;
        *p = value;
        CheckCodeWrite(p);
      } else if (address >= 0x01000000 && address < 0x02000000) {
        InputCapture(address);
      }
      return;
  }
  // Word-wide device registers take a byte as a read-modify-write of the containing word.
  const u32 aligned = address & ~1u;
  // The word is read before it is written, so a register whose read has an effect shows it here
  // too.
  BusWrite16(aligned, ReplaceByte(BusRead16(aligned), address, value));
}

void Machine::BusWrite32(u32 address, u32 value) {
  // The register gets its value in one write; as two words it would be written twice, the first
  // time with half of the old value.
  if ((address >> 16) == 0x05FE) {
    ScuWrite(address & 0xFC, value);
    return;
  }
  // Handled before the split into words, which would otherwise trigger the capture twice for one
  // write.
  if (address >= 0x01000000 && address < 0x02000000) {
    InputCapture(address);
    return;
  }
  // Upper word first, as in BusRead32.
  BusWrite16(address, u16(value >> 16));
  BusWrite16(address + 2, u16(value));
}

}  // namespace nemrecomp::machine
