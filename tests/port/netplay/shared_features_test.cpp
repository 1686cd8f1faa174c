// Which features a match shares, and how each side sets them for the match.
#include <gtest/gtest.h>

#include <map>
#include <string>
#include <utility>
#include <vector>

#include "console/game_side/features.h"
#include "console/game_side/game_definition.h"
#include "console/runtime/runtime.h"
#include "port/netplay/shared_features.h"
#include "port/port.h"
#include "tests/support/fake_net_game.h"

using port::NetShared;

namespace {

struct Classed {
  const char* key;
  const char* section;
  // What NetShared answers: 0 leaves the player's own setting alone, 1 gives both sides the host's
  // value, 2 turns the feature off for the match.
  int shared;
};

// Every feature this build can have, with what a match does with it.
const Classed kThisBuild[] = {
    {"run_ahead", "Game", 2},           {"music_carries_on", "Game", 1},     {"widescreen", "Display", 1},
    {"display_scaling", "Display", 0},  {"display_shape", "Display", 0},     {"display_shader", "Display", 0},
    {"window_size", "Display", 0},      {"display_borderless", "Display", 0}, {"crt_output", "Arcade monitor", 0},
    {"crt_display", "Arcade monitor", 0}, {"custom_soundtrack", "Sound", 0}, {"touch_controls", "Controls", 0},
    {"online_ping", "Online", 0},       {"online_delay", "Online", 0},       {"online_hide_names", "Online", 0},
    {"online_first_to", "Online", 1},   {"unlock_all", "Cheats", 1},         {"team_size", "Modes", 1},
    {"random_stage", "Modes", 1},       {"survival_stage", "Modes", 1},      {"cpu_outfits", "Modes", 1},
};

// Replaces the game definition's features for one test, and puts them back.
class SyntheticFeatures : public testing::Test {
 protected:
  // The definition is shared by the whole process, so a test that replaced its features without
  // this copy would change what later tests see.
  void SetUp() override { saved_ = nemrecomp::TheGame()->features; }
  void TearDown() override { nemrecomp::TheGame()->features = saved_; }

 private:
  std::vector<nemrecomp::Feature> saved_;
};

}  // namespace

TEST(NetShared, ThisBuildsFeatures) {
  nemrecomp::RegisterGame();
  port::RegisterPortFeatures();
  // This direction checks the table's rows, including features that the list below may not hold.
  // The second loop checks the reverse, that each listed feature has a row.
  for (const Classed& c : kThisBuild) EXPECT_EQ(NetShared(c.key, c.section), c.shared) << c.key;
  const std::vector<recomp::FeatureInfo> list = nemrecomp::FeatureList();
  // An empty or nearly empty list would let the loop below pass without checking much.
  ASSERT_GT(list.size(), 10u);
  for (const recomp::FeatureInfo& f : list) {
    const Classed* found = nullptr;
    for (const Classed& c : kThisBuild)
      if (f.key == c.key) found = &c;
    // A newly added feature fails here until it gets a row in the table. The assertion also has to
    // stop the test, because found is dereferenced next.
    ASSERT_NE(found, nullptr) << f.key << " is a feature no match has decided on";
    // NetShared decides by section as well as key, so a feature moved to another page could be
    // classed differently from its row.
    EXPECT_EQ(f.section, found->section) << f.key;
  }
}

TEST(NetShared, RulesBeyondThisBuild) {
  // Some keys are decided before their page is looked at: run_ahead gives 2 on "Modes", where
  // team_size gives 1. For other keys the page decides, and an unknown or empty page gives 2, so
  // an unclassified feature is off in a match.
  const Classed cases[] = {
      {"video_size", "Display", 2},        // a page whose features are not shared, and not named
      {"online_first_to", "Display", 1},   // the set format wherever it stands
      {"run_ahead", "Modes", 2},           // run-ahead off even on a shared page
      {"widescreen", "Game", 1},
      {"window_size", "Cheats", 0},        // the player's own wherever it stands
      {"infinite_time", "Cheats", 1},
      {"anything", "", 2},
      {"anything", "game", 2},             // pages compare with their case
  };
  for (const Classed& c : cases) EXPECT_EQ(NetShared(c.key, c.section), c.shared) << c.key << " in " << c.section;
}

TEST_F(SyntheticFeatures, TrainingAidsAreOffAndEachSideSetsItsShare) {
  // The order here matters, as the expected lists below follow it. The widescreen entry carries a
  // nonzero flag value that is not the training aid's, and it is still shared.
  nemrecomp::TheGame()->features = {
      {"run_ahead", "Game", "", "", 0, {}},
      {"hit_boxes", "Modes", "", "", nemrecomp::kFeatureTrainingAid, {}},
      {"widescreen", "Display", "", "", 0x10, {}},
      {"window_size", "Display", "", "", 0, {}},
      {"team_size", "Modes", "", "", 0, {"1", "2", "3"}},
      {"unlock_all", "Cheats", "", "", 0, {}},
      {"video_size", "Display", "", "", 0, {}},
  };
  // The page "Modes" alone would give 1. The call passes no flags, so the answer depends on the
  // definition replaced above.
  EXPECT_EQ(NetShared("hit_boxes", "Modes"), 2) << "a training aid stays off in a match";

  FakeNetGame host;
  // The host already has its own shared values, so only the features that must be off are written;
  // widescreen is not set even though it is in the map.
  port::ApplySharedFeatures(host, true, {{"widescreen", 1}});
  EXPECT_EQ(host.featuresSet,
            (std::vector<std::pair<std::string, int>>{{"run_ahead", 0}, {"hit_boxes", 0}, {"video_size", 0}}));

  FakeNetGame joiner;
  // These are the joiner's own settings before the match, chosen to differ from what the host
  // sends or leaves out.
  joiner.features = {{"window_size", 3}, {"team_size", 2}, {"unlock_all", 1}};
  // The host's map is not followed blindly: window_size 1 is ignored and hit_boxes 1 still ends as
  // 0. unlock_all is not in the map, so it is set to 0 over the joiner's own 1.
  port::ApplySharedFeatures(joiner, false, {{"widescreen", 1}, {"team_size", 3}, {"window_size", 1}, {"hit_boxes", 1}});
  EXPECT_EQ(joiner.featuresSet, (std::vector<std::pair<std::string, int>>{{"run_ahead", 0},
                                                                          {"hit_boxes", 0},
                                                                          {"widescreen", 1},
                                                                          {"team_size", 3},
                                                                          {"unlock_all", 0},
                                                                          {"video_size", 0}}));
  EXPECT_EQ(joiner.Feature("window_size"), 3) << "the player's own window is never the host's";
}

// The game behind the match interface that online play's tests run on.
TEST(FakeNetGame, RepeatsAfterPutBackAndDriftsWhenTold) {
  FakeNetGame a, b;
  // The first five steps, indexes 0 to 4, still match the other game; the hashes part at index 5
  // and stay apart.
  b.driftFrom = 5;
  const uint16_t pads[][2] = {{0x1000, 0}, {0, 0x0400}, {0x8000, 0x8000}, {0, 0}, {1, 2}, {3, 4}, {5, 6}};
  std::vector<uint8_t> kept;
  // Kept before any step, so putting it back returns to frame 0.
  a.Keep(kept);
  std::vector<uint32_t> first, again, drifted;
  for (const auto& p : pads) {
    a.Step(p, true, true);
    first.push_back(a.StateHash());
    b.Step(p, true, true);
    drifted.push_back(b.StateHash());
  }
  a.PutBack(kept);
  EXPECT_EQ(a.Frame(), 0u);
  for (const auto& p : pads) {
    // The flags differ from the first pass but the hashes must not: a replayed frame has to reach
    // the same state as the one first played.
    a.Step(p, false, false);
    again.push_back(a.StateHash());
  }
  EXPECT_EQ(again, first);
  EXPECT_EQ(std::vector<uint32_t>(drifted.begin(), drifted.begin() + 5), std::vector<uint32_t>(first.begin(), first.begin() + 5));
  for (size_t i = 5; i < first.size(); ++i) EXPECT_NE(drifted[i], first[i]) << i;
  // Differs from the first entry of pads only in the second pad, so a different hash can come only
  // from that pad.
  const uint16_t other[2] = {0x1000, 1};
  FakeNetGame c;
  c.Step(other, true, true);
  EXPECT_NE(c.StateHash(), first[0]) << "the second pad changes the state";
  // Seven first steps and seven replayed ones. The counters are not part of the kept state, or
  // PutBack would have reset them.
  EXPECT_EQ(a.calls.step, 14);
  EXPECT_EQ(a.calls.shownSteps, 7);
  EXPECT_EQ(a.calls.putBack, 1);

  // Each pair is a frame and the result from then on. The third step reaches frame 3 and gives 0,
  // frame 4 keeps it, and frame 5 changes it to 1; before frame 3 the result is -1.
  a.results = {{3, 0}, {5, 1}};
  a.versusByFrame = {{0, 1}};
  // Without going back to frame 0, the steps below would start past both result frames and never
  // show -1 or 0.
  a.PutBack(kept);
  std::vector<int> results;
  for (const auto& p : pads) {
    a.Step(p, true, true);
    results.push_back(a.MatchResult());
  }
  EXPECT_EQ(results, (std::vector<int>{-1, -1, 0, 0, 1, 1, 1}));
  // The entry for frame 0 still holds after seven steps, as no later one replaces it.
  EXPECT_EQ(a.Versus(), 1);
}
