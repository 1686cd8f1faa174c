// The game's library routines that the console runtime replaces: where the game keeps each and how
// long it is. Their FNV-1a 64 digests come from the player's disc at start-up (release.h); a digest
// that does not match what memory holds leaves the game's own routine in place.
#pragma once

#include <vector>

#include "console/game_side/routine_replacements.h"
#include "console/types.h"

namespace nemrecomp::routines {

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

inline constexpr u32 kFightSetupSize = 48;  // the game's fight set-up, which the modes watch

// One replaced routine where the game keeps it; `name` overrides the replacement's own.
struct Placed {
  const shared::Replacement* replacement;
  u32 address;
  u32 size;
  const char* name = nullptr;

  // With digest 0 until the disc's program file gives the real one.
  shared::Routine Routine() const { return {replacement->name, size, 0, replacement->function}; }
};

// Every replaced routine, in the order the game registers them.
inline const std::vector<Placed>& Table() {
  static const std::vector<Placed> table = {
      {&shared::kTarnLoadFile, address::kTarnLoadFile, 122},
      {&shared::kTarnReadPads, address::kTarnReadPads, 68},
      {&shared::kGfsOpen, address::kGfsOpen, 64},
      {&shared::kGfsStart, address::kGfsStart, 64},
      {&shared::kGfsPoll, address::kGfsPoll, 64},
      {&shared::kGfsClose, address::kGfsClose, 64},
      {&shared::kCdPlay, address::kCdPlay, 68},
      {&shared::kCdSeek, address::kCdSeek, 38},
      {&shared::kCdGetCurStat, address::kCdGetCurStat, 68},
      {&shared::kPerSendCommand, address::kPerSendCommand, 60},
      {&shared::kPerSendCommand, address::kPerSendCommandMovie, 60,
       "SendCommand (movie player)"},
  };
  return table;
}

}  // namespace nemrecomp::routines
