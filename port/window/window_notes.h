// The short notes the window shows over the picture (a save-state key's result, the slot, the reset
// point, the speed, a screenshot's path) held 1.5 s, the standing note while paused or at another
// speed, and the save-state, slot and reset-point actions behind the keys.
#pragma once

#include <cstdint>
#include <string>

#include "port/window/window_clock.h"
#include "port/window/window_port.h"

namespace port {

// StateAction flags.
inline constexpr unsigned kStateSave = 1, kStateLoad = 2, kSlotBefore = 4, kSlotAfter = 8;

// One slot back or on, wrapping within 1..count (a count below 1 counts as 9).
int StepSlot(int slot, int count, bool after);

class WindowNotes {
 public:
  static constexpr uint64_t kHoldNs = 1500000000;

  WindowNotes(WindowPort& port, WindowClock& clock) : port_(port), clock_(clock) {}

  void Show(const std::string& text);
  // The first save of a run without --backup, of the game's or a state: it says once that the run's
  // saves go with it.
  // `what` names the save ("SAVED", "STATE SAVED  SLOT 2").
  void ScratchSave(const std::string& what);
  // One action a call: save wins over load, load over a slot change, the slot after over before.
  void StateAction(unsigned flags);
  void ResetPointAction(bool set);
  std::string SpeedNote();
  // The note while no held note is left: the pause reminder, the speed, or nothing. stepKeyO: O
  // steps a frame (else F8 is named); pauseKeyP: P pauses (else F4).
  void Standing(bool paused, bool stepKeyO, bool pauseKeyP);
  bool Held();

  const std::string& Text() const { return text_; }

 private:
  void SetText(const std::string& text);

  WindowPort& port_;
  WindowClock& clock_;
  std::string text_;
  uint64_t holdUntil_ = 0;
  bool scratchNoted_ = false;
};

}  // namespace port
