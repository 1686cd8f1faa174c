// Host replacements of routines of the game's libraries: its file system and whole-file loader,
// its CD audio calls, the peripheral-controller command and its pad reader. Each runs in place of
// the game's copy while the guest bytes there match, and may decline, leaving the game's own
// routine to run on the emulated hardware.
#pragma once

#include <vector>

#include "console/archive.h"
#include "console/runtime/guest.h"
#include "console/types.h"

namespace nemrecomp::shared {

struct Routine {
  const char* name;
  u32 size;  // bytes of the game's routine
  u64 hash;  // FNV-1a 64 of those bytes
  bool (*function)(Guest&);
};

// A host replacement of one of the game's library routines. The game says where its copy lies,
// how long it is and its digest (game/routines.h); `Routine` joins the two for registration.
struct Replacement {
  const char* name;
  bool (*function)(Guest&);
};

extern const Replacement kGfsOpen;
extern const Replacement kGfsStart;
extern const Replacement kGfsPoll;
extern const Replacement kGfsClose;
extern const Replacement kTarnLoadFile;
extern const Replacement kCdPlay;
extern const Replacement kCdSeek;
extern const Replacement kCdGetCurStat;
extern const Replacement kPerSendCommand;
extern const Replacement kTarnReadPads;

// Registers the routine as a lift at `address`, named `name` (null: the routine's own name).
void Register(const Routine& routine, u32 address, const char* name = nullptr);

// The poll routine asks this whether a call only looks at the status (true) or consumes the
// completion; null means every poll consumes.
void PollOnlyLooks(bool (*looks)(Guest&));

// The replacements' part of a save state: the open files and the peripheral controller's flags
// and clock.
void State(Archive& ar);

// The feature the CD audio replacement reads to keep the stage's music going between rounds.
inline constexpr const char* kMusicCarriesOn = "music_carries_on";

}  // namespace nemrecomp::shared
