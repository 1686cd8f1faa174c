// Team battle size, a random stage in 1P mode, the Survival stage and random outfits for the
// computer's fighter, all by the game's own state bytes in work RAM.
#include <string>
#include <vector>

#include "console/game_side/features.h"
#include "console/game_side/game_definition.h"
#include "console/game_side/routine_replacements.h"
#include "console/runtime/guest.h"
#include "game/registration.h"
#include "game/routines.h"

namespace nemrecomp {

namespace {

constexpr u32 kVersusComputer = 0x060E1001;
constexpr u32 kMode = 0x060E1002;  // 1 = 1P mode, 2 = Survival, 4 = Team battle
constexpr u32 kStage = 0x060E1005;
constexpr u32 kPlayerCharacter = 0x060E103C;
constexpr u32 kComputerCharacter = 0x060E103D;
constexpr u32 kPlayerOutfit = 0x060E1040;
constexpr u32 kComputerOutfit = 0x060E1041;
constexpr u32 kCharacters = 0x06081CA0;  // 28 bytes a character
constexpr u32 kStageUnlockBit = 0x0608E574;
constexpr u32 kUnlockedStages = 0x0609FAA8;
constexpr u32 kPicking = 0x06095B28;
constexpr u32 kRandomBytes = 0x060FFF3C;
constexpr u32 kLastCharacter = 30;

// Guest addresses of one team's fighter count and of the first of its eight slot bytes.
struct Team {
  u32 count;
  u32 slots;
};
constexpr Team kTeams[2] = {{0x06095B2E, 0x06095B10}, {0x06095B2F, 0x06095B19}};
constexpr u8 kEmpty = 0x20;

struct Modes {
  // 1 while TeamSize has a team's count raised to 8.
  u8 held[2] = {0, 0};
  u8 fightSetup = 0;
  // Must not be 0: the xorshift in Step would then stay at 0 for good.
  u32 random = 0x2545F491;
};
Modes g_modes;

// An address without memory reads as 0, and SetByte ignores it, so callers test Ram themselves
// only where that differs from a real 0.
u8 Byte(u32 a) {
  const u8* p = Ram(a);
  return p ? *p : 0;
}
void SetByte(u32 a, u8 v) {
  if (u8* p = Ram(a)) *p = v;
}
u16 Word(u32 a) { return u16((Byte(a) << 8) | Byte(a + 1)); }
u32 Long(u32 a) { return (u32(Word(a)) << 16) | Word(a + 2); }

void Step() {
  u32& x = g_modes.random;
  x ^= x << 13;
  x ^= x >> 17;
  x ^= x << 5;
}

// Needs n above 0. The game's three random bytes are mixed into the upper 24 bits, and the shift
// drops the low byte they do not reach.
size_t Pick(size_t n) {
  Step();
  const u32 t = (u32(Byte(kRandomBytes)) << 24) | (u32(Byte(kRandomBytes + 1)) << 16) | (u32(Byte(kRandomBytes + 2)) << 8);
  return ((g_modes.random ^ t) >> 8) % n;
}

// Makes a smaller team count as complete by raising the game's count from n to 8 once n fighters
// are picked. With n = 3, a count of 3 becomes 8; when the game then lowers it to 7, it is set to
// 2 and slot 2 is emptied, so the player is back to two picks.
void TeamSize() {
  const int v = FeatureValue("team_size");
  const u8* mode = Ram(kMode);
  const u8* picking = Ram(kPicking);
  // Value 0 is the game's own 8 against 8. Outside the team screen nothing may stay held, or the
  // next visit would begin with a stale flag.
  if (!mode || *mode != 4 || !picking || *picking != 1 || v <= 0 || v > 7) {
    g_modes.held[0] = g_modes.held[1] = 0;
    return;
  }
  const u32 n = u32(8 - v);
  for (int t = 0; t < 2; ++t) {
    const Team& team = kTeams[t];
    u8& held = g_modes.held[t];
    u8* count = Ram(team.count);
    if (!count) {
      held = 0;
    } else if (held) {
      if (*count <= 7) {
        held = 0;
        if (*count == 7) {
          *count = u8(n - 1);
          SetByte(team.slots + n - 1, kEmpty);
        }
      }
    } else if (*count == n) {
      // The count alone is not enough: exactly n of the eight slots must be filled too. Otherwise
      // the team is looked at again next frame.
      u32 filled = 0;
      for (u32 i = 0; i < 8; ++i) {
        const u8* slot = Ram(team.slots + i);
        if (!slot || *slot != kEmpty) ++filled;
      }
      if (filled == n) {
        *count = 8;
        held = 1;
      }
    }
  }
  // Runs every frame, after the check above, so a leftover in a slot past n delays the hold by a
  // frame at most.
  for (const Team& team : kTeams)
    for (u32 i = n; i < 8; ++i) SetByte(team.slots + i, kEmpty);
}

// Chooses among the stages 0 to 31 whose bit is set in the game's unlock mask, leaving out the
// current one. With no candidate the stage stays as it is.
void RandomStage() {
  const u8 s0 = Byte(kStage);
  const u32 unlocked = Long(kUnlockedStages);
  std::vector<u8> candidates;
  for (u32 s = 0; s < 32; ++s)
    if (s != s0 && (unlocked >> (Byte(kStageUnlockBit + s) % 32)) & 1) candidates.push_back(u8(s));
  if (!candidates.empty()) SetByte(kStage, candidates[Pick(candidates.size())]);
}

void ComputerOutfit() {
  const u8 p = Byte(kComputerCharacter);
  if (p > kLastCharacter) return;
  const u32 record = kCharacters + 28 * u32(p);
  // The four outfits are read from bytes 0 to 15 of the record, so both ends must be in memory.
  if (!Ram(record) || !Ram(record + 15)) return;
  u32 outfit[4];
  // Outfit k is a pair of words, at 2k and 8 + 2k; for k = 1 these are bytes 2 and 10.
  for (u32 k = 0; k < 4; ++k) outfit[k] = (u32(Word(record + 2 * k)) << 16) | Word(record + 8 + 2 * k);
  const bool sameCharacter = Byte(kPlayerCharacter) == p;
  const u8* worn = Ram(kPlayerOutfit);
  std::vector<u8> candidates;
  for (u32 k = 0; k < 4; ++k) {
    bool repeat = false;
    for (u32 j = 0; j < k; ++j) repeat |= outfit[j] == outfit[k];
    // Of identical outfits only the first is a candidate, so a look that is listed twice is not
    // picked more often.
    if (repeat) continue;
    // In a mirror match the outfit number the player wears is left out; an unreadable number
    // counts as 0.
    const bool wears = sameCharacter && (k == 0 ? (!worn || *worn == 0) : (worn && *worn == k));
    if (!wears) candidates.push_back(u8(k));
  }
  if (!candidates.empty()) SetByte(kComputerOutfit, candidates[Pick(candidates.size())]);
}

void FightSetup() {
  if (!g_modes.fightSetup) return;
  // Cleared before any test, so one setup is handled once, even when the mode rules out every
  // change.
  g_modes.fightSetup = 0;
  const u8 a = Byte(kVersusComputer);
  const u8* mode = Ram(kMode);
  if (!mode) return;
  const u8 f = *mode;
  if (a == 1 && f == 1 && FeatureOn("random_stage")) RandomStage();
  if (a == 1 && f == 2) {
    switch (FeatureValue("survival_stage")) {
      case 1:
        RandomStage();
        break;
      case 2: {
        const u8 p = Byte(kComputerCharacter);
        // Byte 25 of the character's record is its own stage: for character 3 it is read at
        // 0x06081CA0 + 84 + 25 = 0x06081D0D.
        if (p <= kLastCharacter) SetByte(kStage, Byte(kCharacters + 28 * u32(p) + 25));
        break;
      }
      default:
        break;
    }
  }
  if (a == 1 && (f == 1 || f == 2) && FeatureOn("cpu_outfits")) ComputerOutfit();
}

// Only leaves a mark; FightSetup changes the stage and outfit bytes after the frame.
bool NoteFightSetup(Guest&) {
  g_modes.fightSetup = 1;
  return false;
}

}  // namespace

// The order of the choices is part of the code: TeamSize takes 8 minus the value, and FightSetup
// reads 1 as Random and 2 as Opponent's.
void RegisterModes() {
  std::vector<Feature>& features = TheGame()->features;
  features.push_back({"team_size", "Modes", "Team battle size",
                      "How many fighters each team has in Team battle mode: pick that many on the team screen, then "
                      "OK. The game's own is 8 against 8.",
                      0,
                      {"8", "7", "6", "5", "4", "3", "2", "1"}});
  features.push_back({"random_stage", "Modes", "Random stage",
                      "In 1P mode every fight is on a stage picked at random, not the opponent's own.", 0, {}});
  features.push_back({"survival_stage", "Modes", "Survival stage",
                      "Where Survival mode is fought. Garrow's: the cage the game uses. Random: a new stage at every "
                      "fight. Opponent's: each opponent's own stage, as in 1P mode.",
                      0,
                      {"Garrow's", "Random", "Opponent's"}});
  features.push_back({"cpu_outfits", "Modes", "Random CPU outfits",
                      "In 1P mode and Survival the computer's fighter wears one of its outfits, picked at random.", 0,
                      {}});
  Lift lift;
  lift.name = "FightSetup";
  lift.address = routines::address::kFightSetup;
  lift.size = routines::kFightSetupSize;
  lift.hash = 0;  // from the disc's program file (release.h)
  lift.function = &NoteFightSetup;
  RegisterLifts(&lift, 1);
}

void ModesAfterFrame() {
  // Stepping every frame makes a pick depend on how many frames have passed.
  Step();
  TeamSize();
  FightSetup();
}

// The layout is fixed at 12 bytes: the flags in 0 to 2, zeros in 3 to 7, and the random state in 8
// to 11, lowest byte first whatever the host's byte order.
void ModesState(Archive& ar) {
  u8 bytes[12] = {};
  if (ar.Writing()) {
    bytes[0] = g_modes.held[0];
    bytes[1] = g_modes.held[1];
    bytes[2] = g_modes.fightSetup;
    for (int i = 0; i < 4; ++i) bytes[8 + i] = u8(g_modes.random >> (8 * i));
    ar.Raw(bytes, sizeof bytes);
    return;
  }
  // Checked before anything is read, so a short archive leaves g_modes unchanged.
  if (ar.Remaining() < sizeof bytes) {
    ar.Fail();
    return;
  }
  ar.Raw(bytes, sizeof bytes);
  g_modes.held[0] = bytes[0];
  g_modes.held[1] = bytes[1];
  g_modes.fightSetup = bytes[2];
  g_modes.random = u32(bytes[8]) | (u32(bytes[9]) << 8) | (u32(bytes[10]) << 16) | (u32(bytes[11]) << 24);
}

}  // namespace nemrecomp
