/*
 * Shows the notice that the first game's description gives, as a heading and a one-row card.
 * notice_card asks for the notice and finds its page among the one-game layout's tabs, and the row
 * then draws the button through notice_button. A press only writes the tab position into the page
 * state.
 */
#include "launcher/pages/notice_card.h"

#include <vector>

#include "launcher/app/library_order.h"
#include "launcher/app/page_state.h"
#include "launcher/pages/card.h"
#include "launcher/ui/theme.h"
#include "launcher/ui/widgets.h"

namespace launcher {

int notice_target(const LibraryOrder& listing, const std::string& page) {
  const Description& description = listing.settings().description();
  const std::vector<int> tabs = listing.single_layout();
  int target = -1;
  for (size_t i = 0; i < tabs.size(); ++i) {
    // A layout entry may be negative or past the description's pages, so it is checked before it
    // is used as an index.
    if (tabs[i] < 0 || static_cast<size_t>(tabs[i]) >= description.pages.size()) continue;
    const char* name = description.pages[static_cast<size_t>(tabs[i])].name;
    if (name && page == name) target = static_cast<int>(i);
  }
  return target;
}

void notice_button(bool shown, const Notice& notice, PageState& ui, int target) {
  if (!shown) return;
  const std::string label = notice.button + "##notice";
  if (ui::button(label.c_str(), ui::Kind::primary, 150, true, 36)) ui.page = target;
}

void notice_card(const LibraryOrder& listing, PageState& ui, float width) {
  const GameSettings& settings = listing.settings();
  if (settings.count() == 0) return;
  const Slot& slot = settings.slot(0);
  if (!slot.description->notice) return;
  const Notice notice = slot.description->notice(slot.folder);
  if (notice.title.empty()) return;
  const int target = notice_target(listing, notice.page);
  // A notice whose page is not in the layout still shows its text, but has no button and reserves
  // no width for one.
  const bool with_button = !notice.button.empty() && target >= 0;
  ui::text(notice.heading.c_str(), ui::Font::semibold, 12.5f, ui::palette()->accent);
  ui::gap(10);
  Card card = open_card(width, false);
  setting_row(card, true, notice.title.c_str(), notice.text.c_str(), with_button ? 150 : 0, 36,
              [&](ImVec2) { notice_button(with_button, notice, ui, target); });
  end_card(card);
  ui::gap(28);
}

}  // namespace launcher
