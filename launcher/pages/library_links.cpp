/*
 * Measures and draws a row of up to two text links and, separately, turns to a given game's page.
 * Measuring and drawing build the labels and gaps the same way, so a change to the spacing has to
 * be made in both. A running x carries from link to link, and 0 means none was placed yet.
 */
#include "launcher/pages/library_links.h"

#include <SDL.h>

#include "launcher/ui/theme.h"
#include "launcher/ui/widgets.h"
#include "shared/i18n/i18n.h"

namespace launcher {

using ui::px;

namespace {

constexpr const char* kCommunity = "Join the community";
constexpr const char* kSource = "Source code";

}  // namespace

const char* link_label(const std::string& label, const char* fallback) {
  return recomp::i18n::Tr(label.empty() ? fallback : label.c_str());
}

// With texts 100 and 80 wide at scale 1, the first link gives 108 and the second 108 + 14 + 80 + 8
// = 210. A link without an address leaves the width as it was, so no gap is counted for it.
float link_width(float width, const std::string& address, const std::string& label, const char* fallback) {
  if (address.empty()) return width;
  if (width > 0) width += px(14);
  return width + ui::text_size(link_label(label, fallback), ui::Font::regular, 12.5f).x + px(8);
}

bool link_item(ImVec2 origin, float& x, const char* id, const std::string& address, const char* label) {
  if (address.empty()) return false;
  if (x > 0) {
    ImGui::SetCursorScreenPos(ImVec2(origin.x + x, origin.y + px(3)));
    ui::text("·", ui::Font::regular, 12.5f, ui::palette()->text_faint);
    x += px(14);
  }
  ImGui::SetCursorScreenPos(ImVec2(origin.x + x, origin.y));
  const bool pressed = ui::link(id, label, 12.5f);
  x += ui::text_size(label, ui::Font::regular, 12.5f).x + px(8);
  return pressed;
}

float library_links_width(const Library* library) {
  if (!library) return 0;
  float width = link_width(0, library->community_link, library->community_label, kCommunity);
  return link_width(width, library->source_link, library->source_label, kSource);
}

void library_links(const Library* library, const GameRuns& runs) {
  if (!library) return;
  const ImVec2 origin = ImGui::GetCursorScreenPos();
  float x = 0;
  const struct {
    const char* id;
    // Refers to the library's own string without copying it, so the library must stay alive
    // through the loop.
    const std::string& address;
    const char* label;
  } links[] = {{"##community", library->community_link, link_label(library->community_label, kCommunity)},
               {"##repo", library->source_link, link_label(library->source_label, kSource)}};
  for (const auto& link : links) {
    // Screenshot and scripted runs open nothing.
    if (link_item(origin, x, link.id, link.address, link.label) && runs.interactive) SDL_OpenURL(link.address.c_str());
  }
  if (x > 0) {
    ImGui::SetCursorScreenPos(ImVec2(origin.x, origin.y + px(28)));
  } else {
    ImGui::SetCursorScreenPos(origin);
  }
}

void open_details(LibraryOrder& listing, PageState& ui, size_t game) {
  if (game >= listing.settings().count()) return;
  // This comes before the pages are counted, because opening the game's groups can change which
  // pages are listed. If no title page matches, the current page stays.
  listing.open_to(game);
  const int count = listing.page_count();
  for (int i = 0; i < count; ++i) {
    size_t shown = 0;
    if (listing.own_page(i, &shown) == Page::title && shown == game) {
      ui.page = i;
      ui.scroll_to_top = true;
      return;
    }
  }
}

}  // namespace launcher
