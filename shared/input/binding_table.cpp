/*
 * Builds the input list on the first call of BindingTable() and hands out a view of the same
 * storage from then on. The fixed inputs come first, followed by one input for each entry of
 * Combos() while there is room, and Combos() owns the text those records point to. BindingIndex
 * searches such a view by name, while WindowKeyFor answers from a small table of its own.
 */
#include "shared/input/binding_table.h"

#include <cstring>

#include "shared/input/input_names.h"

namespace port {

namespace {

constexpr const char* kCombosLegend = "bc Punch + kick | ab Guard + punch | ac Guard + kick | abc Guard + punch + kick";

constexpr int kPlayers = 2;

// The record keeps the name and label pointers as given, so their text must outlive the list.
recomp::BindButton Button(const char* name, const char* label, uint16_t bits, int32_t key, recomp::PadInput pad) {
  // Player 2 shares player 1's gamepad layout but has no keys; players 3 and 4 have nothing.
  return {name, label, bits, {key, 0, 0, 0}, {pad, pad, {}, {}}};
}

recomp::PadInput PadButton(int32_t button) { return {button, -1}; }
recomp::PadInput Trigger(int32_t axis) { return {-1, axis}; }

struct InputList {
  std::vector<recomp::BindButton> buttons;
  recomp::Bindings view;
};

InputList BuildInputList() {
  using namespace recomp;
  InputList list;
  list.buttons = {
      Button("up", "Up", 0x1000, kScancodeUp, PadButton(kPadDpadUp)),
      Button("down", "Down", 0x2000, kScancodeDown, PadButton(kPadDpadDown)),
      Button("left", "Left", 0x4000, kScancodeLeft, PadButton(kPadDpadLeft)),
      Button("right", "Right", 0x8000, kScancodeRight, PadButton(kPadDpadRight)),
      Button("start", "Start", 0x0800, kScancodeReturn, PadButton(kPadStart)),
      Button("a", "A", 0x0400, kScancodeZ, PadButton(kPadWest)),
      Button("b", "B", 0x0100, kScancodeX, PadButton(kPadSouth)),
      Button("c", "C", 0x0200, kScancodeC, PadButton(kPadEast)),
      Button("x", "X", 0x0040, kScancodeA, PadButton(kPadLeftShoulder)),
      Button("y", "Y", 0x0020, kScancodeS, PadButton(kPadNorth)),
      Button("z", "Z", 0x0010, kScancodeD, PadButton(kPadRightShoulder)),
      Button("l", "L", 0x0008, kScancodeQ, Trigger(kPadLeftTrigger)),
      Button("r", "R", 0x0080, kScancodeE, Trigger(kPadRightTrigger)),
      Button("state_save", "Save state", 0, 0, {}),
      Button("state_load", "Load state", 0, 0, {}),
      Button("state_slot_prev", "Save-state slot before", 0, 0, {}),
      Button("state_slot_next", "Save-state slot after", 0, 0, {}),
      Button("quit", "Quit to launcher", 0, 0, {}),
  };
  for (const LegendPair& combo : Combos()) {
    if (list.buttons.size() >= size_t(kMaxInputs)) break;
    // The pointers stay good because the loop refers to the strings inside the static vector of
    // Combos(), not to copies. That static is complete before the list is, so it is also destroyed
    // after it.
    list.buttons.push_back(Button(combo.letters.c_str(), combo.label.c_str(), combo.bits, 0, {}));
  }
  // Taken after the last push_back, since a growing vector moves its records and would leave the
  // view pointing at freed memory.
  list.view = {list.buttons.data(), int(list.buttons.size()), kPlayers};
  // Returning moves the vector at most, which keeps its heap block, so the pointer in the view
  // still holds.
  return list;
}

}  // namespace

const std::vector<LegendPair>& Combos() {
  static const std::vector<LegendPair> combos = ParseButtonLegend(kCombosLegend);
  return combos;
}

const recomp::Bindings& BindingTable() {
  static const InputList list = BuildInputList();
  return list.view;
}

int BindingIndex(const recomp::Bindings& list, const char* name) {
  for (int i = 0; i < list.count; ++i)
    if (std::strcmp(list.buttons[i].name, name) == 0) return i;
  return -1;
}

int WindowKeyFor(const char* name) {
  // Keys by their place on the keyboard, in SDL2's numbering: F5, F9, F6 and F7.
  static constexpr struct {
    const char* name;
    int key;
  } kWindowKeys[] = {{"state_save", 62}, {"state_load", 66}, {"state_slot_prev", 63}, {"state_slot_next", 64}};
  for (const auto& fixed : kWindowKeys)
    if (name && std::strcmp(fixed.name, name) == 0) return fixed.key;
  return 0;
}

}  // namespace port
