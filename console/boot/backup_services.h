// The start-up program's backup memory library, served from the process-wide backup image: the
// entry points the game calls to check, format, list, read, write, verify and delete its saves, and
// the two date conversions.
#pragma once

#include <string>
#include <vector>

#include "console/types.h"

namespace nemrecomp::machine {
class SH2;
}

namespace nemrecomp::hle {

// One field of the game's save that the unlock feature raises while it is on.
struct UnlockRow {
  u32 offset = 0;  // byte offset in the save's data
  u8 width = 0;    // 1 to 4 bytes, big-endian
  u8 additive = 0; // 0: the value is a bit mask to OR in; else a minimum count
  u32 value = 0;
  bool applies = true;  // false while the row's own feature is off
};

// What the unlock patch needs of the game definition at the moment of a read or write.
struct UnlockPatchSettings {
  std::string saveName;  // empty: no patch
  bool configured = false;  // the game names an unlock feature
  bool featureOn = false;
  std::vector<UnlockRow> rows;
};
// Tests install their own; without one the game definition's rows apply.
using UnlockPatchSource = UnlockPatchSettings (*)();
void SetUnlockPatchSource(UnlockPatchSource source);

void BackupInitialise(machine::SH2& cpu);           // ROM 0x1050
void BackupService(machine::SH2& cpu, u32 service);  // ROM 0x1054 + 4 x service

// The date services' arithmetic: minutes after 1980-01-01 00:00.
struct GuestDate {
  u8 year = 0, month = 1, day = 1, hour = 0, minute = 0, weekday = 0;  // year after 1980
};
GuestDate MinutesToDate(u32 minutes);
u32 DateToMinutes(u8 year, u8 month, u8 day, u8 hour, u8 minute);

}  // namespace nemrecomp::hle
