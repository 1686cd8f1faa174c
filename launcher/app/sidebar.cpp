/*
 * Draws the launcher's sidebar anew each frame and turns clicks, focus, wheel and drags on it into
 * page changes and reordering. An entry is a plain index: the fixed pages come first, then the
 * library's rows, so ui.page and the loop index share one numbering. The frame runs in a set
 * order: heading, list geometry, scroll offset, indicator, rows, then the click and the drop,
 * which can change the list and so wait until the rows are drawn. Scroll, drag and focus state
 * live in ui between frames, and listing.last_opened tells one frame which rows have just
 * unfolded.
 */
#include "launcher/app/sidebar.h"

#include <imgui.h>
#include <imgui_internal.h>

#include <algorithm>
#include <cmath>
#include <map>
#include <string>

#include "launcher/ui/animation.h"
#include "launcher/ui/list_items.h"
#include "launcher/ui/theme.h"
#include "launcher/ui/top_bar.h"
#include "launcher/ui/widgets.h"
#include "shared/settings/feature_list.h"
#include "shared/i18n/i18n.h"

namespace launcher {
namespace {

using ui::px;

constexpr float kTextLeft = 24;
constexpr float kRowLeft = 20;
// Two more than kRowHeight, which leaves a gap of two design pixels between neighbouring rows.
constexpr float kRowPitch = 38;
constexpr float kRowHeight = 36;
constexpr float kListTopLibrary = 108;
constexpr float kListTopSingle = 100;
// Extra space between the fixed pages and the library's rows; the "YOUR GAMES" heading is drawn
// inside it.
constexpr float kGamesGap = 52;
constexpr float kFooter = 56;
constexpr float kSeriesIndent = 14;
constexpr float kModIndent = 28;
constexpr float kMotionSpeed = 18;
constexpr float kDragScrollSpeed = 420;  // per second
constexpr float kEdge = 24;              // how near the list's ends a drag scrolls it

// Dividing by the scale compares design pixels: at scale 1.5 a window of 1200 pixels counts as 800
// and is wide, one of 1100 counts as 733 and is narrow.
bool narrow(float window_width) { return window_width / ui::scale() < kNarrowSidebarWindow; }

}  // namespace

float sidebar_width(float window_width) { return narrow(window_width) ? 180 : 220; }

// Both widths are 40 less than sidebar_width, which leaves kRowLeft (20) free on either side of a
// row.
float sidebar_inner_width(float window_width) { return narrow(window_width) ? 140 : 180; }

const char* sidebar_page_name(const Description& description, Page page) {
  switch (page) {
    case Page::game: return "Game";
    case Page::features: return description.settings_title ? description.settings_title : "Features";
    case Page::controllers: return "Controllers";
    case Page::library: return "Games";
    case Page::multi: return "Multi game";
    case Page::online: return "Online";
    case Page::tools: return "Tools";
    default: return "";
  }
}

// Returns whether the sidebar took the scroll; false leaves it to the caller. x is measured from
// the viewport's left edge, in screen pixels.
bool App::scroll_sidebar(float x, float delta) {
  // The one-game layout has no sidebar, and the menu look scrolls its pages only.
  if (!library || description->look == 1) return false;
  if (x >= px(sidebar_width(ImGui::GetMainViewport()->Size.x))) return false;
  // May run past either end here; sidebar() clamps the offset when it next draws.
  ui.sidebar_scroll += delta;
  // Marks the current page as already brought into view. Otherwise, after a page change, the next
  // sidebar() could pull the list back to that page and undo this scroll.
  ui.sidebar_last_page = ui.page;
  return true;
}

void App::sidebar(float height) {
  const ui::Palette& p = *ui::palette();
  ImGuiContext& g = *ImGui::GetCurrentContext();
  const ImGuiIO& io = ImGui::GetIO();
  const ImGuiViewport* viewport = ImGui::GetMainViewport();
  const ImVec2 o = viewport->Pos;
  const float side = px(sidebar_width(viewport->Size.x));
  // Kept in design pixels for the ui helpers, while inner is the scaled copy for direct drawing.
  const float inner_design = sidebar_inner_width(viewport->Size.x);
  const float inner = px(inner_design);
  ImDrawList* draw = ImGui::GetWindowDrawList();
  draw->AddRectFilled(o, ImVec2(o.x + side, o.y + height), p.panel);
  draw->AddLine(ImVec2(o.x + side - 1, o.y), ImVec2(o.x + side - 1, o.y + height), p.border);

  // The title, what the library is and the version.
  ImGui::SetCursorScreenPos(ImVec2(o.x + px(kTextLeft), o.y + px(28)));
  ui::text("Kestrune", ui::Font::semibold, 17, p.text);
  ImGui::SetCursorScreenPos(ImVec2(o.x + px(kTextLeft), o.y + px(50)));
  if (library) {
    ui::text(library->subtitle.c_str(), ui::Font::regular, 12.5f, p.text_secondary, inner_design);
  } else {
    ui::text(description->subtitle ? description->subtitle : "", ui::Font::regular, 12.5f, p.text_secondary);
  }
  ui::gap(4);
  ImGui::SetCursorScreenPos(ImVec2(o.x + px(kTextLeft), ImGui::GetCursorScreenPos().y));
  ui::text(recomp::i18n::TrFormat("Version {}", {kShownVersion}).c_str(), ui::Font::regular, 11.5f, p.text_faint);

  // Where each entry lies, in screen pixels below the viewport's top before scrolling.
  const int fixed = library ? fixed_pages() : 0;
  // A local copy, so row pointers taken in the loop stay valid when starting a drag folds a series
  // or a game.
  const std::vector<Row> all = library ? rows() : std::vector<Row>();
  // Each game's base game and whether it has mods, asked once for the whole list.
  const std::vector<long> parents = library ? mod_parents(titled()) : std::vector<long>(settings.slots.size(), -1);
  const std::vector<std::string> series_opened = recomp::SplitItems(settings.ini.get("games", "open"), ',');
  const std::vector<std::string> mods_opened = recomp::SplitItems(settings.ini.get("games", "mods_open"), ',');
  // Compares whole names, so an open "Foo" doesn't also open "Foobar".
  auto listed_in = [](const std::vector<std::string>& pieces, const std::string& name) {
    return std::find(pieces.begin(), pieces.end(), name) != pieces.end();
  };
  // The parents turned round: with parents {-1, 0, 0}, slot 0 has mods and slots 1 and 2 have
  // none.
  std::vector<bool> has_mods(settings.slots.size(), false);
  for (long parent : parents) {
    if (parent >= 0) has_mods[static_cast<size_t>(parent)] = true;
  }
  const int entries = page_count();
  // The list starts at its usual height unless the heading's text reaches lower, in which case it
  // moves down to stay clear of it.
  const float top = std::max(ImGui::GetCursorScreenPos().y - o.y + px(24), px(library ? kListTopLibrary : kListTopSingle));
  const float bottom = height - px(kFooter);
  // At scale 1 with top 108 and three fixed pages, entry 2 lies at 108 + 76 = 184 and entry 3, the
  // first game, at 108 + 114 + 52 = 274.
  auto place = [&](int i) { return top + i * px(kRowPitch) + (library && i >= fixed ? px(kGamesGap) : 0.0f); };
  // How far the list can scroll; zero or less when everything fits. At scale 1 with top 108,
  // bottom 644 and 18 entries including games, it is 108 + 646 + 52 + 36 + 4 - 644 = 202.
  const float range = top + (entries - 1) * px(kRowPitch) + (library && !all.empty() ? px(kGamesGap) : 0.0f) +
                      px(kRowHeight) + px(4) - bottom;

  // Scrolling: the wheel over the sidebar, a drag near the list's ends, else the entry in view.
  const bool over = io.MousePos.x - o.x < side;
  if (over && range > 0 && ImGui::IsWindowHovered() && io.MouseWheel != 0) {
    ui.sidebar_scroll -= io.MouseWheel * px(kRowPitch);
  } else if (ui.drag_game >= 0) {
    // Multiplying by the frame time keeps the speed the same at any frame rate: about 7 design
    // pixels a frame at 60 frames a second.
    if (io.MousePos.y > o.y + bottom - px(kEdge)) ui.sidebar_scroll += px(kDragScrollSpeed) * ui::frame_time();
    if (io.MousePos.y < o.y + top + px(kEdge)) ui.sidebar_scroll -= px(kDragScrollSpeed) * ui::frame_time();
    // Keeps frames coming while the mouse is held still, so that scrolling at an edge goes on.
    ui::request_frames(2);
  } else {
    // Visible keyboard or gamepad focus takes precedence over the selected page as the entry to
    // keep in view.
    const int shown = ui::focus_shown() && ui.sidebar_focused >= 0 ? ui.sidebar_focused : ui.page;
    // Acts only when that entry changes; doing it every frame would undo the wheel.
    if (shown != ui.sidebar_last_page) {
      const float y = place(shown);
      if (y - ui.sidebar_scroll < top) ui.sidebar_scroll = y - top;
      if (y + px(kRowHeight) - ui.sidebar_scroll > bottom) ui.sidebar_scroll = y + px(kRowHeight) - bottom;
    }
    ui.sidebar_last_page = shown;
  }
  // Comes after every way of scrolling, and also pulls the offset back when the list has become
  // shorter. The upper limit is kept at zero or more because std::clamp needs its limits in order.
  ui.sidebar_scroll = std::clamp(ui.sidebar_scroll, 0.0f, std::max(range, 0.0f));
  const float scroll = ui.sidebar_scroll;

  ImGui::PushClipRect(ImVec2(o.x, o.y + top), ImVec2(o.x + side, o.y + bottom), true);

  // Where the dragged row is drawn: under the mouse, where it was held.
  const float dragged_y = io.MousePos.y - ui.drag_grab;
  // A series row refers to a slot of its series, so the slot index alone could match two rows;
  // drag_series tells them apart.
  auto is_dragged = [&](int i) {
    if (ui.drag_game < 0 || i < fixed) return false;
    const Row& row = all[static_cast<size_t>(i - fixed)];
    return !row.mod && row.game == static_cast<size_t>(ui.drag_game) && row.series_row == ui.drag_series;
  };

  // The indicator behind the current entry.
  {
    const ImGuiID id = ImHashStr("nav-indicator");
    float y = ui::animate(id, o.y + place(ui.page) - scroll, kMotionSpeed);
    if (is_dragged(ui.page)) {
      y = dragged_y;
      // Stores the dragged position as the animated value, so that on release the indicator glides
      // from there and not from where it was before the drag.
      ui::set_value(id, y);
    }
    draw->AddRectFilled(ImVec2(o.x + px(kRowLeft), y), ImVec2(o.x + px(kRowLeft) + inner, y + px(kRowHeight)),
                        p.control_hover, px(10));
  }
  if (library) {
    // place() adds the gap even when there are no games, so the heading has its spot in an empty
    // library too.
    const float first = o.y + place(fixed) - scroll;
    ImGui::SetCursorScreenPos(ImVec2(o.x + px(kTextLeft), first - px(26)));
    ui::text(all.empty() ? "YOUR GAMES: NONE YET" : "YOUR GAMES", ui::Font::semibold, 11.5f, p.text_faint, inner_design);
  }

  int clicked = -1;
  bool now_focused = false;
  // Filled as the rows are drawn, so a mod finds its base game here only if that game's row came
  // earlier in the list.
  std::map<size_t, float> game_rows_y;  // where each game's row is drawn this frame, for its mods
  float series_y = 0;
  for (int i = 0; i < entries; ++i) {
    const float target = o.y + place(i) - scroll;
    float y = target;
    const char* label = "";
    std::string owned;
    float indent = 0;
    // Stays -1 for an entry with nothing to unfold; otherwise 0 is folded and 1 is open.
    int open = -1;
    bool draggable = false;
    const Row* row = nullptr;
    // Without a library fixed is 0, and the second test sends every entry this way, since there
    // are no rows to index.
    if (i < fixed || !library) {
      ImGui::PushID(i);
      size_t unused = 0;
      const Page which = own_page(i, &unused);
      const int own = port_page(i);
      label = own >= 0 ? description->pages[static_cast<size_t>(own)].name : sidebar_page_name(*description, which);
    } else {
      row = &all[static_cast<size_t>(i - fixed)];
      const Slot& slot = *settings.slots[row->game];
      if (row->series_row) {
        // Rows are identified by series or slot id instead of index, so their animation and focus
        // follow them when the order changes. The prefix keeps a series apart from a game whose id
        // is the same text.
        ImGui::PushID(("series:" + slot.series).c_str());
        owned = slot.series;
        open = listed_in(series_opened, slot.series) ? 1 : 0;
      } else {
        ImGui::PushID(slot.id.c_str());
        owned = row->mod ? short_name(row->game) : slot.title;
        if (row->mod) {
          indent = slot.series.empty() ? kSeriesIndent : kModIndent;
        } else {
          if (row->indented) indent = kSeriesIndent;
          if (has_mods[row->game]) open = listed_in(mods_opened, slot.id) ? 1 : 0;
        }
      }
      label = owned.c_str();
      // With a single row there is nowhere to move it.
      draggable = !row->mod && all.size() >= 2;
      // Rows that just opened slide out from under the row they belong to.
      const ImGuiID place_id = ImGui::GetID("place");
      // last_opened holds either a series name or "mods:" and a slot id. It is cleared after the
      // loop, so the starting position is set for one frame and the animation takes over from
      // there.
      if (!row->series_row && row->indented && !row->mod && listing.last_opened == slot.series) {
        ui::set_value(place_id, series_y);
      } else if (row->mod && parents[row->game] >= 0 &&
                 listing.last_opened == "mods:" + settings.slots[static_cast<size_t>(parents[row->game])]->id) {
        const auto base = game_rows_y.find(static_cast<size_t>(parents[row->game]));
        if (base != game_rows_y.end()) ui::set_value(place_id, base->second);
      }
      y = ui::animate(place_id, target, kMotionSpeed);
      if (is_dragged(i)) {
        y = dragged_y;
        ui::set_value(place_id, y);
      }
      if (row->series_row) series_y = y;
      if (!row->mod) game_rows_y[row->game] = y;
    }

    const bool selected = i == ui.page;
    ImGui::SetCursorScreenPos(ImVec2(o.x + px(kRowLeft), y));
    const bool pressed = ui::nav_item(label, selected, inner_design, selected || ui::focus_shown(), indent, open);
    const ImGuiID item = ImGui::GetItemID();
    const ImRect box(ImGui::GetItemRectMin(), ImGui::GetItemRectMax());
    // drag_game is reset only after the loop, so letting go of a dragged row doesn't also count as
    // a click on it.
    if (pressed && ui.drag_game < 0) clicked = i;
    if (i < fixed && own_page(i, nullptr) == Page::library && update_news()) {
      draw->AddCircleFilled(ImVec2(box.Max.x - px(18), (box.Min.y + box.Max.y) * 0.5f), px(4), p.accent);
    }
    // IsMouseDragging waits until the mouse has moved past ImGui's threshold, so a slightly
    // unsteady click remains a click.
    if (draggable && ui.drag_game < 0 && ImGui::IsItemActive() && ImGui::IsMouseDragging(ImGuiMouseButton_Left)) {
      ui.drag_game = static_cast<long>(row->game);
      ui.drag_series = row->series_row;
      ui.drag_grab = io.MousePos.y - box.Min.y;
      const Slot& slot = *settings.slots[row->game];
      // An open series or game is folded as its drag begins, so that it moves as one row.
      keep_page([&] {
        if (row->series_row && series_open(slot.series)) open_series(slot.series, false);
        if (!row->series_row && mods_open(slot.id)) open_mods(slot.id, false);
      });
    }
    if (is_dragged(i) && ImGui::IsMouseDown(ImGuiMouseButton_Left)) ImGui::SetMouseCursor(ImGuiMouseCursor_ResizeNS);
    if (g.NavId == item && item != 0) {
      now_focused = true;
      ui.sidebar_focused = i;
      // The page follows the focus only in the frame in which focus arrives. Without the check
      // against the last frame's id, a focused entry would overwrite every page change made
      // elsewhere.
      if (ui.sidebar_nav_seen != item && ui::focus_shown()) ui.page = i;
    }
    // A one-time request to focus the selected entry, dropped once it has been met.
    if (ui.focus_current_row && selected) {
      ui::focus_item();
      ui.focus_current_row = false;
    }
    ImGui::PopID();
  }
  // Updated after the loop, because each entry compares itself with the previous frame's focus.
  ui.sidebar_nav_seen = g.NavId;
  ui.sidebar_focus = now_focused;
  if (!now_focused) ui.sidebar_focused = -1;
  listing.last_opened.clear();

  // The edges of the list, where rows lie beyond them.
  if (scroll > 0) draw->AddLine(ImVec2(o.x, o.y + top), ImVec2(o.x + side, o.y + top), p.border);
  // When everything fits, range is not above zero and scroll is 0, so no line is drawn.
  if (scroll < range) draw->AddLine(ImVec2(o.x, o.y + bottom - 1), ImVec2(o.x + side, o.y + bottom - 1), p.border);
  ImGui::PopClipRect();

  // A click selects the entry and, on a series or a game with mods, also toggles its fold; mods
  // and plain games are only selected.
  if (clicked >= 0) {
    ui.page = clicked;
    if (clicked >= fixed && library) {
      const Row row = all[static_cast<size_t>(clicked - fixed)];
      const Slot& slot = *settings.slots[row.game];
      if (row.series_row) {
        keep_page([&] { open_series(slot.series, !series_open(slot.series)); });
      } else if (!row.mod && has_mods[row.game]) {
        keep_page([&] { open_mods(slot.id, !mods_open(slot.id)); });
      }
    }
  }

  // The drop: a top-level row moves among the units, a game of an open series within it.
  if (ui.drag_game >= 0 && !ImGui::IsMouseDown(ImGuiMouseButton_Left)) {
    const size_t game = static_cast<size_t>(ui.drag_game);
    const bool series_row = ui.drag_series;
    // The drag ends here whatever follows, even when its row is no longer in the list.
    ui.drag_game = -1;
    // Asked again because the fold at the start of the drag, or a click, may have changed the rows
    // since all was taken.
    const std::vector<Row> now = rows();
    long at = -1;
    for (size_t k = 0; k < now.size(); ++k) {
      if (!now[k].mod && now[k].game == game && now[k].series_row == series_row) at = static_cast<long>(k);
    }
    if (at >= 0 && !now.empty()) {
      const float first = o.y + place(fixed) - scroll;
      // Rounds the dragged row's top to the nearest row: 90 pixels below the first at scale 1
      // gives floor(90 / 38 + 0.5) = 2. The clamp turns a drop beyond either end into the first or
      // last row.
      const long slot = std::clamp(static_cast<long>(std::floor((io.MousePos.y - ui.drag_grab - first) / px(kRowPitch) + 0.5f)),
                                   0L, static_cast<long>(now.size()) - 1);
      // Gives the number of the top-level unit that row k belongs to, with indented rows counting
      // towards the unit above them. For A, S, s1, s2, B with s1 and s2 indented, row 3 is in unit
      // 1 and row 4 is unit 2.
      auto unit_of = [&](long k) {
        long units_before = -1;
        for (long j = 0; j <= k; ++j) units_before += now[static_cast<size_t>(j)].indented ? 0 : 1;
        return std::max(units_before, 0L);
      };
      if (!now[static_cast<size_t>(at)].indented) {
        move_unit(static_cast<size_t>(unit_of(at)), static_cast<int>(unit_of(slot)));
      } else {
        long series_start = at;
        while (series_start > 0 && now[static_cast<size_t>(series_start)].indented) --series_start;
        int position = 0;
        // Counts the series' games above the drop. Mods are skipped because the position is among
        // games, and the first row that isn't indented ends the series. In S, g1, m1, g2, g3,
        // dropping g3 on row 3 gives position 1.
        for (long k = series_start + 1; k < slot && k < static_cast<long>(now.size()); ++k) {
          const Row& r = now[static_cast<size_t>(k)];
          if (!r.indented) break;
          if (!r.mod) ++position;
        }
        move_game(game, position);
      }
    }
  }

  // The footer: a way out of a full-screen launcher, else the note on whose the games are.
  if (full_screen()) {
    // The button is 36 high and starts 46 above the bottom edge, so it ends 10 above it and stays
    // within kFooter.
    ImGui::SetCursorScreenPos(ImVec2(o.x + px(kTextLeft), o.y + height - px(46)));
    if (ui::button("Close the launcher##close", ui::Kind::secondary, inner_design, true, kRowHeight)) close_launcher();
  } else {
    ImGui::SetCursorScreenPos(ImVec2(o.x + px(kTextLeft), o.y + height - px(36)));
    ui::text("Not affiliated with Kavo.", ui::Font::regular, 11.5f, p.text_faint, inner_design);
  }
}

}  // namespace launcher
