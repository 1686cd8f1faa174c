/*
 * Walks settled frames through a small state machine: frames in progress arm it, the next result
 * disarms it and may score a point, and enough points make a game, then perhaps the set. Frame
 * numbers must rise, since one at or below the last is ignored.
 */
#include "port/netplay/set_tally.h"

namespace port {

int FirstToOf(int featureValue) {
  switch (featureValue) {
    case 1:
      return 3;
    case 2:
      return 5;
    case 3:
      return 10;
    default:
      return 0;
  }
}

int TallyFrame(SetTally& t, uint64_t frame, int result, int pointsNeeded, int versus) {
  if (!t.counting || t.winner >= 0 || (t.tallied && frame <= t.lastTalliedFrame)) return -1;
  t.tallied = true;
  t.lastTalliedFrame = frame;
  const bool valid = versus == 1 && result >= 0 && result <= 3 && pointsNeeded > 0;
  if (!valid) {
    t.zeroRun = 0;
    t.armed = false;
    // The run stops counting at 1800, so the points are cleared once per gap, and shorter gaps
    // keep them.
    if (t.noResultRun < SetTally::kForgetFrames && ++t.noResultRun == SetTally::kForgetFrames)
      t.points[0] = t.points[1] = 0;
    return -1;
  }
  t.noResultRun = 0;
  if (result == 0) {
    if (t.zeroRun < SetTally::kArmingFrames) {
      ++t.zeroRun;
      t.armed = t.zeroRun == SetTally::kArmingFrames;
    } else {
      t.armed = true;
    }
    return -1;
  }
  t.zeroRun = 0;
  if (!t.armed) return -1;
  t.armed = false;
  if (result == 3) return -1;
  const int k = result - 1;
  if (++t.points[k] < pointsNeeded) return -1;
  t.points[0] = t.points[1] = 0;
  ++t.games[k];
  if (t.firstTo != 0 && t.games[k] == t.firstTo) t.winner = k;
  return k;
}

}  // namespace port
