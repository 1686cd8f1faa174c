// A record of the texts, buttons, rows and fields drawn in a frame, for checks that read what the player would
// see without looking at pixels. Off unless a recorder is set.
#pragma once

#include <string>
#include <vector>

namespace ui {

struct DrawnItem {
  // row: a list or navigation row; field: a text input or a dropdown's closed field; toggle: a
  // switch, labelled with its hidden label.
  enum class Type { text, button, row, field, toggle };
  Type type = Type::text;
  std::string label;  // the visible text, translated
  bool enabled = true;
  float x = 0, y = 0, w = 0, h = 0;  // screen rectangle
};

// Items are appended to *items while it is set; null stops recording.
void record_drawn_items(std::vector<DrawnItem>* items);
void note_drawn_item(const DrawnItem& item);

}  // namespace ui
