// Host replacements of routines of the game's libraries: its file system and whole-file loader,
// its CD audio calls, the peripheral-controller command and its pad reader. Each runs in place of
// the game's copy while the guest bytes there match, and may decline, leaving the game's own
// routine to run on the emulated hardware.
#pragma once

#include <vector>

#include "console/archive.h"
#include "console/guest.h"
#include "console/types.h"

namespace nemrecomp::shared {

struct Routine {
  const char* name;
  u32 size;  // bytes of the game's routine
  u64 hash;  // FNV-1a 64 of those bytes
  bool (*function)(Guest&);
};

// The FNV-1a 64 digests of the game's own routines, as its program holds them at the addresses
// below. They can only come from the game's code; a digest that does not match leaves the game's
// routine in place.
namespace digest {
inline constexpr u64 kGfsOpen = 0;
inline constexpr u64 kGfsStart = 0;
inline constexpr u64 kGfsPoll = 0;
inline constexpr u64 kGfsClose = 0;
inline constexpr u64 kTarnLoadFile = 0;
inline constexpr u64 kCdPlay = 0;
inline constexpr u64 kCdSeek = 0;
inline constexpr u64 kCdGetCurStat = 0;
inline constexpr u64 kPerSendCommand = 0;
inline constexpr u64 kTarnReadPads = 0;
inline constexpr u64 kFightSetup = 0;  // the game's fight set-up, which the modes watch
}  // namespace digest

// Where the game keeps them.
namespace address {
inline constexpr u32 kGfsOpen = 0x060483BC;
inline constexpr u32 kGfsStart = 0x06048664;
inline constexpr u32 kGfsPoll = 0x060489D8;
inline constexpr u32 kGfsClose = 0x0604894C;
inline constexpr u32 kTarnLoadFile = 0x0602DE3C;
inline constexpr u32 kCdPlay = 0x06047F50;
inline constexpr u32 kCdSeek = 0x06048014;
inline constexpr u32 kCdGetCurStat = 0x060479C8;
inline constexpr u32 kPerSendCommand = 0x0605C458;
inline constexpr u32 kPerSendCommandMovie = 0x060D4510;
inline constexpr u32 kTarnReadPads = 0x0602F168;
inline constexpr u32 kFightSetup = 0x06044D28;
}  // namespace address

extern const Routine kGfsOpen;
extern const Routine kGfsStart;
extern const Routine kGfsPoll;
extern const Routine kGfsClose;
extern const Routine kTarnLoadFile;
extern const Routine kCdPlay;
extern const Routine kCdSeek;
extern const Routine kCdGetCurStat;
extern const Routine kPerSendCommand;
extern const Routine kTarnReadPads;

// Registers the routine as a lift at `address`, named `name` (null: the routine's own name).
void Register(const Routine& routine, u32 address, const char* name = nullptr);

// The poll routine asks this whether a call only looks at the status (true) or consumes the
// completion; null means every poll consumes.
void PollOnlyLooks(bool (*looks)(Guest&));

// The replacements' part of a save state: the open files and the peripheral controller's flags
// and clock.
void State(Archive& ar);

// The feature that keeps the stage's music going between rounds.
void MusicCarriesOn();

// The after-frame patch: raises the game's panel limits to fit a wide picture, or back to 224.
void WidenTarnPanelLimits(const std::vector<u32>& addresses);

}  // namespace nemrecomp::shared
