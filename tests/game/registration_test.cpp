/*
 * Checks what the game's registration leaves for the runtime: the lifts, the features, music,
 * discs and unlock patches in the game definition, its scene probe and its saved state. The lists
 * are process-wide, so each test goes through RegisterGameOnce and reads them without changing
 * them. Only the scene probe needs a machine.
 */
#include <gtest/gtest.h>

#include <memory>
#include <string>

#include "console/game_side/game_definition.h"
#include "console/game_side/routine_replacements.h"
#include "console/machine/machine.h"
#include "console/runtime/code_tracking.h"
#include "console/runtime/guest.h"
#include "console/runtime/runtime.h"
#include "game/registration.h"
#include "tests/game/register_once.h"

using namespace nemrecomp;

TEST(GameRegistration, LiftsInOrder) {
  RegisterGameOnce();
  const struct {
    const char* name;
    u32 address, size;
  } want[] = {{"LoadFile", 0x0602DE3C, 122},   {"ReadPads", 0x0602F168, 68},     {"GFS Open", 0x060483BC, 64},
              {"GFS Start", 0x06048664, 64},   {"GFS Poll", 0x060489D8, 64},     {"GFS Close", 0x0604894C, 64},
              {"CdPlay", 0x06047F50, 68},      {"CdSeek", 0x06048014, 38},       {"GetCurStat", 0x060479C8, 68},
              {"SendCommand", 0x0605C458, 60}, {"SendCommand (movie player)", 0x060D4510, 60},
              {"FightSetup", 0x06044D28, 48}};
  const std::vector<Lift>& lifts = Lifts();
  // Has to end the test on a mismatch, since the loop uses the same index for both lists.
  ASSERT_EQ(lifts.size(), std::size(want));
  for (size_t i = 0; i < lifts.size(); ++i) {
    EXPECT_STREQ(lifts[i].name, want[i].name);
    EXPECT_EQ(lifts[i].address, want[i].address) << want[i].name;
    EXPECT_EQ(lifts[i].size, want[i].size) << want[i].name;
    EXPECT_FALSE(lifts[i].rewrite);
  }
  // The command routine is in memory twice, once for the movie player, and one function serves
  // both addresses.
  EXPECT_EQ(lifts[9].function, lifts[10].function);
  EXPECT_EQ(lifts[9].function, shared::kPerSendCommand.function);
}

TEST(GameRegistration, FeaturesMusicDiscsAndUnlock) {
  RegisterGameOnce();
  const Game& g = *TheGame();
  std::vector<std::string> keys;
  for (const Feature& f : g.features) keys.push_back(f.key);
  // Only the first six keys and their order are fixed; more features may follow.
  ASSERT_GE(keys.size(), 6u);
  EXPECT_EQ(std::vector<std::string>(keys.begin(), keys.begin() + 6),
            (std::vector<std::string>{"unlock_all", "team_size", "random_stage", "survival_stage", "cpu_outfits",
                                      "music_carries_on"}));
  EXPECT_STREQ(g.features[0].page, "Cheats");
  EXPECT_EQ(g.features[0].flags, 0u);

  ASSERT_EQ(g.music.size(), 41u);
  const std::pair<const char*, const char*> own[] = {
      {"you_win_1", "Winner's fanfare 1"}, {"you_win_2", "Winner's fanfare 2"}, {"you_win_3", "Winner's fanfare 3"},
      {"you_win_4", "Winner's fanfare 4"}, {"you_lose", "Loser's tune"},        {"continue", "Continue"},
      {"selector", "Character select"}};
  for (size_t i = 0; i < g.music.size(); ++i) {
    // Songs start at track 2, so the 41 entries end at track 42. The first seven are the game's
    // own and have names; from index 7 the key is made from the track number, beginning with
    // guest_09.
    EXPECT_EQ(g.music[i].track, int(i) + 2);
    char key[16], description[32];
    std::snprintf(key, sizeof key, "guest_%02zu", i + 2);
    std::snprintf(description, sizeof description, "Guest song %zu", i + 2);
    EXPECT_STREQ(g.music[i].key, i < 7 ? own[i].first : key);
    EXPECT_STREQ(g.music[i].description, i < 7 ? own[i].second : description);
  }
  EXPECT_STREQ(g.music[7].key, "guest_09");
  EXPECT_STREQ(g.music[40].key, "guest_42");

  ASSERT_EQ(g.otherDiscs.size(), 3u);
  const OtherDisc& japan = g.otherDiscs[1];
  EXPECT_STREQ(japan.productNumber, "HN-5308");
  ASSERT_EQ(japan.tracks.size(), 9u);
  for (u32 i = 0; i < 9; ++i) {
    // This disc has the same nine songs two tracks earlier: game tracks 11 to 19 are its tracks 9
    // to 17.
    EXPECT_EQ(japan.tracks[i].gameTrack, 11 + i);
    EXPECT_EQ(japan.tracks[i].discTrack, 9 + i);
  }
  EXPECT_STREQ(g.otherDiscs[0].productNumber, "QX-40327");
  EXPECT_EQ(g.otherDiscs[0].tracks.front().discTrack, 7u);
  // Without a product number, the header title is what is left to tell this disc by.
  EXPECT_EQ(g.otherDiscs[2].productNumber, nullptr);
  EXPECT_STREQ(g.otherDiscs[2].headerTitle, "GUEST GAME CAROL");
  EXPECT_EQ(g.otherDiscs[2].tracks.front().discTrack, 28u);
  EXPECT_EQ(g.otherDiscs[2].tracks.back().gameTrack, 34u);
  EXPECT_EQ(g.otherDiscs[2].tracks.back().discTrack, 30u);

  EXPECT_STREQ(g.unlockFeature, "unlock_all");
  EXPECT_STREQ(g.saveName, "KESTRUNE_KN");
  ASSERT_EQ(g.unlockPatches.size(), 6u);
  EXPECT_EQ(g.unlockPatches[0].offset, 168u);
  // Four bytes at offset 168 with every bit set.
  EXPECT_EQ(g.unlockPatches[0].width, 4);
  EXPECT_EQ(g.unlockPatches[0].value, 0xFFFFFFFFu);
  EXPECT_EQ(g.unlockPatches[1].value, 0x07F0u);
  EXPECT_EQ(g.unlockPatches[5].offset, 392u);
  // Only their presence is checked here.
  EXPECT_NE(g.exportPictures, nullptr);
  EXPECT_NE(g.afterFrame, nullptr);
}

TEST(GameRegistration, SceneProbe) {
  RegisterGameOnce();
  auto m = std::make_unique<machine::Machine>();
  Attach(*m, Options{});
  // Writes a long as the SH-2 reads it, highest byte first.
  auto set = [&](u32 a, u32 v) {
    for (int i = 0; i < 4; ++i) m->highRam[(a & 0xFFFFF) + i] = u8(v >> (24 - 8 * i));
  };
  // Each false case differs from the true one in a single value, so both conditions are needed.
  const struct {
    u32 a, b;
    bool want;
  } cases[] = {{2, 1, true}, {2, 0, false}, {1, 1, false}};
  for (const auto& c : cases) {
    set(0x060695DC, c.a);
    set(0x06080B1C, c.b);
    EXPECT_EQ(TheGame()->sceneProbe(), c.want) << c.a << " " << c.b;
  }
  ReleaseRuntime();
  // The probe may be asked before any machine is attached, and has to answer false rather than
  // read through the null pointer.
  g_ramHigh = nullptr;  // no machine RAM yet
  EXPECT_FALSE(TheGame()->sceneProbe());
}

TEST(GameRegistration, StateIsTheReplacementsThenTheModes) {
  RegisterGameOnce();
  // Writes the same state twice, once through the game and once part by part. The order and the 12
  // bytes of the modes at the end make up the format: a reader in another order would take one
  // part's bytes for the other's.
  Archive whole = Archive::Writer();
  TheGame()->state(whole);
  Archive parts = Archive::Writer();
  shared::State(parts);
  const size_t replacements = parts.data.size();
  ModesState(parts);
  EXPECT_EQ(parts.data.size(), replacements + 12);
  EXPECT_EQ(whole.data, parts.data);
  Archive in = Archive::Reader(whole.data);
  TheGame()->state(in);
  EXPECT_TRUE(in.Ok());
  // Reading has to use up exactly what was written; a byte left over would mean the two directions
  // disagree.
  EXPECT_EQ(in.Remaining(), 0u);
}
