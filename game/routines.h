// The game's library routines that the console runtime replaces: where the game keeps each, how
// long it is and the FNV-1a 64 digest of its bytes. A digest that does not match what memory holds
// leaves the game's own routine in place.
#pragma once

#include <vector>

#include "console/game_side/routine_replacements.h"
#include "console/types.h"

namespace nemrecomp::routines {

// The digests can only come from the game's own code.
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

// One replaced routine where the game keeps it; `name` overrides the replacement's own.
struct Placed {
  const shared::Replacement* replacement;
  u32 address;
  u32 size;
  u64 digest;
  const char* name = nullptr;

  shared::Routine Routine() const { return {replacement->name, size, digest, replacement->function}; }
};

// Every replaced routine, in the order the game registers them.
inline const std::vector<Placed>& Table() {
  static const std::vector<Placed> table = {
      {&shared::kTarnLoadFile, address::kTarnLoadFile, 122, digest::kTarnLoadFile},
      {&shared::kTarnReadPads, address::kTarnReadPads, 68, digest::kTarnReadPads},
      {&shared::kGfsOpen, address::kGfsOpen, 64, digest::kGfsOpen},
      {&shared::kGfsStart, address::kGfsStart, 64, digest::kGfsStart},
      {&shared::kGfsPoll, address::kGfsPoll, 64, digest::kGfsPoll},
      {&shared::kGfsClose, address::kGfsClose, 64, digest::kGfsClose},
      {&shared::kCdPlay, address::kCdPlay, 68, digest::kCdPlay},
      {&shared::kCdSeek, address::kCdSeek, 38, digest::kCdSeek},
      {&shared::kCdGetCurStat, address::kCdGetCurStat, 68, digest::kCdGetCurStat},
      {&shared::kPerSendCommand, address::kPerSendCommand, 60, digest::kPerSendCommand},
      {&shared::kPerSendCommand, address::kPerSendCommandMovie, 60, digest::kPerSendCommand,
       "SendCommand (movie player)"},
  };
  return table;
}

}  // namespace nemrecomp::routines
