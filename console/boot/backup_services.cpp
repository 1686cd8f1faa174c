/*
 * Answers the game's backup calls: arguments come from registers and guest memory, the work is
 * done on the shared image, and most services leave a status in R0. The unlock patch sits on that
 * path. A read raises chosen fields of the game's save and records by how much, a write takes the
 * recorded amounts off before storing, and a verify puts them back on the stored copy before
 * comparing. Write and verify therefore depend on the record left by an earlier read.
 */
#include "console/boot/backup_services.h"

#include "console/boot/backup_memory.h"
#include "console/boot/hle.h"
#include "console/game_side/features.h"
#include "console/game_side/game_definition.h"
#include "console/sh2/sh2.h"

namespace nemrecomp::hle {

namespace {

using machine::SH2;

UnlockPatchSource g_unlockSource = nullptr;

std::string GuestText(SH2& c, u32 address, size_t max) {
  std::string s;
  for (size_t i = 0; i < max; ++i) {
    const u8 b = c.Read8(address + u32(i));
    if (!b) break;
    s.push_back(char(b));
  }
  return s;
}

// Fills the rest of the field with zeros, so a field one byte longer than its text always ends in
// a zero.
void WriteGuestText(SH2& c, u32 address, const std::string& s, size_t field) {
  for (size_t i = 0; i < field; ++i) c.Write8(address + u32(i), i < s.size() ? u8(s[i]) : 0);
}

// Does no bounds check of its own; PatchApplies must have accepted the row first.
u32 Field(const std::vector<u8>& d, const UnlockRow& r) {
  u32 v = 0;
  for (u32 i = 0; i < r.width; ++i) v = (v << 8) | d[r.offset + i];
  return v;
}
void SetField(std::vector<u8>& d, const UnlockRow& r, u32 v) {
  for (u32 i = r.width; i-- > 0; v >>= 8) d[r.offset + i] = u8(v);
}
// Shifting a 32-bit value by 32 is undefined, so width 4 is handled apart. Width 2 gives 0xFFFF.
u32 WidthMask(const UnlockRow& r) { return r.width >= 4 ? 0xFFFFFFFFu : (1u << (8 * r.width)) - 1; }

// The patch applies to the game's own save when every row lies inside its data.
bool PatchApplies(const UnlockPatchSettings& p, const std::string& name, const std::vector<u8>& data) {
  if (p.saveName.empty() || !p.configured || name != p.saveName) return false;
  for (const UnlockRow& r : p.rows)
    if (r.width < 1 || r.width > 4 || u64(r.offset) + r.width > data.size()) return false;
  return true;
}

// The game definition's save name, unlock feature and rows, as they stand now.
UnlockPatchSettings FromGame() {
  UnlockPatchSettings p;
  const Game* g = TheGame();
  if (!g->saveName || !g->unlockFeature) return p;
  p.saveName = g->saveName;
  p.configured = true;
  p.featureOn = FeatureOn(g->unlockFeature);
  for (const UnlockPatch& row : g->unlockPatches)
    p.rows.push_back({row.offset, row.width, row.additive, row.value, !row.feature || FeatureOn(row.feature)});
  return p;
}

UnlockPatchSettings Patch() { return g_unlockSource ? g_unlockSource() : FromGame(); }

void PatchOnRead(const std::string& name, std::vector<u8>& data) {
  const UnlockPatchSettings p = Patch();
  if (!PatchApplies(p, name, data)) return;
  std::vector<u32>& kept = KeptUnlockValues();
  // Cleared even when the feature is off, so that a later write does not take off amounts from an
  // earlier read.
  kept.clear();
  if (!p.featureOn) return;
  for (const UnlockRow& r : p.rows) {
    if (!r.applies) {
      // A row that does not apply still gets an entry, because write and verify pair rows and
      // amounts by index.
      kept.push_back(0);
      continue;
    }
    const u32 f = Field(data, r);
    const u32 value = r.value & WidthMask(r);
    if (r.additive) {
      // A stored count of 3 with a minimum of 10 reaches the guest as 10, and 7 is kept.
      const u32 raised = std::max(value, f);
      SetField(data, r, raised);
      kept.push_back(raised - f);
    } else {
      SetField(data, r, f | value);
      // Only the bits this read added are kept, so bits the save already had survive the next
      // write. A mask of 0x0F over 0x05 keeps 0x0A.
      kept.push_back(value & ~f);
    }
  }
}

void PatchOnWrite(const std::string& name, std::vector<u8>& data) {
  const UnlockPatchSettings p = Patch();
  if (!PatchApplies(p, name, data)) return;
  const std::vector<u32>& kept = KeptUnlockValues();
  // A record with another number of entries does not belong to these rows, and the data is stored
  // as the guest gave it.
  if (p.rows.empty() || kept.size() != p.rows.size()) return;
  for (size_t i = 0; i < p.rows.size(); ++i) {
    const UnlockRow& r = p.rows[i];
    const u32 f = Field(data, r), k = kept[i];
    // If the guest raised the 10 it was shown to 12, taking off the kept 7 stores 5: the original
    // 3 and the 2 gained. A count that fell below the kept amount is stored as 0 instead of
    // wrapping.
    SetField(data, r, r.additive ? (f < k ? 0 : f - k) : (f & ~k));
  }
}

void PatchOnVerify(const std::string& name, std::vector<u8>& data) {
  const UnlockPatchSettings p = Patch();
  if (!PatchApplies(p, name, data)) return;
  const std::vector<u32>& kept = KeptUnlockValues();
  if (kept.size() != p.rows.size()) return;
  for (size_t i = 0; i < p.rows.size(); ++i) {
    const UnlockRow& r = p.rows[i];
    const u32 f = Field(data, r), k = kept[i];
    // Reverses the write: a stored 5 and the kept 7 make 12 again, to match the guest's buffer.
    SetField(data, r, r.additive ? f + k : (f | k));
  }
}

bool IsLeap(u32 year) { return (year % 4 == 0 && year % 100 != 0) || year % 400 == 0; }
u32 DaysInMonth(u32 year, u32 month) {
  static const u8 kDays[] = {31, 28, 31, 30, 31, 30, 31, 31, 30, 31, 30, 31};
  return month == 2 && IsLeap(year) ? 29 : kDays[month - 1];
}

void Status(SH2& c, const bup::BackupMemory& image) {
  const u32 used = image.GetUsedBlocks();
  const u32 total = u32(image.Image().size() / 64);
  // Damaged saves may name the same block twice, so the sum of used blocks can exceed the total.
  const u32 free = used > total ? 0 : total - used;
  const u32 per = (c.R[5] + 91) / 58;
  // A size near the 32-bit limit wraps in the line above and can make per 0, hence the guard on
  // the division.
  const u32 words[] = {u32(image.Image().size()), total, 64, free * 64, free, per ? free / per : 0};
  for (u32 i = 0; i < 6; ++i) c.Write32(c.R[6] + 4 * i, words[i]);
  c.R[0] = 0;
}

// R5 points to the save's record, R6 to its data, and a zero low byte in R7 permits overwriting.
// R0 becomes 0 when stored, 6 when the name is taken and 4 when there is no room.
void Write(SH2& c, bup::BackupMemory& image) {
  const u32 rec = c.R[5];
  bup::BackupFile f;
  f.name = GuestText(c, rec, 11);
  f.comment = GuestText(c, rec + 12, 10);
  f.language = c.Read8(rec + 23);
  f.date = c.Read32(rec + 24);
  const u32 size = c.Read32(rec + 28);
  // A save can never be larger than the image; a wild size is refused as "no room" before copying.
  if (size > image.Image().size()) {
    c.R[0] = 4;
    return;
  }
  f.data.resize(size);
  for (u32 i = 0; i < size; ++i) f.data[i] = c.Read8(c.R[6] + i);
  PatchOnWrite(f.name, f.data);
  const s32 r = image.Import(f, (c.R[7] & 0xFF) == 0);
  c.R[0] = r == 0 ? 0 : r == 2 ? 6 : 4;
}

void Read(SH2& c, bup::BackupMemory& image) {
  auto f = image.Export(GuestText(c, c.R[5], 11));
  if (!f) {
    c.R[0] = 5;
    return;
  }
  PatchOnRead(f->name, f->data);
  for (size_t i = 0; i < f->data.size(); ++i) c.Write8(c.R[6] + u32(i), f->data[i]);
  c.R[0] = 0;
}

// Lists the saves whose names start with the prefix; an empty prefix matches them all. At most n
// records of 36 bytes are written, but every match is counted. With 5 matches and room for 3, R0
// is -5, which tells the game how many records it needs.
void Directory(SH2& c, bup::BackupMemory& image) {
  const std::string prefix = GuestText(c, c.R[5], 11);
  const u32 n = c.R[6] & 0xFFFF;
  const u32 out = c.R[7];
  u32 count = 0;
  for (const bup::SaveInfo& s : image.List()) {
    if (s.name.compare(0, prefix.size(), prefix) != 0) continue;
    if (count < n) {
      const u32 rec = out + 36 * count;
      WriteGuestText(c, rec, s.name, 12);
      WriteGuestText(c, rec + 12, s.comment, 11);
      c.Write8(rec + 23, s.language);
      c.Write32(rec + 24, s.date);
      auto f = image.Export(s.name);
      // The length of the exported data is given, not the stored size field, which may claim more
      // than the blocks hold.
      c.Write32(rec + 28, f ? u32(f->data.size()) : 0);
      c.Write16(rec + 32, u16(s.blockCount));
    }
    ++count;
  }
  c.R[0] = count > n ? u32(-s32(count)) : count;
}

// R0 is 0 for equal data, 5 when the save is missing and 7 at the first byte that differs.
void Verify(SH2& c, bup::BackupMemory& image) {
  auto f = image.Export(GuestText(c, c.R[5], 11));
  if (!f) {
    c.R[0] = 5;
    return;
  }
  PatchOnVerify(f->name, f->data);
  for (size_t i = 0; i < f->data.size(); ++i)
    if (c.Read8(c.R[6] + u32(i)) != f->data[i]) {
      c.R[0] = 7;
      return;
    }
  c.R[0] = 0;
}

}  // namespace

void SetUnlockPatchSource(UnlockPatchSource source) { g_unlockSource = source; }

GuestDate MinutesToDate(u32 minutes) {
  GuestDate d;
  u32 days = minutes / 1440;
  // Day 0 was a Tuesday, so adding 2 numbers the week from Sunday as 0. Minute 86400 is day 60:
  // January and the leap February of 1980 use up 60 days, which gives 1 March, weekday 6.
  d.weekday = u8((days + 2) % 7);
  u32 year = 1980;
  while (days >= (IsLeap(year) ? 366u : 365u)) days -= IsLeap(year++) ? 366 : 365;
  u32 month = 1;
  while (days >= DaysInMonth(year, month)) days -= DaysInMonth(year, month++);
  d.year = u8(year - 1980);
  d.month = u8(month);
  d.day = u8(days + 1);
  d.hour = u8((minutes % 1440) / 60);
  d.minute = u8(minutes % 60);
  return d;
}

u32 DateToMinutes(u8 year, u8 month, u8 day, u8 hour, u8 minute) {
  const u32 y = 1980u + year;
  // The month is clamped because it becomes an index into the table of month lengths. A day beyond
  // the month's end simply runs on into the next month.
  const u32 m = month == 0 ? 1 : month > 12 ? 12 : month;
  const u32 dd = day == 0 ? 1 : day;
  u32 days = 0;
  for (u32 i = 1980; i < y; ++i) days += IsLeap(i) ? 366 : 365;
  for (u32 i = 1; i < m; ++i) days += DaysInMonth(y, i);
  return (days + dd - 1) * 1440 + u32(hour) * 60 + minute;
}

void BackupInitialise(SH2& c) {
  c.Write32(0x06000354, c.R[5]);
  c.Write32(c.R[5], c.R[4]);
  // These are the ten ROM addresses that BackupService answers, so a game calling through the
  // table arrives there.
  for (u32 k = 0; k < 10; ++k) c.Write32(c.R[5] + 4 + 4 * k, 0x1054 + 4 * k);
  const u16 halves[] = {1, 1, 0, 0, 0, 0};
  for (u32 i = 0; i < 6; ++i) c.Write16(c.R[6] + 2 * i, halves[i]);
  c.R[0] = 0;
}

void BackupService(SH2& c, u32 service) {
  // The date conversions come first because R4 holds their argument, while the other services
  // require it to be 0.
  if (service == 8) {
    const GuestDate d = MinutesToDate(c.R[4]);
    const u8 bytes[] = {d.year, d.month, d.day, d.hour, d.minute, d.weekday};
    for (u32 i = 0; i < 6; ++i) c.Write8(c.R[5] + i, bytes[i]);
    return;
  }
  if (service == 9) {
    u8 b[5];
    for (u32 i = 0; i < 5; ++i) b[i] = c.Read8(c.R[4] + i);
    c.R[0] = DateToMinutes(b[0], b[1], b[2], b[3], b[4]);
    return;
  }
  bup::BackupMemory& image = BackupImage();
  if (c.R[4] != 0 || image.Image().empty()) {
    c.R[0] = 1;
    return;
  }
  if (service == 0) {
    c.R[0] = 0;
    return;
  }
  // Formatting has to be possible without a valid header, since it is what writes one.
  if (service == 1) {
    image.Format();
    c.R[0] = 0;
    return;
  }
  if (!image.IsHeaderValid()) {
    c.R[0] = 2;
    return;
  }
  switch (service) {
    case 2: Status(c, image); break;
    case 3: Write(c, image); break;
    case 4: Read(c, image); break;
    case 5: c.R[0] = image.Delete(GuestText(c, c.R[5], 11)) ? 0 : 5; break;
    case 6: Directory(c, image); break;
    case 7: Verify(c, image); break;
    default: break;
  }
}

}  // namespace nemrecomp::hle
