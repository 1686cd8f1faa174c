/*
 * Turns a speed fraction into whole frames per pass, then sleeps until a running deadline that
 * moves on by one period each wait.
 */
#include "port/window/frame_pacer.h"

namespace port {

void FramePacer::FollowRate(double rate) {
  if (rate > 30 && rate < 90) period_ = 1000000000.0 / rate;
}

int FramePacer::FramesDue(int numerator, int denominator, bool paused, bool stepOne, bool editing) {
  if (editing) return 0;
  if (paused) {
    accumulator_ = 0;
    return stepOne ? 1 : 0;
  }
  if (denominator < 1) denominator = 1;
  if (numerator < 0) numerator = 0;
  accumulator_ += numerator;
  int due = 0;
  // At speed 3/2 successive passes run 1, 2, 1, 2 frames, the remainder waiting in accumulator_.
  while (accumulator_ >= denominator) {
    accumulator_ -= denominator;
    ++due;
  }
  return due;
}

void FramePacer::Wait(WindowClock& clock) {
  deadline_ += uint64_t(period_);
  const uint64_t now = clock.NowNs();
  if (now < deadline_)
    clock.Delay(deadline_ - now);
  else if (now - deadline_ > kGiveUpNs)
    deadline_ = now;
}

}  // namespace port
