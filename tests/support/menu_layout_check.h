// Reads the texts and boxes the tabbed menu's last drawing left and names every text that leaves
// the box it stands in (a bar button, a tab, a row, a choice, else the panel) or covers another.
#pragma once

#include <cstdio>
#include <string>
#include <vector>

#include "shared/menu/menu.h"

namespace testsupport {

struct LayoutRect {
  float x = 0, y = 0, width = 0, height = 0;
};

inline bool Inside(const recomp::Menu::TextBox& t, float x, float y, float w, float h) {
  constexpr float kSlack = 0.5f;
  return t.x >= x - kSlack && t.y >= y - kSlack && t.x + t.width <= x + w + kSlack && t.y + t.height <= y + h + kSlack;
}

inline bool Covers(const recomp::Menu::TextBox& a, const recomp::Menu::TextBox& b) {
  constexpr float kSlack = 0.5f;
  return a.x + kSlack < b.x + b.width && b.x + kSlack < a.x + a.width && a.y + kSlack < b.y + b.height &&
         b.y + kSlack < a.y + a.height;
}

inline std::string Where(const recomp::Menu::TextBox& t) {
  char at[96];
  std::snprintf(at, sizeof at, " at %.1f,%.1f %.1fx%.1f", t.x, t.y, t.width, t.height);
  return "\"" + t.text + "\"" + at;
}

// The faults of the last drawing; empty when every text sits where it belongs.
inline std::vector<std::string> LayoutFaults(const recomp::Menu& menu, const LayoutRect& panel) {
  std::vector<std::string> faults;
  const std::vector<recomp::Menu::TextBox>& texts = menu.textBoxes;
  for (const recomp::Menu::TextBox& t : texts) {
    // The box a text stands in is the smallest button, tab, row or choice under its middle.
    const float cx = t.x + t.width / 2, cy = t.y + t.height / 2;
    const recomp::Menu::TabbedBox* home = nullptr;
    for (const recomp::Menu::TabbedBox& b : menu.tabbedBoxes) {
      if (b.kind != 0 && b.kind != 1 && b.kind != 4 && b.kind != 7) continue;
      if (cx < b.x || cx > b.x + b.width || cy < b.y || cy > b.y + b.height) continue;
      if (!home || b.width * b.height < home->width * home->height) home = &b;
    }
    if (home && !Inside(t, home->x, home->y, home->width, home->height)) {
      char box[96];
      std::snprintf(box, sizeof box, " leaves its box %.1f,%.1f %.1fx%.1f", home->x, home->y, home->width,
                    home->height);
      faults.push_back(Where(t) + box);
    }
    if (!Inside(t, panel.x, panel.y, panel.width, panel.height)) faults.push_back(Where(t) + " leaves the panel");
  }
  for (size_t i = 0; i < texts.size(); ++i)
    for (size_t j = i + 1; j < texts.size(); ++j)
      if (Covers(texts[i], texts[j])) faults.push_back(Where(texts[i]) + " covers " + Where(texts[j]));
  return faults;
}

}  // namespace testsupport
