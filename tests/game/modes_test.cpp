/*
 * Sets bytes in the machine's high RAM as the game would leave them, runs the mode features on
 * them and reads the same addresses back. ModesAfterFrame does the work once a frame; the stage
 * and outfit choices also need the FightSetup lift to have run before it. Features and
 * registration belong to the process, so the rig registers once and resets the options it uses,
 * while each test gets its own machine.
 */
#include <gtest/gtest.h>

#include <memory>
#include <set>

#include "console/game_side/features.h"
#include "console/game_side/game_definition.h"
#include "console/machine/machine.h"
#include "console/runtime/guest.h"
#include "console/runtime/runtime.h"
#include "game/registration.h"
#include "tests/game/register_once.h"

using namespace nemrecomp;

namespace {

constexpr u32 kVersus = 0x060E1001, kMode = 0x060E1002, kStage = 0x060E1005;
constexpr u32 kPlayer = 0x060E103C, kComputer = 0x060E103D, kPlayerOutfit = 0x060E1040, kComputerOutfit = 0x060E1041;
constexpr u32 kCharacters = 0x06081CA0, kUnlockBit = 0x0608E574, kUnlocked = 0x0609FAA8;
constexpr u32 kPicking = 0x06095B28, kCount1 = 0x06095B2E, kCount2 = 0x06095B2F;
constexpr u32 kSlots1 = 0x06095B10, kSlots2 = 0x06095B19;

struct ModesRig {
  std::unique_ptr<machine::Machine> m = std::make_unique<machine::Machine>();

  ModesRig() {
    RegisterGameOnce();
    Attach(*m, Options{});
    // Starts every test from the game's own behaviour, whatever the test before it had chosen.
    for (const char* key : {"team_size", "random_stage", "survival_stage", "cpu_outfits"}) SetFeatureForNow(key, 0);
  }
  ~ModesRig() { ReleaseRuntime(); }

  u8& At(u32 a) { return m->highRam[a & 0xFFFFF]; }
  // Stores the highest byte first, the order in which the SH-2 reads a long.
  void Long(u32 a, u32 v) {
    for (int i = 0; i < 4; ++i) At(a + i) = u8(v >> (24 - 8 * i));
  }
  // The game reached its fight set-up this frame.
  void FightSetup() {
    for (const Lift& lift : Lifts())
      if (std::string(lift.name) == "FightSetup") {
        Guest g(m->master);
        EXPECT_FALSE(lift.function(g));
      }
  }
  std::vector<u8> Slots(u32 base) { return std::vector<u8>(&At(base), &At(base) + 8); }
};

}  // namespace

TEST(Modes, TeamSizeEightLeavesPickingAlone) {
  ModesRig r;
  r.At(kMode) = 4;
  r.At(kPicking) = 1;
  for (u32 i = 0; i < 8; ++i) r.At(kSlots1 + i) = u8(i);
  r.At(kCount1) = 3;
  ModesAfterFrame();
  EXPECT_EQ(r.Slots(kSlots1), (std::vector<u8>{0, 1, 2, 3, 4, 5, 6, 7}));
  EXPECT_EQ(r.At(kCount1), 3);
}

TEST(Modes, TeamSizeThreeCompletesAndStepsBack) {
  ModesRig r;
  // The option's value is a choice, not a size: 0 is eight and 5 is three.
  SetFeatureForNow("team_size", 5);  // "3"
  r.At(kMode) = 4;
  r.At(kPicking) = 1;
  // 0x20 marks an empty slot.
  for (u32 i = 0; i < 8; ++i) r.At(kSlots1 + i) = r.At(kSlots2 + i) = 0x20;
  r.At(kSlots1 + 5) = 9;  // beyond the team's size: emptied every frame
  ModesAfterFrame();
  EXPECT_EQ(r.Slots(kSlots1), std::vector<u8>(8, 0x20));
  r.At(kSlots1) = 4;
  r.At(kSlots1 + 1) = 5;
  r.At(kSlots1 + 2) = 6;
  r.At(kCount1) = 3;
  // Team 2 has one of its three, so its count must stay as it is while team 1's goes from 3 to 8.
  r.At(kCount2) = 1;
  ModesAfterFrame();
  EXPECT_EQ(r.At(kCount1), 8);  // complete for the game
  EXPECT_EQ(r.At(kCount2), 1);
  // The 8 is now the held team's own mark, and another frame must not take it for anything new.
  ModesAfterFrame();
  EXPECT_EQ(r.At(kCount1), 8);
  r.At(kCount1) = 7;  // the player cancelled
  // From 8 the game counts down to 7, which here means one of three taken back: the count becomes
  // 2 and the third slot is emptied.
  ModesAfterFrame();
  EXPECT_EQ(r.At(kCount1), 2);
  EXPECT_EQ(r.Slots(kSlots1), (std::vector<u8>{4, 5, 0x20, 0x20, 0x20, 0x20, 0x20, 0x20}));
}

TEST(Modes, RandomStageIsAnotherUnlockedStage) {
  ModesRig r;
  SetFeatureForNow("random_stage", 1);
  r.At(kVersus) = 1;
  r.At(kMode) = 1;
  // The table runs backwards so that a stage number used in place of its bit would be noticed.
  for (u32 s = 0; s < 32; ++s) r.At(kUnlockBit + s) = u8(31 - s);  // stage s unlocked by bit 31 - s
  // Twelve bits are set. Bit 7, stage 24, is the game's own choice, which leaves eleven stages to
  // draw from.
  const u32 unlocked = 0x0F0F00A5;
  r.Long(kUnlocked, unlocked);
  std::set<int> seen;
  for (int i = 0; i < 200; ++i) {
    // Written anew each round, or the stage drawn last would become the one to avoid.
    r.At(kStage) = 24;  // bit 7: unlocked
    r.FightSetup();
    ModesAfterFrame();
    const u8 s = r.At(kStage);
    EXPECT_NE(s, 24);
    EXPECT_TRUE((unlocked >> (31 - s)) & 1) << int(s);
    seen.insert(s);
  }
  EXPECT_GT(seen.size(), 5u);
  // Without a fight set-up nothing changes; with only the game's own stage unlocked neither.
  r.At(kStage) = 24;
  ModesAfterFrame();
  EXPECT_EQ(r.At(kStage), 24);
  // Bit 7 alone leaves stage 24 and no other to change to.
  r.Long(kUnlocked, 1u << 7);
  r.FightSetup();
  ModesAfterFrame();
  EXPECT_EQ(r.At(kStage), 24);
}

TEST(Modes, SurvivalOnTheOpponentsStage) {
  ModesRig r;
  SetFeatureForNow("survival_stage", 2);
  r.At(kVersus) = 1;
  r.At(kMode) = 2;
  r.At(kComputer) = 3;
  // Character records are 28 bytes long with the stage at byte 25, so character 3 has it at 84 +
  // 25 = 109.
  r.At(kCharacters + 28 * 3 + 25) = 17;
  r.At(kStage) = 2;
  r.FightSetup();
  ModesAfterFrame();
  EXPECT_EQ(r.At(kStage), 17);
  SetFeatureForNow("survival_stage", 0);  // Garrow's: the game's own
  r.At(kStage) = 2;
  r.FightSetup();
  ModesAfterFrame();
  EXPECT_EQ(r.At(kStage), 2);
}

TEST(Modes, ComputerOutfitsNeverCopyThePlayer) {
  ModesRig r;
  SetFeatureForNow("cpu_outfits", 1);
  r.At(kVersus) = 1;
  r.At(kMode) = 1;
  r.At(kPlayer) = r.At(kComputer) = 4;
  r.At(kPlayerOutfit) = 1;
  const u32 record = kCharacters + 28 * 4;
  // Outfit k is the pair w[k], x[k]. The player, with the same character, wears outfit 1, and 2
  // looks just like 0, so only 0 and 3 may come up.
  const u16 w[4] = {0x1111, 0x2222, 0x1111, 0x4444}, x[4] = {0xAAAA, 0xBBBB, 0xAAAA, 0xDDDD};  // outfit 2 = outfit 0
  for (u32 k = 0; k < 4; ++k) {
    r.At(record + 2 * k) = u8(w[k] >> 8);
    r.At(record + 2 * k + 1) = u8(w[k]);
    r.At(record + 8 + 2 * k) = u8(x[k] >> 8);
    r.At(record + 8 + 2 * k + 1) = u8(x[k]);
  }
  std::set<int> seen;
  for (int i = 0; i < 100; ++i) {
    // No outfit has the number 9, so a round that wrote nothing would show up in the set.
    r.At(kComputerOutfit) = 9;
    r.FightSetup();
    ModesAfterFrame();
    seen.insert(r.At(kComputerOutfit));
  }
  EXPECT_EQ(seen, (std::set<int>{0, 3}));
}

TEST(Modes, StateCarriesTheHeldTeamsAndTheNextPick) {
  ModesRig r;
  SetFeatureForNow("team_size", 5);
  SetFeatureForNow("random_stage", 1);
  r.At(kMode) = 4;
  r.At(kPicking) = 1;
  for (u32 i = 0; i < 8; ++i) r.At(kSlots1 + i) = r.At(kSlots2 + i) = 0x20;
  r.At(kSlots1) = r.At(kSlots1 + 1) = r.At(kSlots1 + 2) = 1;
  r.At(kCount1) = 3;
  ModesAfterFrame();
  ASSERT_EQ(r.At(kCount1), 8);
  Archive saved = Archive::Writer();
  ModesState(saved);
  ASSERT_EQ(saved.data.size(), 12u);
  EXPECT_EQ(saved.data[0], 1);  // team 1 held
  EXPECT_EQ(saved.data[1], 0);
  // Unlocks every stage and lets the game choose stage 0, so the result depends only on the state
  // of the random pick.
  auto nextStage = [&] {
    r.At(kMode) = 1;
    r.At(kVersus) = 1;
    r.Long(kUnlocked, 0xFFFFFFFF);
    for (u32 s = 0; s < 32; ++s) r.At(kUnlockBit + s) = u8(s);
    r.At(kStage) = 0;
    r.FightSetup();
    ModesAfterFrame();
    return r.At(kStage);
  };
  const u8 first = nextStage();
  Archive load = Archive::Reader(saved.data);
  // Loading takes the pick back to the moment of saving, so the same stage has to come out again.
  ModesState(load);
  EXPECT_TRUE(load.Ok());
  EXPECT_EQ(nextStage(), first);
  // Back in team picking, the held team stays complete and a cancel is seen.
  Archive again = Archive::Reader(saved.data);
  ModesState(again);
  r.At(kMode) = 4;
  r.At(kCount1) = 7;
  ModesAfterFrame();
  EXPECT_EQ(r.At(kCount1), 2);

  // One byte short of the 12 that the state takes.
  Archive shortRead = Archive::Reader(std::vector<u8>(11, 0));
  ModesState(shortRead);
  EXPECT_FALSE(shortRead.Ok());
}
