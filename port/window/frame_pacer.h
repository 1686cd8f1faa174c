// How many console frames a window pass runs and when the next pass may begin: the speed's
// fraction carried from pass to pass, the frame period from the console's mode, and a deadline
// that a late pass catches up on unless it is far behind.
#pragma once

#include <cstdint>

#include "port/window/window_clock.h"

namespace port {

class FramePacer {
 public:
  // One frame of the console's usual 59.8261 Hz.
  static constexpr double kStartPeriodNs = 16715112.63478649;
  // A pass later than this gives up on the old deadline instead of running frames back to back.
  static constexpr uint64_t kGiveUpNs = 100000000;

  void Start(uint64_t now) { deadline_ = now; }
  // A rate the console's mode gives; outside 30..90 Hz it is no frame rate to follow.
  void FollowRate(double rate);
  // Frames this pass runs at numerator/denominator of full speed.
  int FramesDue(int numerator, int denominator, bool paused, bool stepOne, bool editing);
  // Screens that replace the game start the game's deadline afresh when they end.
  void Restart(uint64_t now) { deadline_ = now; }
  // The end of a game pass: the next deadline, and the wait for it.
  void Wait(WindowClock& clock);
  // The display's refresh paces the passes: its next shown time is the deadline.
  void TakeDeadline(uint64_t deadline) { deadline_ = deadline; }

  double Period() const { return period_; }
  uint64_t Deadline() const { return deadline_; }
  int Accumulator() const { return accumulator_; }

 private:
  double period_ = kStartPeriodNs;
  uint64_t deadline_ = 0;
  int accumulator_ = 0;
};

}  // namespace port
