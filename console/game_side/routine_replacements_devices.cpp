// The CD audio calls answered by the host's CD audio player, the peripheral-controller command
// answered with a deterministic clock and the host's pads, and the game's pad reader.
#include <cstdio>
#include <cstdlib>
#include <cstring>

#include "console/game_side/features.h"
#include "console/game_side/routine_replacements.h"
#include "console/game_side/routine_replacements_internal.h"
#include "console/runtime/host_callbacks.h"
#include "console/sound/music.h"

namespace nemrecomp::shared {

namespace {

bool EnvOn(const char* name) { return std::getenv(name) != nullptr; }

// The variable is looked up on the first call and the answer kept, so setting it later in the run
// changes nothing.
bool LogMusic() {
  static const bool on = EnvOn("NEMRECOMP_LOG_MUSIC");
  return on;
}

bool PerCheck() {
  static const bool on = EnvOn("NEMRECOMP_PER_CHECK");
  return on;
}

// Answers a guest call in the host: result 0 in R0, then a return charged with the given cycles.
// The true it passes back marks the call as handled; the replacements return false to leave the
// call to the guest's own routine.
bool Complete(Guest& g, u64 cycles) {
  g.R(0) = 0;
  g.Return(cycles);
  return true;
}

// R4 points at the play request: start type at +0, start track at +4, end type at +8, end track at
// +12 and mode at +16. Type 2 names a track.
bool CdPlay(Guest& g) {
  const u32 r = g.R(4);
  const u32 startType = g.Read32(r);
  const int startTrack = g.Read8(r + 4);
  const u32 endType = g.Read32(r + 8);
  // An end that is not given as a track makes the range one track long: start track 5 with another
  // end type plays 5-5.
  const int endTrack = endType == 2 ? g.Read8(r + 12) : startTrack;
  const u8 mode = g.Read8(r + 16);
  if (startType == 2) {
    if (LogMusic())
      std::fprintf(stderr, "music: track %d-%d mode %02X (asked from %08X)\n", startTrack, endTrack, mode, g.PR());
    const bool audio = music::IsAudioTrack(startTrack);
    // With the feature on, asking again for the range already playing counts as success without
    // restarting it.
    if (audio && FeatureOn(kMusicCarriesOn) && music::IsPlaying(startTrack, endTrack)) return Complete(g, 300);
    // A data track is left to the guest's routine, but host music must stop first or it would go
    // on sounding over that request.
    if (!audio) {
      music::Stop();
      return false;
    }
    // Mode 0xFF is passed on as 0; other values keep their low four bits, so 0x7F gives 15.
    music::Play(startTrack, endTrack, mode == 0xFF ? 0 : mode & 15);
    return Complete(g, 300);
  }
  if (startType == 3) {
    // Start type 3 continues music that CdSeek paused. In any other state the host stops and the
    // guest's routine takes the request.
    if (music::GetState() == music::kPaused) {
      music::Resume();
      return Complete(g, 300);
    }
    music::Stop();
    return false;
  }
  music::Stop();
  return false;
}

bool CdSeek(Guest& g) {
  // While the host plays nothing, the seek concerns the emulated drive and goes to the guest's
  // routine.
  if (music::GetState() == music::kStopped) return false;
  const u32 type = g.Read32(g.R(4));
  if (type == 3) {
    music::Pause();
    return Complete(g, 300);
  }
  music::Stop();
  // Type 0 is complete once the music has stopped; a seek to a real position must still reach the
  // guest's routine.
  if (type == 0) return Complete(g, 300);
  return false;
}

bool CdGetCurStat(Guest& g) {
  const int state = music::GetState();
  // The host's position is reported just while it is playing or paused; otherwise the guest's
  // routine reports the drive's own state.
  if (state == music::kStopped) return false;
  const u32 r = g.R(4);
  g.Write8(r, state == music::kPlaying ? 3 : 1);
  g.Write8(r + 4, 0);
  g.Write8(r + 5, 1);
  g.Write8(r + 6, u8(music::CurrentTrack()));
  g.Write8(r + 7, 1);
  g.Write32(r + 8, music::CurrentSector());
  return Complete(g, 300);
}

// ---- The peripheral controller ------------------------------------------------------------------

struct Peripheral {
  u8 resetDisabled = 0;
  u8 soundOff = 0;
  u64 requests = 0;
};
Peripheral g_per;

// What the host would have answered to one request, kept until the next one, when the chip's own
// answer can be read from guest memory, plus the running totals.
struct Check {
  u8 pending = 0;
  u8 statusValid = 0;
  u8 status[20] = {};
  u8 pads[32] = {};
  u8 statusRegister = 0;
  u64 checked = 0, statusDiffers = 0, layoutDiffers = 0, buttonsDiffer = 0;
};
Check g_check;

// Packs two decimal digits into a byte: 59 becomes 0x59. The value must be below 100.
u8 Bcd(unsigned v) { return u8(((v / 10) << 4) | (v % 10)); }

bool Leap(unsigned y) { return (y % 4 == 0 && y % 100 != 0) || y % 400 == 0; }

// The 20-byte status area for the clock after `requests` requests; bytes 1-3 and 11 stay 0.
void StatusArea(u64 requests, u8 out[20]) {
  std::memset(out, 0, 20);
  // Time runs in units of 1/60000 second and each request adds 1001 of them, so 60 requests make
  // 60060 units, or 1.001 seconds. No host clock is read, so equal request counts give equal
  // times.
  const u64 t = requests * 1001;
  // One day is 86400 * 60000 = 5184000000 units.
  u64 days = t / 5184000000ull;
  const u64 secondOfDay = (t / 60000) % 86400;
  // Day 0 is 1 January 1994, a Saturday, hence the 6 with Sunday as 0.
  const unsigned weekday = unsigned((days + 6) % 7);
  unsigned year = 1994, month = 1;
  static const unsigned kMonthDays[12] = {31, 28, 31, 30, 31, 30, 31, 31, 30, 31, 30, 31};
  // Takes whole years off the day count, leaving a zero-based day of the year: 365 becomes day 0
  // of 1995.
  for (;;) {
    const unsigned yearDays = Leap(year) ? 366 : 365;
    if (days < yearDays) break;
    days -= yearDays;
    ++year;
  }
  for (;;) {
    const unsigned length = kMonthDays[month - 1] + (month == 2 && Leap(year) ? 1 : 0);
    if (days < length) break;
    days -= length;
    ++month;
  }
  const unsigned day = unsigned(days) + 1;
  out[0] = u8(0x80 | (g_per.resetDisabled ? 0x40 : 0));
  out[4] = Bcd(year / 100);
  out[5] = Bcd(year % 100);
  // Weekday in the high four bits and month in the low four: a Saturday in January is 0x61, and
  // December still fits as 0xC.
  out[6] = u8(weekday * 16 + month);
  out[7] = Bcd(day);
  out[8] = Bcd(unsigned(secondOfDay / 3600));
  out[9] = Bcd(unsigned(secondOfDay / 60 % 60));
  out[10] = Bcd(unsigned(secondOfDay % 60));
  out[13] = 4;
  out[14] = u8(0x7C | (g_per.soundOff ? 1 : 0));
}

// Two four-byte pad entries, the rest filled with 0xFF. Buttons are inverted, a pressed one
// reading 0: a pad word of 0x0800 gives 0xF7 and 0xFF. The lowest three bits of the last byte are
// held at 1.
void PadRecord(u8 out[32]) {
  std::memset(out, 0xFF, 32);
  for (int pad = 0; pad < 2; ++pad) {
    const u16 word = ReadPad(pad);
    u8* p = out + 4 * pad;
    p[0] = 0xF1;
    p[1] = 0x02;
    p[2] = u8(~(word >> 8));
    p[3] = u8(~word | 7);
  }
}

void CompareWithChip(Guest& g, u32 P, u32 L) {
  Check& c = g_check;
  c.pending = 0;
  ++c.checked;
  const u8 sr = g.Read8(L - 6);
  bool statusDiffers = false, layoutDiffers = sr != c.statusRegister, buttonsDiffer = false;
  u8 status[20];
  for (u32 i = 0; i < 20; ++i) status[i] = g.Read8(P + 0x30C + i);
  // Bytes 4 to 10 carry the date and time, which the chip takes from another clock, so they are
  // left out of the comparison.
  if (c.statusValid)
    for (u32 i = 0; i < 20; ++i)
      if ((i <= 3 || i >= 11) && status[i] != c.status[i]) statusDiffers = true;
  const u32 buffer = g.Read32(P + 0x2E0);
  u8 pads[32];
  for (u32 i = 0; i < 32; ++i) pads[i] = g.Read8(buffer + i);
  for (u32 i = 0; i < 32; ++i) {
    if (pads[i] == c.pads[i]) continue;
    if (i == 2 || i == 3 || i == 6 || i == 7)
      buttonsDiffer = true;
    else
      layoutDiffers = true;
  }
  // The total is raised further down, so this prints for the first eight button differences.
  if (buttonsDiffer && c.buttonsDiffer < 8)
    std::fprintf(stderr, "peripherals: buttons %02X %02X %02X %02X chip, %02X %02X %02X %02X here\n", pads[2], pads[3],
                 pads[6], pads[7], c.pads[2], c.pads[3], c.pads[6], c.pads[7]);
  c.statusDiffers += statusDiffers;
  c.layoutDiffers += layoutDiffers;
  c.buttonsDiffer += buttonsDiffer;
  // Both totals are already raised here, and a request that differs in both ways uses up two of
  // the five reports.
  if ((statusDiffers || layoutDiffers) && c.statusDiffers + c.layoutDiffers <= 5) {
    std::fprintf(stderr, "peripherals: differs: status");
    for (u32 i = 0; i < 20; ++i) std::fprintf(stderr, " %02X/%02X", status[i], c.status[i]);
    std::fprintf(stderr, " raw");
    for (u32 i = 0; i < 10; ++i) std::fprintf(stderr, " %02X/%02X", pads[i], c.pads[i]);
    std::fprintf(stderr, " sr %02X/%02X (chip/here)\n", sr, c.statusRegister);
  }
}

bool PerSendCommand(Guest& g) {
  const u32 command = g.R(4);
  switch (g.Read8(command)) {
    // These four commands are noted for the status area and still passed on to the guest's
    // routine.
    case 0x06: g_per.soundOff = 0; return false;
    case 0x07: g_per.soundOff = 1; return false;
    case 0x19: g_per.resetDisabled = 0; return false;
    case 0x1A: g_per.resetDisabled = 1; return false;
    case 0x10: break;
    default: return false;
  }
  if (g.Read8(command + 2) != 4) return false;
  const u32 P = g.PC();
  const u32 L = g.Read32(P + 0x210);
  // The earlier prediction must be compared before this request overwrites it and before the
  // guest's buffers are filled again.
  if (PerCheck() && g_check.pending) CompareWithChip(g, P, L);

  const u32 parameter = g.Read32(L - 0x1C);
  const bool status = (parameter >> 24) == 1;
  const bool pads = (parameter & (1u << 19)) != 0;
  if (!status && !pads) return false;
  // Advances the clock by one step, in checking mode too, so both modes see the same times.
  ++g_per.requests;
  u8 F = g.Read8(L - 5);
  u8 area[20] = {};
  u8 sr = 0;
  if (status) {
    StatusArea(g_per.requests, area);
    sr = 0x40;
    // This bit is flipped just when status and pads are asked for together.
    if (pads) F ^= 0x80;
  }
  u8 record[32];
  std::memset(record, 0xFF, sizeof record);
  if (pads) {
    PadRecord(record);
    sr = 0xC0;
    F |= 0x40;
  }
  // Checking mode stores the answer without touching guest memory and lets the chip do the work;
  // the next request compares the two.
  if (PerCheck()) {
    g_check.pending = 1;
    g_check.statusValid = status;
    std::memcpy(g_check.status, area, 20);
    std::memcpy(g_check.pads, record, 32);
    g_check.statusRegister = sr;
    return false;
  }
  if (status) {
    for (u32 i = 0; i < 20; ++i)
      if (!((i >= 1 && i <= 3) || i == 11)) g.Write8(P + 0x30C + i, area[i]);
  }
  if (pads) {
    const u32 offset = g.Read32(L - 0x28);
    // The record is appended at the guest's running offset, which then moves on by 32. With a
    // larger offset the record is dropped, though the registers below are still updated.
    if (offset <= 511) {
      const u32 buffer = g.Read32(P + 0x2E0);
      for (u32 i = 0; i < 32; ++i) g.Write8(buffer + offset + i, record[i]);
      g.Write32(L - 0x28, offset + 32);
    }
  }
  g.Write8(L - 6, sr);
  g.Write8(L - 5, F);
  g.Write8(L - 11, u8(g.Read8(L - 11) | 0x80));
  return Complete(g, 200);
}

// Each pad has a block 0x18 bytes apart: current buttons at +2, newly pressed at +4, previous at
// +6. The old word must be read before +2 is overwritten. Going from 0x0001 to 0x0003 gives 0x0002
// as newly pressed.
bool TarnReadPads(Guest& g) {
  const u32 A = g.Read32(g.PC() + 0x48);
  for (int n = 1; n <= 2; ++n) {
    const u32 base = A + (n == 1 ? 0 : 0x18);
    const u16 old = g.Read16(base + 2);
    const u16 now = ReadPad(n - 1);
    g.Write16(base + 6, old);
    g.Write16(base + 2, now);
    g.Write16(base + 4, u16(now & ~old));
  }
  g.Return(40);
  return true;
}

}  // namespace

const Replacement kCdPlay{"CdPlay", &CdPlay};
const Replacement kCdSeek{"CdSeek", &CdSeek};
const Replacement kCdGetCurStat{"GetCurStat", &CdGetCurStat};
const Replacement kPerSendCommand{"SendCommand", &PerSendCommand};
const Replacement kTarnReadPads{"ReadPads", &TarnReadPads};

// The order of the values is the layout of the saved data, so reading and writing share it. A
// prediction made before a load belongs to another moment of the game and cannot be compared
// afterwards.
void PeripheralState(Archive& ar) {
  ar.Value(g_per.resetDisabled);
  ar.Value(g_per.soundOff);
  ar.Value(g_per.requests);
  if (ar.Reading()) g_check.pending = 0;
}

void PeripheralSummary() {
  const Check& c = g_check;
  if (!c.checked) return;
  std::fprintf(stderr,
               "peripherals: %llu requests checked against the chip: status differs in %llu, the controller data's "
               "layout in %llu, buttons in %llu\n",
               (unsigned long long)c.checked, (unsigned long long)c.statusDiffers, (unsigned long long)c.layoutDiffers,
               (unsigned long long)c.buttonsDiffer);
}

}  // namespace nemrecomp::shared
