/*
 * Chooses which games the library grid shows, sizes its tiles and draws small pieces of the
 * library page. passes_filters applies the series, mods and favourites filters before the search,
 * and relies on matches_search for the text. A pane box is built in a fixed order: pane_box_header
 * opens it, rows such as pane_toggle_row follow, and close_pane_box paints the background behind
 * them. The LibraryOrder actions at the end write the new choice to the settings before they save
 * them, and two of them then reload or regroup the list.
 */
#include "launcher/library/grid_logic.h"

#include <algorithm>
#include <cmath>

#include "launcher/app/library_order.h"
#include "launcher/app/data_folder.h"
#include "launcher/ui/theme.h"
#include "launcher/ui/widgets.h"
#include "shared/i18n/i18n.h"

namespace launcher {

using ui::px;

// Works on bytes and ignores the locale, so the multi-byte characters of UTF-8 text pass through
// intact.
std::string ascii_lower(const std::string& text) {
  std::string out = text;
  for (char& c : out) {
    if (c >= 'A' && c <= 'Z') c = static_cast<char>(c - 'A' + 'a');
  }
  return out;
}

// The search must already be lower-cased, because only the fields are lowered here.
bool matches_search(const LibraryOrder& listing, const std::string& search, size_t game) {
  if (search.empty()) return true;
  const Slot& slot = *listing.settings().slots[game];
  const long base = listing.mod_base(game);
  // mod_base gives -1 for a game that is not a mod. The empty title used then can't match, since
  // an empty search has already returned.
  const std::string base_title = base == -1 ? std::string() : listing.settings().slots[static_cast<size_t>(base)]->title;
  for (const std::string* field : {&slot.title, &slot.series, &base_title, &slot.id, &slot.author}) {
    if (ascii_lower(*field).find(search) != std::string::npos) return true;
  }
  return false;
}

bool passes_filters(LibraryOrder& listing, const std::string& search, bool folded, size_t game) {
  const Slot& slot = *listing.settings().slots[game];
  const std::string& series = listing.series_filter;
  // "Other" is defined by absence: a game passes when its series is not among listed_series,
  // whatever that series is called.
  if (series == kOtherSeries) {
    const auto& offered = listing.listed_series;
    if (std::find(offered.begin(), offered.end(), slot.series) != offered.end()) return false;
  } else if (!series.empty() && slot.series != series) {
    return false;
  }
  if (listing.mods_filter) {
    // A mod passes unless it is marked as a version. A base game needs at least one mod in the
    // library that is not a version, so one with no mods is dropped.
    if (listing.mod_base(game) != -1) {
      if (slot.is_version) return false;
    } else {
      const std::vector<size_t> mods = listing.mods_in_library(game);
      if (std::none_of(mods.begin(), mods.end(), [&](size_t m) { return !listing.settings().slots[m]->is_version; })) return false;
    }
  }
  if (listing.favorites_filter && !listing.favorite(game)) return false;
  // The search comes last because the loop below writes to search_choices; a game dropped by
  // another filter leaves no record there. A game that matches by itself returns here and records
  // nothing.
  if (matches_search(listing, search, game)) return true;
  if (!folded) return false;
  for (size_t mod : listing.mods_in_library(game)) {
    if (matches_search(listing, search, mod)) {
      // Keyed by the base game's id. The first matching mod is taken, in the order mods_in_library
      // gives.
      listing.search_choices[slot.id] = listing.settings().slots[mod]->id;
      return true;
    }
  }
  return false;
}

std::vector<std::string> offered_series(const LibraryOrder& listing) {
  // A vector rather than a map, so series keep the order in which they first appear in the
  // listing.
  std::vector<std::pair<std::string, int>> counted;
  for (size_t game : listing.order) {
    // The order may hold an index past the end of the slots; it is skipped before it is used.
    if (game >= listing.settings().slots.size()) continue;
    const Slot& slot = *listing.settings().slots[game];
    if (!slot.has_program() || listing.mod_base(game) != -1 || slot.series.empty()) continue;
    auto at = std::find_if(counted.begin(), counted.end(), [&](const auto& c) { return c.first == slot.series; });
    if (at == counted.end()) {
      counted.emplace_back(slot.series, 1);
    } else {
      ++at->second;
    }
  }
  std::vector<std::string> out;
  for (const auto& [name, count] : counted) {
    // A series with a single game is not offered, so that game falls under "Other" when
    // listed_series holds this result.
    if (count >= 2) out.push_back(name);
  }
  return out;
}

// Sizes are worked out in turn: columns from the card width asked for, tile width from the
// columns, heights from the tile width. A card_size other than "large" or "medium" gets the
// smallest cards.
GridLayout grid_layout(float grid_width, bool covers, const std::string& card_size) {
  GridLayout out;
  float ratio;
  if (covers) {
    out.card_width = card_size == "large" ? 300.0f : card_size == "medium" ? 220.0f : 160.0f;
    ratio = 1.5f;
  } else {
    out.card_width = card_size == "large" ? 440.0f : card_size == "medium" ? 320.0f : 230.0f;
    ratio = 0.58f;
  }
  // With no card size chosen, two columns are kept even in a narrow grid, so tiles can then be
  // narrower than card_width.
  const int least = card_size.empty() ? 2 : 1;
  const float inner = grid_width - px(12);
  // n tiles have n - 1 gaps, so one gap is added to the width before dividing. If px left numbers
  // unchanged, a width of 1000 with medium covers would give inner 988 and 1002 / 234, so 4
  // columns; tiles are then floor(946 / 4) = 236 wide, with pictures 354 high.
  out.columns = std::max(static_cast<int>((inner + px(14)) / (px(out.card_width) + px(14))), least);
  // Rounded down so that a row with its gaps never comes out wider than inner.
  out.tile_width = std::floor((inner - static_cast<float>(out.columns - 1) * px(14)) / static_cast<float>(out.columns));
  out.picture_height = std::round(ratio * out.tile_width);
  out.tile_height = out.picture_height + px(78);
  return out;
}

std::array<ImVec2, 10> star_points(ImVec2 centre, float r) {
  std::array<ImVec2, 10> points;
  for (int k = 0; k < 10; ++k) {
    const double angle = k * 36.0 * 3.14159265358979323846 / 180.0;
    const float d = k % 2 == 0 ? r : 0.45f * r;
    // Screen y grows downwards, so the cosine is subtracted: k = 0 gives (x, y - r), and k = 5, at
    // 180 degrees, gives (x, y + 0.45 r).
    points[static_cast<size_t>(k)] = ImVec2(centre.x + d * static_cast<float>(std::sin(angle)),
                                            centre.y - d * static_cast<float>(std::cos(angle)));
  }
  return points;
}

void draw_star(ImDrawList* list, uint32_t colour, bool filled, ImVec2 centre, float r) {
  const std::array<ImVec2, 10> points = star_points(centre, r);
  for (size_t k = 0; k < points.size(); ++k) {
    const ImVec2& a = points[k];
    const ImVec2& b = points[(k + 1) % points.size()];
    if (filled) {
      // The star is concave, so it is filled as a fan of ten triangles from the centre instead of
      // as one convex polygon.
      list->AddTriangleFilled(centre, a, b, colour);
    } else {
      // A fixed width: the outline reads the same at every scale.
      list->AddLine(a, b, colour, 1.5f);
    }
  }
}

PaneBox pane_box_header(const char* heading, uint32_t colour, bool every_game, float margin) {
  ui::gap(16);
  const ImVec2 p = ImGui::GetCursorScreenPos();
  ImDrawList* list = ImGui::GetWindowDrawList();
  const ImVec2 c(p.x + px(6), p.y + px(7));
  const float r = 5.5f * ui::scale();
  // Strokes follow the interface scale but never get thinner than one pixel.
  const float w = std::max(1.3f * ui::scale(), 1.0f);
  if (every_game) {
    list->AddCircle(c, r, colour, 20, w);
    list->AddLine(ImVec2(c.x - r, c.y), ImVec2(c.x + r, c.y), colour, w);
    ImVec2 ellipse[16];
    for (int i = 0; i < 16; ++i) {
      const float a = static_cast<float>(i) * 2.0f * 3.14159265f / 16.0f;
      ellipse[i] = ImVec2(c.x + 0.45f * r * std::cos(a), c.y + r * std::sin(a));
    }
    list->AddPolyline(ellipse, 16, colour, ImDrawFlags_Closed, w);
  } else {
    list->AddRect(ImVec2(c.x - 0.8f * r, c.y - r), ImVec2(c.x + 0.8f * r, c.y + r), colour, 1.5f * ui::scale(), 0, w);
    list->AddLine(ImVec2(c.x - 0.4f * r, c.y - 0.35f * r), ImVec2(c.x + 0.4f * r, c.y - 0.35f * r), colour, w);
    list->AddLine(ImVec2(c.x - 0.4f * r, c.y + 0.2f * r), ImVec2(c.x + 0.4f * r, c.y + 0.2f * r), colour, w);
  }
  ImGui::SetCursorScreenPos(ImVec2(p.x + px(17), p.y));
  ui::text(heading, ui::Font::semibold, 11.5f, colour);
  // Back to the left edge, while y stays where the heading text left it.
  ImGui::SetCursorScreenPos(ImVec2(p.x, ImGui::GetCursorScreenPos().y));
  ui::gap(6);
  PaneBox box;
  box.list = list;
  box.start = ImGui::GetCursorScreenPos();
  box.margin = margin;
  // The box's height is unknown until its rows are drawn. Rows therefore go to channel 1, and
  // close_pane_box later paints the background on channel 0, which lies beneath. Each header needs
  // its close call, and boxes can't be nested, because ImGui doesn't support nested splits of one
  // draw list.
  list->ChannelsSplit(2);
  list->ChannelsSetCurrent(1);
  ImGui::SetCursorScreenPos(ImVec2(box.start.x + margin, box.start.y + px(8)));
  return box;
}

void close_pane_box(PaneBox& box, float width, uint32_t colour) {
  const float bottom = ImGui::GetCursorScreenPos().y + px(6);
  box.list->ChannelsSetCurrent(0);
  // The top byte is alpha in ImGui's default packing. It is dropped and replaced, giving a faint
  // fill (16 of 255) and a stronger border (70 of 255) in the same tint.
  const uint32_t rgb = colour & 0x00ffffffu;
  box.list->AddRectFilled(box.start, ImVec2(box.start.x + width, bottom), rgb | 0x10000000u, px(10));
  box.list->AddRect(box.start, ImVec2(box.start.x + width, bottom), rgb | 0x46000000u, px(10), 0,
                    std::max(px(1), 1.0f));
  box.list->ChannelsMerge();
  ImGui::SetCursorScreenPos(ImVec2(box.start.x, bottom));
  // An item of no height: moving the cursor alone doesn't extend the window's content, so this
  // makes the box count towards it.
  ImGui::Dummy(ImVec2(width, 0));
}

void pane_toggle_row(GameSettings& settings, size_t game, float width, bool& focus, const Toggle& toggle) {
  const bool on = settings.toggle_on(game, toggle);
  const ImVec2 b = ImGui::GetCursorScreenPos();
  ImGui::SetCursorScreenPos(ImVec2(b.x, b.y + px(8)));
  ui::text(toggle.label ? toggle.label : "", ui::Font::regular, 14, ui::palette()->text);
  ImGui::SetCursorScreenPos(ImVec2(b.x + width - px(44), b.y));
  // The switches share one label, so the toggle's key is what gives each row its own ImGui id.
  ImGui::PushID(toggle.key ? toggle.key : "");
  const bool flipped = ui::toggle("##pane-toggle", on);
  // Asks about the last item, so it must directly follow the switch. focus is set but never
  // cleared here, which lets one flag gather the answer over several rows.
  if (ImGui::IsItemFocused() && ui::focus_shown()) focus = true;
  ImGui::PopID();
  if (flipped) settings.set_toggle(game, toggle, !on);
  // Sets a fixed row height of px(40), whatever height the label and switch took.
  ImGui::SetCursorScreenPos(ImVec2(b.x, b.y + px(40)));
}

void LibraryOrder::installed_only_switch() {
  const bool on = installed_only();
  if (!ui::toggle("##installed-only", on)) return;
  settings_.ini.set("games", "installed_only", on ? "0" : "1");
  forget_filters();
  save_settings(settings_.ini);
}

void LibraryOrder::sort_choice_action(int item) {
  static const char* const kSorts[] = {"", "name", "released"};
  // The first entry is empty, and an item outside 0 to 2 stores the same empty value.
  settings_.ini.set("games", "sort", item >= 0 && item < 3 ? kSorts[item] : "");
  save_settings(settings_.ini);
  load_order();
}

void LibraryOrder::hardware_choice_action(int item, const std::vector<std::string>& names) {
  // Item 0 is the unnamed choice, so names are shifted by one: item 1 is names[0]. The item >= 1
  // test comes first, so a negative item never reaches the unsigned cast; an item out of range
  // stores an empty value.
  const bool named = item >= 1 && static_cast<size_t>(item - 1) < names.size();
  settings_.ini.set("games", "hardware", named ? names[static_cast<size_t>(item - 1)] : "");
  forget_filters();
  save_settings(settings_.ini);
  group_order();
}

}  // namespace launcher
