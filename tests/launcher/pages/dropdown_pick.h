// Choosing an entry of a page's drop-down with the pointer: a click on the closed field that shows
// `shown`, then one on the list's row labelled `entry` in the popup it opens.
#pragma once

#include <functional>
#include <string>

#include <imgui.h>
#include <imgui_internal.h>

#include "tests/launcher/ui/widget_input.h"
#include "tests/support/launcher_harness.h"

namespace cardtest {

// False when the field or the entry was not drawn.
inline bool pick(testsupport::LauncherHarness& harness, widgettest::Input& input, const std::string& shown,
                 const std::string& entry, const std::function<void()>& body) {
  harness.frame(body);
  const ui::DrawnItem* field = nullptr;
  for (const ui::DrawnItem& item : harness.items()) {
    if (item.type == ui::DrawnItem::Type::field && item.label == shown) field = &item;
  }
  if (!field) return false;
  input.click(field->x + field->w / 2, field->y + field->h / 2, body);
  harness.frame(body);
  const ui::DrawnItem* row = nullptr;
  for (const ui::DrawnItem& item : harness.items()) {
    if (item.type == ui::DrawnItem::Type::row && item.label == entry) row = &item;
  }
  if (!row) return false;
  // The list is a popup window of its own: the pointer goes to it.
  input.click(row->x + row->w / 2, row->y + row->h / 2, body, widgettest::Input::top_popup);
  harness.frame(body);
  return true;
}

}  // namespace cardtest
