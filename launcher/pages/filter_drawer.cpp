/*
 * Lays the drawer out anew on every call as a flow of chips. One ChipRow serves as the cursor:
 * chip_row_label opens a labelled line, and filter_chip places, draws and tests a chip, then moves
 * the cursor on. filter_drawer reads the current choices from the LibraryOrder, shows them as
 * selected chips and acts on a press within the same call. Search text, series, favorites and mods
 * stay in the listing; the other choices go to the "games" section of the ini and are saved at
 * once.
 */
#include "launcher/pages/filter_drawer.h"

#include <imgui_internal.h>

#include <algorithm>

#include "launcher/app/library_order.h"
#include "launcher/app/data_folder.h"
#include "launcher/library/grid_logic.h"
#include "launcher/ui/drawn_items.h"
#include "launcher/ui/fonts.h"
#include "launcher/ui/text_inputs.h"
#include "launcher/ui/theme.h"
#include "launcher/ui/widgets.h"
#include "shared/i18n/i18n.h"

namespace launcher {

using ui::px;

namespace {

// Unscaled, like the label width below; px turns both into screen pixels. The step has to stay
// above a chip's height, its text plus 14, or wrapped lines would overlap.
constexpr float kRowStep = 42;
constexpr float kLabelWidth = 78;

// CalcTextSize measures with the font now pushed, so the size given here has to match the one the
// text is later drawn with.
ImVec2 semibold_size(const char* text, float size) {
  ui::push_font(ui::Font::semibold, size);
  const ImVec2 out = ImGui::CalcTextSize(text);
  ui::pop_font();
  return out;
}

// Stops at the first slot that has a program and a mod_base other than -1. Without versions_too,
// slots marked as versions do not count: "Has mods" asks that way, "Versions as tiles" counts
// them.
bool any_with_program(const LibraryOrder& listing, bool versions_too) {
  for (size_t i = 0; i < listing.settings().slots.size(); ++i) {
    const Slot& slot = *listing.settings().slots[i];
    if (!slot.has_program() || listing.mod_base(i) == -1) continue;
    if (versions_too || !slot.is_version) return true;
  }
  return false;
}

// Saves the whole ini, so a value set just before this call is stored with it; the sort chips rely
// on that.
void write_and_save(LibraryOrder& listing, const char* key, const std::string& value) {
  listing.settings().ini.set("games", key, value);
  save_settings(listing.settings().ini);
}

}  // namespace

// Moves down only when the current line is in use: a chip has cleared first, or an earlier label
// has left x above 0. Setting first again keeps the next chip beside its label even if it is too
// wide for the room left.
void chip_row_label(ChipRow& row, const char* label) {
  if (!row.first || row.x > 0) row.y += px(kRowStep);
  ImGui::SetCursorScreenPos(ImVec2(row.origin.x, row.origin.y + row.y + px(9)));
  ui::text(label, ui::Font::semibold, 11.5f, ui::palette()->text_secondary);
  row.x = px(kLabelWidth);
  row.first = true;
  row.bottom = std::max(row.bottom, row.y + px(kRowStep) - px(8));
}

// The id is hashed with ImGui's ID stack, so callers that draw the same id in a loop push an index
// or key around each chip; otherwise those chips would share one identity.
bool filter_chip(ChipRow& row, const char* id, const char* label, bool selected, int direction) {
  const ui::Palette& p = *ui::palette();
  const char* shown = recomp::i18n::Tr(label);
  const ImVec2 text = semibold_size(shown, 12.5f);
  // 13 of padding on either side of the text, and 16 more when there is a chevron. At scale 1 a
  // label 60 wide gives a chip of 86, or 102 with a direction.
  const float w = text.x + px(26) + (direction >= 0 ? px(16) : 0);
  const float h = text.y + px(14);
  // With a width of 400, a chip of 86 at x 350 would end at 436, so it wraps. x goes back to 0,
  // which puts wrapped chips below the label rather than below the first chip.
  if (!row.first && row.x + w > row.width) {
    row.y += px(kRowStep);
    row.x = 0;
  }
  const ImVec2 a(row.origin.x + row.x, row.origin.y + row.y);
  const ImRect box(a, ImVec2(a.x + w, a.y + h));
  ImGui::SetCursorScreenPos(a);
  const ImGuiID item = ImGui::GetID(id);
  bool hovered = false, held = false;
  // Has to come before the drawing, because the fill depends on hovered.
  const bool pressed = ui::item_behavior(box, item, true, &hovered, &held);
  ImDrawList* list = ImGui::GetWindowDrawList();
  const uint32_t fill = selected ? p.accent : hovered ? p.control_hover : p.control;
  list->AddRectFilled(box.Min, box.Max, fill, h * 0.5f);
  ui::push_font(ui::Font::semibold, 12.5f);
  list->AddText(ImVec2(a.x + px(13), a.y + px(7)), selected ? p.primary_text : p.text, shown);
  ui::pop_font();
  if (direction >= 0) {
    ui::chevron(ImVec2(box.Max.x - px(13) - px(4), a.y + h * 0.5f), px(8), selected ? p.primary_text : p.text,
                direction == 1);
  }
  const ImGuiContext& g = *GImGui;
  // The focus ring lies 3 outside the chip, and its corner radius grows by the same 3 so that it
  // stays parallel to the chip's edge.
  if (g.NavId == item && ui::focus_shown()) {
    const float o = px(3);
    list->AddRect(ImVec2(box.Min.x - o, box.Min.y - o), ImVec2(box.Max.x + o, box.Max.y + o), p.accent,
                  h * 0.5f + o, 0, px(2));
  }
  ui::note_drawn_item({ui::DrawnItem::Type::button, shown, true, a.x, a.y, w, h});
  row.x += w + px(8);
  row.first = false;
  row.bottom = std::max(row.bottom, row.y + h);
  return pressed;
}

// The name is in the ini before forget_filters and group_order run, so the order is rebuilt with
// the new choice in place. An empty name stands for all hardware.
void set_hardware_filter(LibraryOrder& listing, const std::string& name) {
  listing.settings().ini.set("games", "hardware", name);
  listing.forget_filters();
  save_settings(listing.settings().ini);
  listing.group_order();
}

void filter_drawer(LibraryOrder& listing, const std::function<void()>& look_again, ImVec2 origin, float width,
                   float& y) {
  ChipRow row;
  row.origin = ImVec2(origin.x, origin.y + y);
  row.width = width;

  // The search box, then the filter chips on its row.
  ImGui::SetCursorScreenPos(row.origin);
  ImGui::PushID("##library-search");
  // At scale 1 a drawer 600 wide gives a box of 270, and one of 800 is held at 300. search_box
  // gets the width divided by the scale.
  const float search_w = std::min(0.45f * width, px(300));
  ui::search_box("##search", listing.library_search, sizeof(listing.library_search), "Search games", search_w / ui::scale());
  ImGui::PopID();
  row.x = search_w + px(12);
  // Not first, so that a chip with no room beside the search box wraps to the next line.
  row.first = false;
  row.bottom = px(36);

  if (!listing.titled().empty()) {
    const bool on = listing.installed_only();
    if (filter_chip(row, "##mine", "Only installed games", on, -1)) {
      write_and_save(listing, "installed_only", on ? "0" : "1");
      listing.forget_filters();
    }
  }
  // The chip also stays while the filter is on, so that it can still be switched off once no
  // favorite is stored.
  if (!listing.settings().ini.get("games", "favorites").empty() || listing.favorites_filter) {
    if (filter_chip(row, "##favorites", "Favorites", listing.favorites_filter, -1)) listing.favorites_filter = !listing.favorites_filter;
  }
  if (any_with_program(listing, false)) {
    if (filter_chip(row, "##mods", "Has mods", listing.mods_filter, -1)) listing.mods_filter = !listing.mods_filter;
  } else {
    // The chip is not drawn in this case, so a filter left on could not be switched off by hand.
    listing.mods_filter = false;
  }
  if (any_with_program(listing, true)) {
    const bool folded = listing.fold_versions();
    // Selected means not folded, the reverse of the value read. A press while folded stores "1",
    // and a press while unfolded stores an empty value.
    if (filter_chip(row, "##tiles", "Versions as tiles", !folded, -1)) {
      write_and_save(listing, "versions_as_tiles", folded ? "1" : "");
    }
  }
  // Clears what narrows the grid and leaves the sort, versions as tiles, pictures and card size
  // alone. The ini is changed before group_order runs, as in set_hardware_filter.
  if (filter_chip(row, "##reset", "Reset filters", false, -1)) {
    listing.library_search[0] = '\0';
    listing.series_filter.clear();
    listing.favorites_filter = false;
    listing.mods_filter = false;
    listing.settings().ini.set("games", "hardware", "");
    listing.settings().ini.set("games", "installed_only", "0");
    listing.forget_filters();
    save_settings(listing.settings().ini);
    listing.group_order();
  }

  // A row with a single board would offer no choice, so it needs two. The names are a copy, which
  // keeps the loop's strings valid while a press rebuilds the order.
  const std::vector<std::string> hardware = listing.hardwares().size() >= 2 ? listing.hardwares() : std::vector<std::string>{};
  if (!hardware.empty()) {
    const std::string chosen = listing.hardware_chosen();
    chip_row_label(row, "HARDWARE");
    if (filter_chip(row, "##all", "All", chosen.empty(), -1)) set_hardware_filter(listing, "");
    for (size_t i = 0; i < hardware.size(); ++i) {
      ImGui::PushID(static_cast<int>(i));
      if (filter_chip(row, "##board", hardware[i].c_str(), chosen == hardware[i], -1)) set_hardware_filter(listing, hardware[i]);
      ImGui::PopID();
    }
  }

  listing.listed_series = offered_series(listing);
  const auto& listed = listing.listed_series;
  const bool listed_filter = std::find(listed.begin(), listed.end(), listing.series_filter) != listed.end();
  // A chosen series that is no longer offered is dropped. kOtherSeries is not in the list, so it
  // is exempt here and dropped below only when the row itself is not drawn.
  if (listing.series_filter != kOtherSeries && !listed_filter) listing.series_filter.clear();
  if (listed.size() < 2) {
    if (listing.series_filter == kOtherSeries) listing.series_filter.clear();
  } else {
    chip_row_label(row, "SERIES");
    if (filter_chip(row, "##all-series", "All", listing.series_filter.empty(), -1)) listing.series_filter.clear();
    for (size_t i = 0; i < listed.size(); ++i) {
      ImGui::PushID(static_cast<int>(i));
      if (filter_chip(row, "##series", listed[i].c_str(), listing.series_filter == listed[i], -1)) listing.series_filter = listed[i];
      ImGui::PopID();
    }
    if (filter_chip(row, "##other-series", "Other", listing.series_filter == kOtherSeries, -1)) {
      listing.series_filter = kOtherSeries;
    }
  }

  chip_row_label(row, "SORT");
  const std::string key = listing.library_sort_by();
  const bool down = listing.library_sort_down();
  static const char* const kSortKeys[] = {"", "name", "played"};
  static const char* const kSortLabels[] = {"Series", "Name", "Last played"};
  for (int i = 0; i < 3; ++i) {
    const bool selected = key == kSortKeys[i];
    ImGui::PushID(kSortKeys[i]);
    // Only the selected key shows a chevron, and "Series" never does.
    const int direction = selected && i > 0 ? (down ? 1 : 0) : -1;
    if (filter_chip(row, "##sort", kSortLabels[i], selected, direction)) {
      // A second press on the selected key turns the order round; a new key starts ascending,
      // except "played". Going from "name" to "played" stores down as "1", and pressing "played"
      // again stores "0".
      const bool now_down = selected ? !down : std::string(kSortKeys[i]) == "played";
      listing.settings().ini.set("games", "library_sort", kSortKeys[i]);
      write_and_save(listing, "library_sort_down", now_down ? "1" : "0");
    }
    ImGui::PopID();
  }

  if (listing.settings().library()) {
    chip_row_label(row, "PICTURES");
    const bool titles = !listing.settings().library()->title_screen.empty();
    std::string current = listing.pictures_choice();
    // A stored "title" without title screens is shown as "Last screen"; the stored value itself is
    // left as it is.
    if (current == "title" && !titles) current.clear();
    static const char* const kPictureKeys[] = {"", "title", "cover"};
    static const char* const kPictureLabels[] = {"Last screen", "Title screen", "Cover"};
    for (int i = 0; i < 3; ++i) {
      if (i == 1 && !titles) continue;
      ImGui::PushID(kPictureKeys[i]);
      // filter_chip stands first in the condition so that the chip is drawn in any case. Pressing
      // the current choice neither saves nor has the tiles look again, and look_again runs only
      // once the new choice is stored.
      if (filter_chip(row, "##pictures", kPictureLabels[i], current == kPictureKeys[i], -1) && current != kPictureKeys[i]) {
        write_and_save(listing, "pictures", kPictureKeys[i]);
        look_again();
      }
      ImGui::PopID();
    }
  }

  chip_row_label(row, "CARD SIZE");
  const std::string size = listing.settings().ini.get("games", "card_size");
  static const char* const kSizeKeys[] = {"", "medium", "large"};
  static const char* const kSizeLabels[] = {"Small", "Medium", "Large"};
  for (int i = 0; i < 3; ++i) {
    ImGui::PushID(kSizeKeys[i]);
    // An empty stored size counts as "Small". As with the pictures, pressing the selected size
    // writes nothing.
    if (filter_chip(row, "##card-size", kSizeLabels[i], size == kSizeKeys[i], -1) && size != kSizeKeys[i]) {
      write_and_save(listing, "card_size", kSizeKeys[i]);
    }
    ImGui::PopID();
  }

  // row.bottom is measured from the drawer's top, which is where y stood on entry, so adding it
  // gives a position from origin again.
  y += row.bottom + px(48);
  ImGui::SetCursorScreenPos(ImVec2(origin.x, origin.y + y));
}

}  // namespace launcher
