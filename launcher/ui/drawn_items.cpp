/*
 * Passes drawn items to a borrowed list, whose owner must unset it before destroying it.
 */
#include "launcher/ui/drawn_items.h"

namespace ui {
namespace {

std::vector<DrawnItem>* g_items = nullptr;

}  // namespace

void record_drawn_items(std::vector<DrawnItem>* items) { g_items = items; }

void note_drawn_item(const DrawnItem& item) {
  if (g_items) g_items->push_back(item);
}

}  // namespace ui
