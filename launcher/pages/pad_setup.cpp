/*
 * Runs the controller setup wizard, which asks for one control after another and turns the answers
 * into a mapping line. begin_pad_setup records the steps and how the axes rest, pad_setup_event
 * feeds events to pad_setup_capture, and each new answer advances the step. pad_test_frame skips a
 * step that takes too long and cancels when the pad or the page goes away. Passing the last step
 * ends in end_pad_setup, which gives the line to SDL and then saves it.
 */
#include "launcher/pages/pad_setup.h"

#include <cstdlib>

#include "launcher/app/controllers.h"
#include "launcher/pages/menu_buttons.h"
#include "launcher/pages/pad_mappings.h"
#include "launcher/ui/animation.h"

namespace recomp {

std::string PadCapture::asking() const {
  if (step < 0 || step >= kPadElements || static_cast<size_t>(step) >= steps.size()) return {};
  return steps[static_cast<size_t>(step)].label;
}

}  // namespace recomp

namespace launcher {
using recomp::PadCapture;
namespace sdl = recomp::sdl;

namespace {

// An element's number is its position in the table below. The directions must stay first and in
// this order, since the steps, the axis handling and the mapping line's pairs rely on numbers 0 to
// 3.
struct Element {
  const char* code;
  const char* label;
};
constexpr Element kElements[recomp::kPadElements] = {
    {"dpup", "Up"},
    {"dpdown", "Down"},
    {"dpleft", "Left"},
    {"dpright", "Right"},
    {"a", "South button (A, Cross)"},
    {"b", "East button (B, Circle)"},
    {"x", "West button (X, Square)"},
    {"y", "North button (Y, Triangle)"},
    {"leftshoulder", "Left shoulder (L1)"},
    {"rightshoulder", "Right shoulder (R1)"},
    {"lefttrigger", "Left trigger (L2)"},
    {"righttrigger", "Right trigger (R2)"},
    {"back", "Select (Back)"},
    {"start", "Start"},
    {"leftstick", "Left stick click (L3)"},
    {"rightstick", "Right stick click (R3)"},
    {"guide", "Guide (Home)"},
};

constexpr int kDirections = 4;
constexpr int kCentred = 7999;
// A movement up to kCentred counts as released and one from kPushed on as pressed. Between them
// nothing changes, so a wavering axis does not answer twice.
constexpr int kPushed = 16000;
constexpr int kFarOut = 16001;
constexpr uint64_t kStepMs = 10000;
constexpr uint64_t kStopHoldMs = 1000;
constexpr const char* kCancelled = "Cancelled: nothing changed.";

// Clearing the lowest set bit leaves zero only for a single bit: 4 & 3 is 0, but 3 & 2 is 2.
bool one_bit(int value) { return value != 0 && (value & (value - 1)) == 0; }

// Records an input as the current step's answer unless it answered one already.
void record(PadCapture& capture, const PadCapture::Input& input) {
  if (capture.step >= recomp::kPadElements) return;
  // An axis sends many events during one push, and the held input keeps those after the first from
  // answering the next step.
  if (input.same(capture.held)) return;
  for (const PadCapture::Input& answer : capture.captured) {
    if (answer.kind != 0 && input.same(answer)) {
      // An input that has already answered a step is only marked as held, so one control cannot
      // serve two elements.
      capture.held = input;
      return;
    }
  }
  // Steps may run in another order than the elements, so the answer is stored by element and not
  // by step number.
  const int element = capture.steps[static_cast<size_t>(capture.step)].element;
  capture.captured[element] = input;
  capture.step += 1;
  capture.held = input;
}

}  // namespace

const char* pad_element_code(int element) {
  return element >= 0 && element < recomp::kPadElements ? kElements[element].code : "";
}

const char* pad_element_label(int element) {
  return element >= 0 && element < recomp::kPadElements ? kElements[element].label : "";
}

// The four directions come first, then the named elements in the order given, then the rest. The
// taken marks give each element exactly one step, so unknown codes, repeated codes and names for a
// direction add nothing.
std::vector<PadCapture::Step> pad_setup_steps(const std::vector<std::pair<std::string, std::string>>& names) {
  std::vector<PadCapture::Step> steps;
  bool taken[recomp::kPadElements] = {};
  for (int e = 0; e < kDirections; ++e) {
    steps.push_back({e, kElements[e].label});
    taken[e] = true;
  }
  for (const auto& [code, label] : names) {
    if (code.empty() || label.empty()) continue;
    for (int e = 0; e < recomp::kPadElements; ++e) {
      if (!taken[e] && code == kElements[e].code) {
        steps.push_back({e, label});
        taken[e] = true;
        break;
      }
    }
  }
  for (int e = 0; e < recomp::kPadElements; ++e) {
    if (!taken[e]) steps.push_back({e, kElements[e].label});
  }
  return steps;
}

void pad_setup_start(PadCapture& capture, sdl::Joystick* joystick) {
  capture.rest.clear();
  const int axes = sdl::JoystickAxisCount(joystick);
  // Later axis values are measured from these, so the controls should be at rest when the setup
  // starts. The steps are not touched here and must be set by the caller.
  for (int a = 0; a < axes; ++a) capture.rest.push_back(sdl::JoystickAxis(joystick, a));
  capture.pad = sdl::JoystickIdOf(joystick);
  capture.step = 0;
  capture.held = {};
  for (PadCapture::Input& answer : capture.captured) answer = {};
  capture.has_hat = sdl::JoystickHatCount(joystick) > 0;
}

// Returns true for every button, hat or axis event of the pad being set up, even one that answers
// nothing, and false for all others.
bool pad_setup_capture(PadCapture& capture, const sdl::Event& event) {
  const bool joystick_event = event.type == sdl::kEventJoystickButtonDown || event.type == sdl::kEventJoystickButtonUp ||
                              event.type == sdl::kEventJoystickHatMotion || event.type == sdl::kEventJoystickAxisMotion;
  if (!joystick_event || event.gamepad.which != capture.pad) return false;
  PadCapture::Input input;
  switch (event.type) {
    case sdl::kEventJoystickButtonUp:
      if (capture.held.kind == 1 && capture.held.index == event.gamepad.button && capture.held.direction == 0) {
        capture.held = {};
      }
      return true;
    case sdl::kEventJoystickButtonDown:
      input = {1, event.gamepad.button, 0, false};
      break;
    case sdl::kEventJoystickHatMotion: {
      const int bits = event.gamepad.hat;
      if (bits == 0) {
        // For a hat event the button field carries the hat's number.
        if (capture.held.kind == 2 && capture.held.index == event.gamepad.button) capture.held = {};
        return true;
      }
      if (!one_bit(bits)) return true;  // a diagonal answers nothing
      input = {2, event.gamepad.button, bits, false};
      break;
    }
    default: {
      const int axis = event.gamepad.axis;
      const int value = event.gamepad.value;
      const bool known = axis < static_cast<int>(capture.rest.size());
      int rest = known ? capture.rest[static_cast<size_t>(axis)] : 0;
      if (known && std::abs(rest) >= kFarOut) {
        // A rest read before the joystick reported anything may be a stale extreme.
        auto initial = sdl::JoystickAxisInitialState(sdl::JoystickFromId(capture.pad), axis);
        if (initial && std::abs(*initial) <= kCentred) rest = capture.rest[static_cast<size_t>(axis)] = *initial;
      }
      const int moved = value - rest;
      if (std::abs(moved) <= kCentred) {
        if (capture.held.kind == 3 && capture.held.index == axis) capture.held = {};
        return true;
      }
      if (std::abs(moved) < kPushed) return true;
      // After the directions, an axis that rests at its low end and moves up is a whole-axis
      // trigger: from -32768 to 32767 it moves 65535 and is recorded as full, without a sign.
      const bool full = capture.step >= kDirections && rest < -kPushed && moved > 0;
      if (capture.step < kDirections && std::abs(rest) >= kFarOut) {
        // A direction on a control resting at its end (a trigger) counts from the centre.
        if (std::abs(value) < kPushed) return true;
        // From now on the axis counts from 0, so its return to the centre releases the held input.
        if (known) capture.rest[static_cast<size_t>(axis)] = 0;
      }
      input = {3, axis, moved > 0 ? 1 : -1, full};
      break;
    }
  }
  record(capture, input);
  return true;
}

void Controllers::load_pad_mappings() {
  std::vector<std::filesystem::path> folders{launcher_folder_, data_home_};
  load_mapping_files(folders);
  // This follows the files, so that only joysticks they did not cover get the generic line.
  for (sdl::JoystickId id : sdl::Joysticks()) add_generic_mapping(id);
}

bool Controllers::has_saved_pad_mapping(sdl::JoystickId pad) const {
  return mapping_text_has_line(read_mapping_file(data_home_), sdl::JoystickGuidText(pad), sdl::Platform());
}

void Controllers::begin_pad_setup(sdl::JoystickId pad) {
  sdl::Joystick* joystick = sdl::OpenJoystick(pad);
  if (!joystick) return;
  const std::string guid = sdl::JoystickGuidText(pad);
  // The mapping in use is remembered as the default once per GUID, and only while the player has
  // no saved line, since otherwise the saved layout would pass for the default.
  if (!default_mappings.count(guid) && sdl::IsGamepad(pad) && !has_saved_pad_mapping(pad)) {
    std::string mapping = sdl::GamepadMappingForId(pad);
    if (!mapping.empty()) default_mappings[guid] = mapping;
  }
  // This game's description names no buttons of its own, so the steps follow the element table.
  pad_capture.steps = pad_setup_steps({});
  pad_setup_start(pad_capture, joystick);
  // The setup needs no handle of its own: it lasts as long as JoystickFromId still finds the pad.
  sdl::CloseJoystick(joystick);
  pad_setup_active = true;
  pad_setup_shown = true;
  pad_step_since = ticks();
  pad_setup_message.clear();
  test_pad = sdl::kNoJoystick;
}

void Controllers::cancel_pad_setup() {
  pad_setup_active = false;
  hold_navigation = true;
  pad_setup_message_pad = pad_capture.pad;
  pad_setup_message = kCancelled;
}

// The skipped element keeps its empty answer and is left out of the line. Skipping the last step
// saves the answers given so far.
void Controllers::skip_pad_step() {
  if (pad_capture.step <= recomp::kPadElements - 1) pad_capture.step += 1;
  pad_step_since = ticks();
  if (pad_capture.step >= recomp::kPadElements) end_pad_setup(true);
}

void Controllers::end_pad_setup(bool save) {
  pad_setup_active = false;
  hold_navigation = true;
  pad_setup_message_pad = pad_capture.pad;
  if (!save) {
    pad_setup_message = kCancelled;
    return;
  }
  bool answered = false;
  for (const PadCapture::Input& answer : pad_capture.captured) answered = answered || answer.kind != 0;
  if (!answered) {
    pad_setup_message = "Nothing was pressed, so nothing changed.";
    return;
  }
  const std::string guid = sdl::JoystickGuidText(pad_capture.pad);
  const std::string platform = sdl::Platform();
  const std::string line = pad_setup_mapping(guid, sdl::JoystickNameForId(pad_capture.pad), platform,
                                             pad_capture.captured, pad_setup_rest_flags(pad_capture));
  // The line is tried before it is written, so one that SDL refuses never reaches the file.
  if (sdl::AddGamepadMapping(line) < 0) {
    pad_setup_message = "That layout could not be used.";
    return;
  }
  pad_setup_message = save_pad_mapping(data_home_, guid, platform, line)
                          ? "Saved: every game uses this layout from now on."
                          : "In use now, but it could not be saved.";
}

void Controllers::reset_pad_setup(sdl::JoystickId pad) {
  const std::string guid = sdl::JoystickGuidText(pad);
  // An empty line removes the saved one. The remembered default then takes over in the running
  // program, or the generic line when none was remembered.
  save_pad_mapping(data_home_, guid, sdl::Platform(), "");
  auto found = default_mappings.find(guid);
  const std::string line = found != default_mappings.end() ? found->second : joystick_mapping(pad);
  if (!line.empty()) sdl::AddGamepadMapping(line);
  pad_setup_message = "Back to the default layout.";
  pad_setup_message_pad = pad;
}

bool Controllers::pad_setup_event(const sdl::Event& event) {
  if (event.type == sdl::kEventKeyDown || event.type == sdl::kEventKeyUp) {
    const SDL_Scancode code = event.key.scancode;
    if (code != SDL_SCANCODE_ESCAPE && code != SDL_SCANCODE_SPACE) return false;
    // Key releases and repeats are consumed without effect, so holding Space skips only one step.
    if (event.type == sdl::kEventKeyUp || event.key.repeat) return true;
    if (code == SDL_SCANCODE_ESCAPE) {
      cancel_pad_setup();
    } else {
      skip_pad_step();
    }
    return true;
  }
  if (event.type == sdl::kEventJoystickRemoved) {
    if (event.gamepad.which == pad_capture.pad) cancel_pad_setup();
    // The removal is passed on even when it cancels the setup, so that other handlers still see
    // it.
    return false;
  }
  // The pad's gamepad events are consumed without being recorded, because the answers come from
  // its raw joystick events.
  if (event.type >= sdl::kEventGamepadAxisMotion && event.type <= sdl::kEventGamepadAxisMotion + 11) {
    return event.gamepad.which == pad_capture.pad;
  }
  const int before = pad_capture.step;
  if (!pad_setup_capture(pad_capture, event)) return false;
  if (pad_capture.step != before) {
    pad_step_since = ticks();
    ui::request_frames(2);
    if (pad_capture.step >= recomp::kPadElements) end_pad_setup(true);
  }
  return true;
}

// Runs once a frame after the page has had its chance to set the shown flags. Both are cleared
// here, so a test or setup that the page stops showing ends on the next call.
void Controllers::pad_test_frame() {
  const uint64_t now = ticks();
  if (test_pad != sdl::kNoJoystick) {
    const bool swap = menu_confirm_east(settings_.ini);
    const int stop_button = swap ? sdl::kGamepadButtonSouth : sdl::kGamepadButtonEast;
    sdl::Gamepad* pad = nullptr;
    for (size_t i = 0; i < opened_pads.size(); ++i) {
      if (opened_pads[i] == test_pad) pad = opened_gamepads[i];
    }
    const bool exists = pad != nullptr && sdl::IsGamepad(test_pad);
    if (exists && sdl::GamepadButton(pad, stop_button)) {
      if (test_hold_since == 0) test_hold_since = now;
      ui::request_frames(2);
    } else {
      // Letting go restarts the count, so only an unbroken second of holding ends the test and
      // short presses can be tried freely.
      test_hold_since = 0;
    }
    const bool held_long = test_hold_since != 0 && now - test_hold_since >= kStopHoldMs;
    if (!exists || !test_shown || held_long) {
      test_pad = sdl::kNoJoystick;
      test_hold_since = 0;
      if (held_long) hold_navigation = true;
    }
  }
  test_shown = false;
  if (pad_setup_active) {
    if (pad_setup_shown && sdl::JoystickFromId(pad_capture.pad)) {
      if (now - pad_step_since >= kStepMs) skip_pad_step();
    } else {
      cancel_pad_setup();
    }
    // More frames are requested so that the step's time limit is noticed even without input.
    ui::request_frames(2);
  }
  pad_setup_shown = false;
}

}  // namespace launcher
