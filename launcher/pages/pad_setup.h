// The controllers page's two tools for one gamepad: the test, which shows its buttons while it
// drives nothing else, and the set-up wizard, which asks for each direction and button in turn and
// turns the answers into a mapping line for the joystick.
#pragma once

#include <string>
#include <utility>
#include <vector>

#include "shared/sdl/compat.h"

namespace recomp {

inline constexpr int kPadElements = 17;

// The wizard's state for one joystick.
struct PadCapture {
  struct Step {
    int element = 0;  // a row of the element table
    std::string label;
  };
  // One physical input: kind 0 none, 1 button, 2 hat, 3 axis.
  struct Input {
    int kind = 0;
    int index = 0;
    int direction = 0;  // axis: -1 or +1; hat: the hat bit; button: 0
    bool full = false;  // a full-range axis such as an analogue trigger
    bool same(const Input& other) const {
      return kind == other.kind && index == other.index && direction == other.direction;
    }
  };

  sdl::JoystickId pad = sdl::kNoJoystick;
  std::vector<int> rest;  // every axis's value at the start, by axis number
  bool has_hat = false;
  int step = 0;  // kPadElements once every step was asked
  std::vector<Step> steps;
  Input held;
  Input captured[kPadElements];  // by element number

  // The current step's label; empty after the last.
  std::string asking() const;
};

}  // namespace recomp

namespace launcher {

// The element table: mapping codes and default labels, by element number.
const char* pad_element_code(int element);
const char* pad_element_label(int element);

// The 17 steps: the four directions, then the game's named buttons (pairs of a code and a label)
// in its order, then every element left.
std::vector<recomp::PadCapture::Step> pad_setup_steps(const std::vector<std::pair<std::string, std::string>>& names);

// Resets the state for a joystick (held open by the caller).
void pad_setup_start(recomp::PadCapture& capture, recomp::sdl::Joystick* joystick);

// Takes one event as an answer; false when it is no button, hat or axis event of the wizard's
// joystick, true (consumed) otherwise, answered or not.
bool pad_setup_capture(recomp::PadCapture& capture, const recomp::sdl::Event& event);

}  // namespace launcher

