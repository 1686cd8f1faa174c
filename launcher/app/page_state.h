// What the pages and the navigation between them keep from one frame to the next: the page shown,
// the focus requests, the sidebar's drag and scroll, and the library entry the Games page selects.
#pragma once

#include <imgui.h>

#include <cstddef>

namespace launcher {

// What navigation reads of this frame's keys and buttons.
struct NavPresses {
  bool any_pad_down = false;
  bool left = false, right = false;  // key repeat counts
  bool l1 = false, r1 = false;       // no key repeat
  bool back = false;                 // Escape or the cancel button, no key repeat
};
NavPresses nav_presses();

struct PageState {
  int page = 0;
  size_t current_game = 0;  // the game whose pages are shown; always 0 in the one-game layout

  // Navigation's requests and what it remembers from one frame to the next.
  bool tab_focus = false;
  bool scroll_to_top = false;
  ImGuiID left_press = 0;
  bool right_press = false;
  bool sidebar_focus = false;
  bool pane_focus = false;
  bool grid_focus = false;
  bool pad_at_start = false;
  bool pad_watch = true;
  bool start_once = true;
  ImGuiID start_item = 0;
  bool popup_open = false;

  // The sidebar: the row being dragged (-1 none), its kind and where it was held; the scroll and
  // the page last brought into view; keyboard focus on its rows.
  long drag_game = -1;
  bool drag_series = false;
  float drag_grab = 0;
  float sidebar_scroll = 0;
  int sidebar_last_page = -1;
  int sidebar_focused = -1;
  bool sidebar_had_focus = false;
  ImGuiID sidebar_nav_seen = 0;
  bool focus_current_row = false;

  // The game whose controller features the library's card shows; the game count for every game.
  size_t controls_for = static_cast<size_t>(-1);
  // The entry the Games page selects, -1 none.
  long library_entry = -1;
  // The pane's main button takes the focus at its next drawing.
  bool pane_focus_request = false;
  // Until the first frame in which no game's check runs, the grid says it is loading.
  bool loading = true;
};

}  // namespace launcher
