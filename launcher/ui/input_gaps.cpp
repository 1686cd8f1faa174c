/*
 * Reads Escape and the cancel input from Dear ImGui's state, and alters that state while a
 * HiddenEscape lives. Such an object belongs inside one frame, since it puts back the held times
 * it saved from that frame.
 */
#include "launcher/ui/input_gaps.h"

#include <imgui.h>
#include <imgui_internal.h>

namespace ui {
namespace {

// An unmapped key is -1 in the map; the range check keeps any other value from indexing outside
// the key arrays.
int escape_key() {
  int key = ImGui::GetIO().KeyMap[ImGuiKey_Escape];
  return key >= 0 && key < IM_ARRAYSIZE(ImGuiIO::KeysDown) ? key : -1;
}

}  // namespace

bool escape_pressed() {
  int key = escape_key();
  return key >= 0 && ImGui::IsKeyPressed(key, false);
}

bool gamepad_cancel_pressed() {
  int key = escape_key();
  bool escape_down = key >= 0 && ImGui::IsKeyDown(key);
  return !escape_down && ImGui::IsNavInputTest(ImGuiNavInput_Cancel, ImGuiInputReadMode_Pressed);
}

HiddenEscape::HiddenEscape() : key_(escape_key()) {
  if (key_ < 0) return;
  ImGuiIO& io = ImGui::GetIO();
  duration_ = io.KeysDownDuration[key_];
  // A key counts as pressed while its held time is exactly 0; a negative time is a key up.
  if (duration_ != 0.0f) {
    // Tells the destructor that nothing was changed and nothing is to be restored.
    key_ = -1;
    return;
  }
  io.KeysDownDuration[key_] = -1.0f;
  cancel_duration_ = io.NavInputsDownDuration[ImGuiNavInput_Cancel];
  io.NavInputsDownDuration[ImGuiNavInput_Cancel] = -1.0f;
}

HiddenEscape::~HiddenEscape() {
  if (key_ < 0) return;
  ImGuiIO& io = ImGui::GetIO();
  io.KeysDownDuration[key_] = duration_;
  io.NavInputsDownDuration[ImGuiNavInput_Cancel] = cancel_duration_;
}

}  // namespace ui
