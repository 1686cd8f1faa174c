// The count of a first-to set from the settled frames' match results: a result counts only after
// 60 settled frames of a game in progress before it, and once per appearance, so both sides count
// the same games from the same frames.
#pragma once

#include <cstdint>

namespace port {

struct SetTally {
  static constexpr int kArmingFrames = 60;
  static constexpr int kForgetFrames = 1800;

  int firstTo = 0;   // 3, 5 or 10; 0: a casual match
  int winner = -1;   // 0 player 1, 1 player 2; -1 while undecided
  bool counting = false;
  int games[2] = {0, 0};
  int points[2] = {0, 0};
  int zeroRun = 0;
  int noResultRun = 0;
  bool armed = false;
  bool tallied = false;
  uint64_t lastTalliedFrame = 0;
};

// The first-to count of the online_first_to feature's value (1, 2, 3), else 0.
int FirstToOf(int featureValue);

// One settled frame's result (-1 none, 0 a game on, 1 or 2 a game won, 3 a draw), the points a
// game needs and the versus value before the step. The player index that won a game, else -1.
int TallyFrame(SetTally& tally, uint64_t frame, int result, int pointsNeeded, int versus);

}  // namespace port
