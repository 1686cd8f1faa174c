// What is particular to this game beyond its translated code: the replaced library routines, the
// music table and the other discs that can stand in for it, the unlock feature and the save it
// patches, the modes, the pictures and the hooks around every frame.
#include <cstdio>
#include <string>
#include <vector>

#include "console/game_side/game_definition.h"
#include "console/game_side/routine_replacements.h"
#include "console/runtime/runtime.h"
#include "game/game_hooks.h"
#include "game/registration.h"
#include "game/release.h"
#include "game/routines.h"

namespace nemrecomp {

namespace {

namespace sh = shared;

std::vector<MusicRow> MusicTable() {
  std::vector<MusicRow> rows = {{2, "you_win_1", "Winner's fanfare 1"}, {3, "you_win_2", "Winner's fanfare 2"},
                                {4, "you_win_3", "Winner's fanfare 3"}, {5, "you_win_4", "Winner's fanfare 4"},
                                {6, "you_lose", "Loser's tune"},        {7, "continue", "Continue"},
                                {8, "selector", "Character select"}};
  // The rows keep pointers to their texts: those of the guest songs live as long as the process.
  static const std::vector<std::pair<std::string, std::string>> guests = [] {
    std::vector<std::pair<std::string, std::string>> g;
    for (int track = 9; track <= 42; ++track) {
      char key[16];
      std::snprintf(key, sizeof key, "guest_%02d", track);
      g.emplace_back(key, "Guest song " + std::to_string(track));
    }
    return g;
  }();
  for (int track = 9; track <= 42; ++track) {
    const auto& [key, description] = guests[size_t(track - 9)];
    rows.push_back({track, key.c_str(), description.c_str()});
  }
  return rows;
}

std::vector<OtherDisc::Track> Tracks(u32 firstGame, const std::vector<u32>& discTracks) {
  std::vector<OtherDisc::Track> tracks;
  for (size_t i = 0; i < discTracks.size(); ++i) tracks.push_back({firstGame + u32(i), discTracks[i]});
  return tracks;
}

std::vector<OtherDisc> OtherDiscs() {
  const char* amber = "Guest Game Amber's stage music, at full length, from its own disc.";
  return {
      {"QX-40327", nullptr, "Guest Game Amber (USA, Europe)", amber, Tracks(11, {7, 8, 9, 10, 11, 12, 13, 14, 15})},
      {"HN-5308", nullptr, "Guest Game Amber (Japan)", amber, Tracks(11, {9, 10, 11, 12, 13, 14, 15, 16, 17})},
      {nullptr, "GUEST GAME CAROL", "Guest Game Carol",
       "The arcade music of Guest Game Carol's stages, at full length, from its own disc.",
       Tracks(23, {28, 21, 32, 22, 23, 24, 25, 26, 29, 31, 27, 30})},
  };
}

bool SceneProbe() {
  const u8* a = Ram(0x060695DC);
  const u8* b = Ram(0x06080B1C);
  if (!a || !b) return false;
  auto word = [](const u8* p) { return (u32(p[0]) << 24) | (u32(p[1]) << 16) | (u32(p[2]) << 8) | p[3]; };
  return word(a) == 2 && word(b) == 1;
}

void AfterFrame() {
  sh::WidenTarnPanelLimits({0x06020BC4, 0x06020CD0, 0x06021F76, 0x060220E6});
  ModesAfterFrame();
}

void GameState(Archive& ar) {
  sh::State(ar);
  ModesState(ar);
}

}  // namespace

void RegisterGame() {
  // The lists it fills are the process's: a second Port or a second attach must not add them again.
  static bool registered = false;
  if (registered) return;
  registered = true;
  for (const routines::Placed& p : routines::Table()) sh::Register(p.Routine(), p.address, p.name);

  Game& game = *TheGame();
  game.music = MusicTable();
  game.otherDiscs = OtherDiscs();

  RegisterPictures();

  game.features.push_back({"unlock_all", "Cheats", "Unlock everything",
                           "Every character, course and extra option, without playing for them. Your own save is kept "
                           "as it is: turned off, the game has what you have unlocked. From the next start or reset.",
                           0,
                           {}});
  game.unlockFeature = "unlock_all";
  game.saveName = "KESTRUNE_KN";
  game.unlockPatches = {{168, 4, 0, 0xFFFFFFFF, nullptr}, {258, 2, 0, 0x07F0, nullptr}, {389, 1, 0, 1, nullptr},
                        {390, 1, 0, 1, nullptr},          {391, 1, 0, 1, nullptr},      {392, 1, 0, 1, nullptr}};

  RegisterModes();
  sh::MusicCarriesOn();

  game.afterFrame = &AfterFrame;
  game.programLoaded = &release::TakeRoutineDigests;
  game.sceneProbe = &SceneProbe;
  game.state = &GameState;
}

}  // namespace nemrecomp
