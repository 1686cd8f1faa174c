// The CD block as the game's CD library sees it: command and response registers, HIRQ, a 200-sector
// buffer that fills while the drive plays, and the data port for the table of contents and sectors.
#include <array>
#include <cstdio>
#include <cstdlib>
#include <cstring>

#include "console/machine/machine.h"
#include "console/runtime/host_callbacks.h"

namespace nemrecomp::machine {
namespace {

constexpr u32 kSectorBytes = 2048;

// Sector words are read one at a time, so the sector being transferred is kept whole.
struct SectorCache {
  // Play addresses are masked to 23 bits, so this value marks the cache as empty.
  u32 fad = 0xFFFFFFFF;
  u8 bytes[kSectorBytes] = {};
};
// Lives outside CdBlock, so the stored state does not include it; the fad key ties it to the
// running transfer.
SectorCache g_sectorCache;

// One flag per possible command byte, so an unknown command that a game repeats prints one line,
// not thousands.
std::array<bool, 256> g_unknownReported{};

// Below zero means the environment has not been asked yet; the first answer is kept for the rest
// of the process.
int g_cdTrace = -1;

bool CdTraceOn() {
  if (g_cdTrace < 0) g_cdTrace = std::getenv("NEMRECOMP_CD_TRACE") != nullptr ? 1 : 0;
  return g_cdTrace == 1;
}

struct TrackAt {
  u8 ctrlAdr;
  u8 number;
};

// The last entry that starts at or before `fad` wins, so the list must be in ascending order. With
// tracks starting at 150 and 5000, 6000 gives the second. An empty list, or a position before the
// first track, gives the default of track 1 with 0x41.
TrackAt FindTrack(const std::vector<CdTrack>& tracks, u32 fad) {
  TrackAt found{0x41, 1};
  for (const CdTrack& t : tracks) {
    if (t.startFad <= fad) found = {static_cast<u8>((t.control << 4) | 1), t.number};
  }
  return found;
}

u8 CtrlAdr(const CdTrack& t) { return static_cast<u8>((t.control << 4) | 1); }

}  // namespace

void Machine::CdReset() {
  cd = CdBlock{};
  cd.HIRQ = 0x0BE1;
  cd.response[0] = 0x0043;
  cd.response[1] = 0x4442;
  cd.response[2] = 0x4C4F;
  cd.response[3] = 0x434B;
  // With periodicOn set, the first tick's report replaces the four response words above unless a
  // command does so sooner.
  cd.status = 1;
  cd.fad = 150;
  cd.periodicOn = 1;
  cd.cdTickTime = now + clockHz / 75;
  // A reset may follow a change of disc reader; never serve a sector read before it.
  g_sectorCache.fad = 0xFFFFFFFF;
}

// Offsets 0x90000-0x97FFF with a bit of 0x7FF8 set are registers; everything else is the data
// port. So 0x90008 reads HIRQ, while 0x90000 takes the next transfer word. Data port reads have a
// side effect: each one moves transferPos on.
u16 Machine::CdRead(u32 offset) {
  offset &= 0xFFFFF;
  if (offset >= 0x90000 && offset <= 0x97FFF && (offset & 0x7FF8) != 0) {
    switch (offset & 0x3C) {
      case 0x08: return cd.HIRQ;
      case 0x0C: return cd.HIRQMask;
      case 0x18: return cd.response[0];
      case 0x1C: return cd.response[1];
      case 0x20: return cd.response[2];
      // Reading the fourth word ends the hold that CdCommand placed on the response, so periodic
      // reports may overwrite it again.
      case 0x24: cd.periodicOn = 1; return cd.response[3];
      default: return 0;
    }
  }
  // Both tests are needed before indexing: Valid bounds the transfer's length by its arrays, and
  // the position is bounded by that length. A finished transfer keeps returning 0xFFFF without
  // moving.
  if (cd.transferPos >= cd.transferWords || !cd.Valid()) return 0xFFFF;
  const u32 p = cd.transferPos++;
  if (cd.transferSectors == 0) return cd.tocWords[p];
  // For word 2050, 2050 / 1024 picks transferFads[2] and 2050 % 1024 picks word 2, bytes 4 and 5
  // of that sector.
  const u32 fad = cd.transferFads[p / CdBlock::kSectorWords];
  if (g_sectorCache.fad != fad) {
    g_sectorCache.fad = fad;
    if (!ReadDiscSector(fad, g_sectorCache.bytes)) {
      // An unreadable sector is served as zeros, and stays cached as such until another sector is
      // wanted.
      std::memset(g_sectorCache.bytes, 0, kSectorBytes);
    }
  }
  const u32 at = 2 * (p % CdBlock::kSectorWords);
  return static_cast<u16>((g_sectorCache.bytes[at] << 8) | g_sectorCache.bytes[at + 1]);
}

void Machine::CdWrite(u32 address, u16 value) {
  switch (address & 0x3C) {
    // Writing can only clear flags: a 0 bit clears and a 1 bit keeps, so 0xFFFE clears bit 0
    // alone.
    case 0x08: cd.HIRQ &= value; break;
    case 0x0C: cd.HIRQMask = value; break;
    case 0x18: cd.command[0] = value; break;
    case 0x1C: cd.command[1] = value; break;
    case 0x20: cd.command[2] = value; break;
    case 0x24:
      cd.command[3] = value;
      // The fourth word starts the command at once, so the other three must already be written.
      CdCommand();
      break;
    default: break;
  }
}

void Machine::CdReport(u8 code) {
  u16* r = cd.response;
  // Only the low four bits are compared because periodic reports add 0x20 to the status. Standby
  // has no position to give, hence the all-ones words.
  if ((code & 0x0F) == 2) {
    r[0] = static_cast<u16>((code << 8) | 0xFF);
    r[1] = r[2] = r[3] = 0xFFFF;
    return;
  }
  const TrackAt t = FindTrack(discTracks, cd.fad);
  // At position 150 on track 1 with control 4, code 0x21 gives 2180 4101 0100 0096.
  r[0] = static_cast<u16>((code << 8) | 0x80);
  r[1] = static_cast<u16>((t.ctrlAdr << 8) | t.number);
  r[2] = static_cast<u16>(0x0100 | ((cd.fad >> 16) & 0xFF));
  r[3] = static_cast<u16>(cd.fad & 0xFFFF);
}

void Machine::CdResumeIfRoom() {
  if (cd.status == 3 && !cd.reading && cd.fad < cd.endFad &&
      cd.bufferCount < CdBlock::kBufferSectors) {
    cd.reading = 1;
  }
}

// Turns a command's position and count into a range that stays inside the buffer, which lets
// callers index without further checks. Position 0xFFFF means the last sector, and count 0xFFFF
// everything from the position on. With 5 sectors held, position 3 and count 4 give first 3, count
// 2; position 9 gives first 5, count 0.
void Machine::CdSectorRange(u32& first, u32& count) {
  const u32 position = cd.command[1];
  const u32 wanted = cd.command[3];
  if (position == 0xFFFF) {
    first = cd.bufferCount ? cd.bufferCount - 1 : 0;
  } else {
    first = position < cd.bufferCount ? position : cd.bufferCount;
  }
  const u32 remain = cd.bufferCount > first ? cd.bufferCount - first : 0;
  count = (wanted == 0xFFFF || remain < wanted) ? remain : wanted;
}

void Machine::CdCommand() {
  const u16* c = cd.command;
  u16* r = cd.response;
  const u8 k = static_cast<u8>(c[0] >> 8);
  cdCommandCounts[k] += 1;
  ++g_activity[0];
  if (!cd.Valid()) {
    // A block that could reach outside its arrays is emptied rather than trusted.
    cd.bufferCount = 0;
    cd.transferSectors = cd.transferWords = cd.transferPos = 0;
  }
  // The status before the command; cases that may change it report cd.status instead.
  const u8 st = cd.status;
  u16 hirq = 0x01;

  // Copies sector addresses, not data: CdRead fetches the bytes later, so the buffer entries may
  // be deleted straight away. With a count of 0, transferWords is 0 too, so the port returns
  // 0xFFFF rather than the table of contents.
  auto getSectors = [&](u32 first, u32 count) {
    for (u32 i = 0; i < count; ++i) cd.transferFads[i] = cd.bufferFads[first + i];
    cd.transferSectors = count;
    cd.transferWords = count * CdBlock::kSectorWords;
    cd.transferPos = 0;
  };
  // Closes the gap so the oldest sector stays first. Deleting 2 from index 1 of 5 moves entries 3
  // and 4 to 1 and 2, zeroes slots 3 and 4 and leaves 3. The freed room may restart a stalled
  // play.
  auto deleteSectors = [&](u32 first, u32 count) {
    for (u32 i = first + count; i < cd.bufferCount; ++i) cd.bufferFads[i - count] = cd.bufferFads[i];
    for (u32 i = cd.bufferCount - count; i < cd.bufferCount; ++i) cd.bufferFads[i] = 0;
    cd.bufferCount -= count;
    cd.HIRQ &= static_cast<u16>(~0x08);
    if (cd.status == 3 && !cd.reading && cd.fad < cd.endFad && cd.bufferCount <= 199) {
      cd.reading = 1;
    }
  };

  switch (k) {
    case 0x00: CdReport(st); break;
    case 0x02: {
      for (u16& w : cd.tocWords) w = 0xFFFF;
      for (const CdTrack& t : discTracks) {
        // Track 99 ends at word 197; the check keeps other numbers off words 198-203, which hold
        // the first track, last track and lead-out. Tracks not on the disc stay all ones.
        if (t.number < 1 || t.number > 99) continue;
        const u32 at = 2u * (t.number - 1);
        cd.tocWords[at] = static_cast<u16>((CtrlAdr(t) << 8) | ((t.startFad >> 16) & 0xFF));
        cd.tocWords[at + 1] = static_cast<u16>(t.startFad & 0xFFFF);
      }
      u8 lastCtrl = 0x41;
      if (discTracks.empty()) {
        cd.tocWords[198] = 0x4101;
        cd.tocWords[200] = 0x4101;
      } else {
        const CdTrack& firstTrack = discTracks.front();
        const CdTrack& lastTrack = discTracks.back();
        lastCtrl = CtrlAdr(lastTrack);
        cd.tocWords[198] = static_cast<u16>((CtrlAdr(firstTrack) << 8) | firstTrack.number);
        cd.tocWords[200] = static_cast<u16>((lastCtrl << 8) | lastTrack.number);
      }
      cd.tocWords[199] = 0;
      cd.tocWords[201] = 0;
      cd.tocWords[202] = static_cast<u16>((lastCtrl << 8) | ((leadOut >> 16) & 0xFF));
      cd.tocWords[203] = static_cast<u16>(leadOut & 0xFFFF);
      cd.transferSectors = 0;
      cd.transferWords = CdBlock::kTocWords;
      cd.transferPos = 0;
      r[0] = static_cast<u16>(st << 8);
      r[1] = CdBlock::kTocWords;
      r[2] = r[3] = 0;
      hirq = 0x03;
      break;
    }
    case 0x03:
      r[0] = static_cast<u16>(st << 8);
      r[1] = 0;
      r[2] = 0x0100;
      r[3] = 0;
      break;
    case 0x04:
    case 0x30:
    case 0x42:
    case 0x44:
    case 0x46:
    case 0x60:
      CdReport(st);
      hirq = 0x41;
      break;
    case 0x06:
      // Reports the words actually read, not the length set up, or 0xFFFFFF when there was no
      // transfer. It must come before the fields are cleared below.
      if (cd.transferWords != 0) {
        r[0] = static_cast<u16>((st << 8) | ((cd.transferPos >> 16) & 0xFF));
        r[1] = static_cast<u16>(cd.transferPos & 0xFFFF);
      } else {
        r[0] = static_cast<u16>((st << 8) | 0xFF);
        r[1] = 0xFFFF;
      }
      r[2] = r[3] = 0;
      cd.transferPos = cd.transferSectors = cd.transferWords = 0;
      hirq = 0x81;
      break;
    case 0x10: {
      const u32 start = (u32(c[0] & 0xFF) << 16) | c[1];
      // 0xFFFFFF plays on from the current position.
      if (start != 0xFFFFFF) cd.fad = start & 0x7FFFFF;
      // The end is exclusive. Words 1080 0096 0080 0010 start at 150 and run for 16 sectors, so
      // endFad is 166; without bit 7 in the third word, play runs to the lead-out.
      cd.endFad = (c[2] & 0x80) ? cd.fad + ((u32(c[2] & 0x7F) << 16) | c[3]) : leadOut;
      cd.status = 3;
      cd.reading = 1;
      const TrackAt t = FindTrack(discTracks, cd.fad);
      // The reply to this command carries code 4, while later reports carry the 3 stored in
      // status.
      r[0] = 0x0480;
      r[1] = static_cast<u16>((t.ctrlAdr << 8) | t.number);
      r[2] = static_cast<u16>(0x0100 | ((cd.fad >> 16) & 0xFF));
      r[3] = static_cast<u16>(cd.fad & 0xFFFF);
      break;
    }
    case 0x11: {
      cd.reading = 0;
      const u32 p = (u32(c[0] & 0xFF) << 16) | c[1];
      if (p != 0xFFFFFF) {
        if (c[0] & 0x80) {
          cd.fad = p & 0x7FFFFF;
        } else if (p == 0) {
          cd.status = 2;
          CdReport(2);
          break;
        }
      }
      cd.status = 1;
      CdReport(1);
      break;
    }
    case 0x48:
      cd.bufferCount = 0;
      cd.HIRQ &= static_cast<u16>(~0x08);
      if (cd.status != 2) CdResumeIfRoom();
      CdReport(cd.status);
      hirq = 0x41;
      break;
    case 0x50:
      r[0] = static_cast<u16>(st << 8);
      r[1] = static_cast<u16>(CdBlock::kBufferSectors - cd.bufferCount);
      r[2] = 0x1800;
      r[3] = CdBlock::kBufferSectors;
      break;
    case 0x51:
      r[0] = static_cast<u16>(st << 8);
      r[1] = r[2] = 0;
      r[3] = static_cast<u16>(cd.bufferCount);
      break;
    case 0x52: {
      u32 first = 0, count = 0;
      CdSectorRange(first, count);
      // Kept for command 0x53 to report: three sectors give 3072 words.
      cd.actualSize = count * CdBlock::kSectorWords;
      CdReport(st);
      hirq = 0x41;
      break;
    }
    case 0x53:
      r[0] = static_cast<u16>((st << 8) | ((cd.actualSize >> 16) & 0xFF));
      r[1] = static_cast<u16>(cd.actualSize & 0xFFFF);
      r[2] = r[3] = 0;
      break;
    case 0x54: {
      u32 first = 0, count = 0;
      CdSectorRange(first, count);
      // With nothing selected, `first` can equal bufferCount, which is one past the array when the
      // buffer is full.
      const u32 f = count ? cd.bufferFads[first] : 0;
      r[0] = static_cast<u16>((st << 8) | ((f >> 16) & 0xFF));
      r[1] = static_cast<u16>(f & 0xFFFF);
      r[2] = r[3] = 0;
      hirq = 0x41;
      break;
    }
    case 0x61:
    case 0x62:
    case 0x63: {
      u32 first = 0, count = 0;
      CdSectorRange(first, count);
      // 0x63 does both steps, and the copy must come first because deleting shifts the entries.
      if (k != 0x62) getSectors(first, count);
      if (k != 0x61) deleteSectors(first, count);
      CdReport(cd.status);
      hirq = k == 0x62 ? 0x81 : 0x03;
      break;
    }
    case 0x75:
      CdReport(st);
      hirq = 0x201;
      break;
    default:
      if (!g_unknownReported[k]) {
        g_unknownReported[k] = true;
        std::fprintf(stderr,
                     "CD drive: command %02X is not one this machine knows (%04X %04X %04X %04X)\n",
                     k, c[0], c[1], c[2], c[3]);
      }
      CdReport(st);
      break;
  }

  cd.HIRQ |= hirq;
  cd.periodicOn = 0;  // the response stays until the CPU reads CR4
  if (CdTraceOn()) {
    std::fprintf(stderr, "cd cmd %04X %04X %04X %04X -> %04X %04X %04X %04X (HIRQ %04X)\n", c[0],
                 c[1], c[2], c[3], r[0], r[1], r[2], r[3], cd.HIRQ);
  }
}

void Machine::CdPeriodic() {
  // Stepping from the previous due time, not from `now`, keeps a late call from shifting later
  // ticks.
  cd.cdTickTime += clockHz / 150;
  cd.HIRQ |= 0x0400;
  // Made before this tick's sector is stored, so the report shows the position before it advances.
  if (cd.periodicOn) CdReport(static_cast<u8>(cd.status | 0x20));
  if (cd.reading) {
    if (cd.fad < cd.endFad) {
      if (cd.bufferCount >= CdBlock::kBufferSectors) {
        // A play started with a full buffer: nothing can be stored until sectors are freed.
        cd.reading = 0;
        cd.HIRQ |= 0x08;
      } else {
        // At most one sector is stored per tick. The end of the range is tested before the full
        // buffer, so a last sector that also fills slot 200 pauses the drive with 0x10 and does
        // not raise 0x08.
        cd.bufferFads[cd.bufferCount++] = cd.fad++;
        cd.HIRQ |= 0x04;
        if (cd.fad >= cd.endFad) {
          cd.reading = 0;
          cd.status = 1;
          cd.HIRQ |= 0x10;
        } else if (cd.bufferCount == CdBlock::kBufferSectors) {
          cd.reading = 0;
          cd.HIRQ |= 0x08;
        }
      }
    } else {
      // An empty play range stores nothing and pauses at the first tick.
      cd.reading = 0;
      cd.status = 1;
      cd.HIRQ |= 0x10;
    }
  }
  ++g_activity[0];
}

}  // namespace nemrecomp::machine
