// What this Dear ImGui's text input lacks, kept in one place: Escape that empties a field before
// it leaves it, and the gamepad's cancel button that ends editing.
#pragma once

namespace ui {

// Escape went down this frame (no repeat).
bool escape_pressed();
// The navigation cancel input came from a pad this frame, not from the Escape key.
bool gamepad_cancel_pressed();

// While one lives, this frame's Escape press (and the navigation cancel that Escape also makes) is
// hidden from Dear ImGui, so a text input keeps the focus: it would otherwise restore its text and
// leave.
class HiddenEscape {
 public:
  HiddenEscape();
  ~HiddenEscape();
  HiddenEscape(const HiddenEscape&) = delete;
  HiddenEscape& operator=(const HiddenEscape&) = delete;

 private:
  int key_ = -1;
  float duration_ = 0.0f;
  float cancel_duration_ = 0.0f;
};

}  // namespace ui
