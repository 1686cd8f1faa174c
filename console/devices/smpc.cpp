// The peripheral controller: byte registers, commands that complete after a latency, and the
// INTBACK status and pad reports.
#include "console/machine/machine.h"
#include "console/sh2/sh2.h"
#include "console/sound/chip.h"

namespace nemrecomp::machine {
namespace {

// The instant reported when the host gives no clock: 1996-01-01 00:00:00 UTC.
constexpr s64 kDefaultTime = 820454400;

// Keeps only the last two decimal digits, tens in the high nibble: 59 gives 0x59 and 1996 gives
// 0x96. SmpcStatusReport relies on this to drop the century from the year.
constexpr u8 Bcd(u32 value) { return static_cast<u8>(((value / 10) % 10) << 4 | (value % 10)); }

struct CivilTime {
  s64 year;
  u32 month, day, weekday, hour, minute, second;
};

// Broken down in UTC without the C library, so any 64-bit value gives the same answer everywhere.
CivilTime BreakDown(s64 t) {
  s64 days = t / 86400;
  s64 rest = t % 86400;
  // Division rounds toward zero, so a time before 1970 can leave a negative remainder. Borrowing a
  // day repairs it: t = -1 becomes day -1, second 86399, which is 23:59:59.
  if (rest < 0) {
    rest += 86400;
    days -= 1;
  }
  CivilTime c{};
  c.hour = static_cast<u32>(rest / 3600);
  c.minute = static_cast<u32>(rest / 60 % 60);
  c.second = static_cast<u32>(rest % 60);
  // 1970-01-01 was a Thursday.
  s64 wd = (days + 4) % 7;
  c.weekday = static_cast<u32>(wd < 0 ? wd + 7 : wd);
  // Days to a civil date, counting in 400-year eras from 0000-03-01.
  const s64 z = days + 719468;
  // The offset makes the division round down for negative z, which keeps doe within 0 to 146096.
  const s64 era = (z >= 0 ? z : z - 146096) / 146097;
  const s64 doe = z - era * 146097;
  // Takes the leap days out before dividing by 365. For 1996-01-01 doe is 144576 in era 4, so yoe
  // is (144576 - 99 + 3 - 0) / 365 = 395, and doy, counted from 1 March, is 306.
  const s64 yoe = (doe - doe / 1460 + doe / 36524 - doe / 146096) / 365;
  const s64 doy = doe - (365 * yoe + yoe / 4 - yoe / 100);
  const s64 mp = (5 * doy + 2) / 153;
  c.day = static_cast<u32>(doy - (153 * mp + 2) / 5 + 1);
  // mp counts months from March as 0, so doy 306 gives mp 10 and January. January and February end
  // the March-based year, hence the extra one below: 395 + 1600 + 1 = 1996.
  c.month = static_cast<u32>(mp < 10 ? mp + 3 : mp - 9);
  c.year = yoe + era * 400 + (c.month <= 2 ? 1 : 0);
  return c;
}

}  // namespace

void Machine::SmpcReset() {
  smpc = SmpcBlock{};
  smpc.SR = 0x80;
  smpc.resetDisabled = 1;
}

u8 Machine::SmpcRead(u32 offset) {
  offset &= 0x7F;
  if (offset >= 0x21 && offset <= 0x5F) return smpc.OREG[(offset - 0x21) / 2];
  if (offset == 0x61) return smpc.SR;
  if (offset == 0x63) return smpc.SF;
  return 0xFF;
}

void Machine::SmpcWrite(u32 offset, u8 value) {
  offset &= 0x7F;
  if (offset >= 0x01 && offset <= 0x0D) {
    smpc.IREG[(offset - 1) / 2] = value;
    if (offset == 0x01 && smpc.moreData) {
      // A continue request leaves COMREG as it is, so SmpcCommand runs the same INTBACK again and
      // finds moreData set. With waitForLine set, no completion time is chosen here.
      if (value & 0x80) {
        smpc.SF = 1;
        if (!smpc.waitForLine) smpc.commandTime = now + 1000;
      } else if (value & 0x40) {
        smpc.moreData = 0;
      }
    }
    return;
  }
  switch (offset) {
    case 0x1F:
      // A command written while another is pending is dropped, and neither COMREG nor its count
      // changes.
      if (smpc.commandTime != 0) return;
      smpc.COMREG = value;
      smpcCommandCounts[value] += 1;
      smpc.commandTime = now + ((value >= 0x0D && value <= 0x0F) ? 200000 : 240);
      break;
    case 0x63: smpc.SF = 1; break;
    case 0x75: smpc.PDR1 = value; break;
    case 0x77: smpc.PDR2 = value; break;
    case 0x79: smpc.DDR1 = value; break;
    case 0x7B: smpc.DDR2 = value; break;
    case 0x7D: smpc.IOSEL = value; break;
    case 0x7F: smpc.EXLE = value; break;
    default: break;
  }
}

void Machine::SmpcCommand() {
  // Stored before the command runs. The status report writes only OREG 0 to 15 and leaves this
  // byte alone, while the peripheral report fills all 32 afresh.
  smpc.OREG[31] = smpc.COMREG;
  switch (smpc.COMREG) {
    case 0x02:
      // Switching on a CPU that already runs must not reset it, so a repeated command changes
      // nothing. The sound CPU below follows the same rule.
      if (!slaveOn) {
        slaveOn = 1;
        slave.Reset(true);
        slaveCarry = 0;
      }
      break;
    case 0x03: slaveOn = 0; break;
    case 0x06:
      if (!soundCpuOn) {
        soundCpuOn = 1;
        m68k.Reset(true);
        soundCpuCarry = 0;
      }
      break;
    case 0x07: soundCpuOn = 0; break;
    case 0x0D: Reset(false); break;
    case 0x0E:
    case 0x0F:
      ScuReset();
      VdpReset();
      chip->Reset();
      slaveOn = 0;
      SetClock(smpc.COMREG == 0x0E);
      master.SetNMI();
      break;
    case 0x10:
      // This is a continuation: the modes taken from IREG1 by the first pass still hold and are
      // not read again.
      if (smpc.moreData) {
        SmpcPeripheralReport();
      } else {
        const u8 ireg1 = smpc.IREG[1];
        smpc.waitForLine = (ireg1 & 0x02) ? 0 : 1;
        smpc.PEN = (ireg1 >> 3) & 1;
        smpc.P1MD = (ireg1 >> 4) & 3;
        smpc.P2MD = (ireg1 >> 6) & 3;
        // Set before either report because both describe it in SR. With IREG0 = 1 and IREG1 = 0x08
        // the status goes out first, moreData stays 1, and a continue request then fetches the
        // pads.
        smpc.moreData = smpc.PEN;
        if (smpc.IREG[0] == 1) {
          SmpcStatusReport();
        } else if (smpc.PEN) {
          SmpcPeripheralReport();
        }
      }
      smpc.SF = 0;
      ScuRaise(7);
      break;
    case 0x17:
      for (int i = 0; i < 4; ++i) smpc.smpcMemory[i] = smpc.IREG[i];
      break;
    case 0x18: master.SetNMI(); break;
    case 0x19: smpc.resetDisabled = 0; break;
    case 0x1A: smpc.resetDisabled = 1; break;
    default: break;
  }
  smpc.SF = 0;
}

void Machine::SmpcStatusReport() {
  smpc.SR = static_cast<u8>(0x40 | (smpc.PEN << 5) | (smpc.P2MD << 2) | smpc.P1MD);
  const CivilTime t = BreakDown(clock ? clock() : kDefaultTime);
  // Years before 0 are clamped, as the BCD split below works on unsigned values.
  const u32 year = static_cast<u32>(t.year < 0 ? 0 : t.year);
  u8* o = smpc.OREG;
  o[0] = static_cast<u8>(0x80 | (smpc.resetDisabled << 6));
  o[1] = Bcd(year / 100);
  o[2] = Bcd(year);
  o[3] = static_cast<u8>(t.weekday << 4 | t.month);
  o[4] = Bcd(t.day);
  o[5] = Bcd(t.hour);
  o[6] = Bcd(t.minute);
  o[7] = Bcd(t.second);
  o[8] = 0;  // no cartridge
  o[9] = 4;  // area code
  o[10] = static_cast<u8>(0x34 | (clockSelect << 6));
  o[11] = 0;
  for (int i = 0; i < 4; ++i) o[12 + i] = smpc.smpcMemory[i];
}

void Machine::SmpcPeripheralReport() {
  // Counters that fail the check would index outside padData. Zeroing both makes this call a first
  // part, which rebuilds the report from the pads.
  if (!smpc.Valid()) {
    smpc.padLength = 0;
    smpc.padSent = 0;
  }
  const bool firstPart = smpc.padSent == 0;
  if (firstPart) {
    u8* p = smpc.padData;
    for (int port = 0; port < 2; ++port) {
      // The report shows released buttons as 1.
      const u16 bits = static_cast<u16>(~(readPad ? readPad(port) : u16(0)));
      *p++ = 0xF1;  // directly connected, one peripheral
      *p++ = 0x02;  // digital pad, two data bytes
      *p++ = static_cast<u8>(bits >> 8);
      *p++ = static_cast<u8>(bits | 0x07);
    }
    smpc.padLength = static_cast<u32>(p - smpc.padData);
  }
  for (u8& o : smpc.OREG) o = 0xFF;
  u32 n = smpc.padLength - smpc.padSent;
  if (n > 32) n = 32;
  for (u32 i = 0; i < n; ++i) smpc.OREG[i] = smpc.padData[smpc.padSent + i];
  smpc.padSent += n;
  u8 remaining = smpc.moreData;
  // Two ports give 8 bytes, which fit in one part of 32, so the report ends here and the next one
  // samples the pads again.
  if (smpc.padSent >= smpc.padLength) {
    smpc.moreData = 0;
    smpc.waitForLine = 0;
    smpc.padSent = 0;
    remaining = 0;
  }
  smpc.SR = static_cast<u8>(0x80 | (firstPart ? 0x40 : 0) | (remaining << 5) | (smpc.P2MD << 2) |
                            smpc.P1MD);
}

}  // namespace nemrecomp::machine
