// Finding a setting row's switch by the row's label, for the card tests that press one: a card at
// x = card_x, width screen pixels wide, wide enough that the switch sits right-aligned beside the
// text at scale 1.
#pragma once

#include <string>

#include <imgui.h>

#include "tests/support/launcher_harness.h"

namespace cardtest {

// The centre of the switch in the row labelled label (with a note under it); (-1, -1) when the
// last frame drew no such row.
inline ImVec2 switch_of(const testsupport::LauncherHarness& harness, const std::string& label, float card_x, float width) {
  const std::vector<ui::DrawnItem>& items = harness.items();
  for (size_t i = 0; i + 1 < items.size(); ++i) {
    if (items[i].label != label) continue;
    const ui::DrawnItem& note = items[i + 1];
    // The row spans from 14 above the label to 14 below the note; the 42-wide switch is centred on it.
    return ImVec2(card_x + width - 18 - 21, (items[i].y + note.y + note.h) * 0.5f);
  }
  return ImVec2(-1, -1);
}

inline bool drew(const testsupport::LauncherHarness& harness, const std::string& label) {
  return harness.item(label) != nullptr;
}

}  // namespace cardtest
