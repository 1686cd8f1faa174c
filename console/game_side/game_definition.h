// console/game_side: what the runtime offers a game: its definition, features, HUD records, routine
// replacements, the lift check and the end-of-run reports.
//
// The one description of the game the runtime runs: its features, music, pictures, unlock rows and
// the hooks the port, the menus, the window and online play call. The game's registration fills it
// once at start-up; everyone else reads it. A hook that is absent is null: test before calling.
#pragma once

#include <array>
#include <functional>
#include <string>
#include <utility>
#include <vector>

#include "console/archive.h"
#include "console/game_side/routine_digests.h"
#include "console/types.h"

namespace nemrecomp {

// Bits of Feature::flags.
inline constexpr u32 kFeatureEnhanced = 0x02;     // on under the "enhanced" preset
inline constexpr u32 kFeatureExclusive = 0x04;    // turning it on turns off the others of its page
inline constexpr u32 kFeatureFixed = 0x08;        // always 0, never written
inline constexpr u32 kFeatureLauncherIni = 0x10;  // also written to [video] of launcher.ini
inline constexpr u32 kFeatureTrainingAid = 0x20;  // gated by Game::trainingAidsAllowed; kept off online
inline constexpr u32 kFeatureLauncherWide = 0x100000;

struct Feature {
  const char* key = "";  // the settings key
  const char* page = "";
  const char* title = "";
  const char* help = "";
  u32 flags = 0;
  std::vector<std::string> choices;  // empty for an on/off feature
};

struct MusicRow {
  s32 track = 0;  // the disc's CD audio track
  const char* key = "";
  const char* description = "";
};

struct OtherDisc {
  struct Track {
    u32 gameTrack = 0;
    u32 discTrack = 0;
  };
  const char* productNumber = nullptr;  // a disc is this one when its product number begins with it
  const char* headerTitle = nullptr;    // else when its header title equals this
  const char* name = "";
  const char* description = "";
  std::vector<Track> tracks;
};

// One of the game's own menu pages.
struct GamePage {
  const char* name = "";
  const char* parent = "";
  const char* note = "";
};

// A field of the game's save that the unlock feature raises.
struct UnlockPatch {
  u32 offset = 0;  // byte offset in the save's data
  u8 width = 1;    // 1 to 4 bytes, big-endian
  u8 additive = 0;  // 0: value is a mask to OR in; else a minimum count
  u32 value = 0;
  const char* feature = nullptr;  // when set, applies only while that feature is on
};

using WideSplit = std::array<u32, 5>;

// What the port hands the game's picture export.
struct PictureExport {
  // One screen of big-endian 16-bit console pixels, rows stride pixels apart.
  std::function<void(const std::string& name, const u8* pixels, int width, int height, int stride)> picture;
  // One file to write unchanged as name + "." + extension.
  std::function<void(const std::string& name, const std::vector<u8>& bytes, const std::string& extension)> file;
};

struct Game {
  std::vector<Feature> features;  // registration order
  std::vector<MusicRow> music;
  std::vector<OtherDisc> otherDiscs;
  std::vector<GamePage> pages;
  void (*exportPictures)(PictureExport&) = nullptr;
  const char* unlockFeature = nullptr;
  const char* saveName = nullptr;
  std::vector<UnlockPatch> unlockPatches;
  std::vector<WideSplit> wideSplits;
  bool (*wideSplitsOn)() = nullptr;  // absent: true
  bool (*sceneProbe)() = nullptr;    // absent: false
  void (*afterFrame)() = nullptr;
  // Once the disc's program file is read, before the game runs: what the game takes from it.
  void (*programLoaded)(const LoadedProgram&) = nullptr;
  void (*state)(Archive&) = nullptr;
  bool (*trainingAidsAllowed)() = nullptr;
  bool (*runAheadBlocked)() = nullptr;
  int (*matchResult)() = nullptr;  // absent: -1
  int (*versus)() = nullptr;       // absent: 0
  bool (*menuKey)() = nullptr;     // true when the game wants the O key itself
};

// The one game definition, made on first use.
Game* TheGame();

// Host pointer into guest work RAM (high or low, mirrors included); null elsewhere and while the
// machine's RAM is not there.
u8* Ram(u32 address);

}  // namespace nemrecomp
