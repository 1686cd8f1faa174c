/*
 * Connects the App to the page functions and decides which page is shown. The page forwards gather
 * the parts a page works on, with callbacks into the App, and call the free function that draws
 * it. ui.page is the state they share: a position that counts the fixed tabs first and the
 * sidebar's rows after them. navigate changes it from input, set_page from a name, and keep_page
 * finds it again after the rows have moved. move_unit and move_game store a new order through
 * keep_page, so the page shown follows its game.
 */
#include "launcher/app/pages.h"

#include <imgui.h>
#include <imgui_internal.h>

#include <algorithm>
#include <sstream>

#include "launcher/app/data_folder.h"
#include "launcher/library/log_report.h"
#include "launcher/pages/controllers_page.h"
#include "launcher/pages/features_page.h"
#include "launcher/pages/game_page.h"
#include "launcher/platform/gui.h"
#include "launcher/pages/library_page.h"
#include "launcher/pages/library_pane.h"
#include "launcher/pages/multi_page.h"
#include "launcher/pages/play_cards.h"
#include "launcher/pages/series_page.h"
#include "launcher/pages/title_page.h"
#include "launcher/pages/update_card.h"
#include "launcher/ui/animation.h"
#include "launcher/ui/widgets.h"

namespace launcher {
SettingsParts::SettingsParts(App& app)
    : SettingsParts(app.settings, app.runs, app.window, app.launcher_folder, app.data_home) {}

// The pages that now take their parts, handed them.
PageActions App::page_actions() {
  // The callbacks hold a bare this, so the actions must not be used after the App is gone.
  PageActions actions;
  actions.play = [this](size_t slot, const std::vector<std::string>& extra, bool full_screen_forced) {
    return play(slot, extra, full_screen_forced);
  };
  actions.set_page = [this](const std::string& name) { set_page(name); };
  actions.move_unit = [this](size_t unit, int position) { move_unit(unit, position); };
  actions.move_game = [this](size_t game, int position) { move_game(game, position); };
  actions.keep_page = [this](const std::function<void()>& action) { keep_page(action); };
  return actions;
}

// The callers hold actions in a local that outlives the page call, so the parts may safely refer
// to it while drawing.
PlayParts App::play_parts(const PageActions& actions) {
  return {files, runs, ui, actions,
          [this](size_t slot, float width, bool can_play) { online_card(slot, width, can_play); }};
}

bool App::play_button(size_t slot, float width) {
  const PageActions actions = page_actions();
  return launcher::play_button(play_parts(actions), slot, width);
}

void App::stopped_note(size_t slot, float width) {
  const PageActions actions = page_actions();
  launcher::stopped_note(play_parts(actions), slot, width);
}

void App::display_cards(size_t slot, float width) {
  const PageActions actions = page_actions();
  launcher::display_cards(play_parts(actions), slot, width);
}

void App::play_cards(size_t slot, float width, bool can_start) {
  const PageActions actions = page_actions();
  launcher::play_cards(play_parts(actions), slot, width, can_start);
}

void App::title_page(size_t game, float width) {
  const PageActions actions = page_actions();
  const PlayParts play = play_parts(actions);
  const FeatureParts features = feature_parts();
  const SettingsParts host(*this);
  launcher::title_page({play, features, host, log_message}, game, width);
}

void App::game_page(float width) {
  const PageActions actions = page_actions();
  const PlayParts play = play_parts(actions);
  const FeatureParts features = feature_parts();
  const SettingsParts host(*this);
  launcher::game_page({play, features, host, game_page_cards,
                       [this](float w, const Description& d) {
                         community_card(w, d.community_link, d.community_title, d.community_text, d.community_button);
                       },
                       [this](float w) { update_card(w, true, true, true); }},
                      width);
}

void App::multi_page(float width) { launcher::multi_page(runs, width); }

void App::multi_card(size_t mode, float width) { launcher::multi_card(runs, mode, width); }

void App::multi_buttons(const Card& card, const MultiMode& mode, bool divider_first) {
  launcher::multi_buttons(card, mode, divider_first);
}

void App::controllers_page(float width) {
  const FeatureParts features = feature_parts();
  launcher::controllers_page({controls, features}, width);
}

bool App::layout_buttons_card(float width) {
  const FeatureParts features = feature_parts();
  return launcher::layout_buttons_card({controls, features}, width);
}

void App::buttons_card(float width, const std::vector<recomp::sdl::JoystickId>& pads, const int assignment[4]) {
  const FeatureParts features = feature_parts();
  launcher::buttons_card({controls, features}, width, pads, assignment);
}

void App::library_pane(size_t game, float width, float height) {
  const PageActions actions = page_actions();
  launcher::library_pane({files, listing, ui, actions, runs,
                          [this](const Online& record) { return host_arguments(record); },
                          [this](const Slot& slot) { return covers_to_choose(slot); }, [this] { look_again(); }},
                         game, width, height);
}

LibraryPageParts App::library_page_parts(const PlayParts& play, const SettingsParts& host) {
  return {play,
          listing,
          host,
          startup_state,
          log_message,
          [this](float w) {
            // Without an updater the library page gets no update card, while game_page and
            // features_page pass theirs on without this test.
            if (update_feed().updater()) update_card(w, true, true, true);
          },
          [this](float w) { find_card(w); },
          [this](float w, const Library& shown) {
            community_card(w, shown.community_link, shown.community_title.c_str(), shown.community_text.c_str(),
                           shown.community_button.c_str());
          },
          [this](float w) { tools_card(w); }};
}

void App::library_page(float width) {
  const PageActions actions = page_actions();
  const PlayParts play = play_parts(actions);
  const SettingsParts host(*this);
  launcher::library_page(library_page_parts(play, host), width);
}

void App::game_row_buttons(size_t game) {
  const PageActions actions = page_actions();
  const PlayParts play = play_parts(actions);
  const SettingsParts host(*this);
  launcher::game_row_buttons(library_page_parts(play, host), game);
}

void App::series_page(size_t game, float width) {
  const PageActions actions = page_actions();
  launcher::series_page({listing, files, actions}, game, width);
}

void App::series_row_buttons(size_t game) {
  const PageActions actions = page_actions();
  launcher::series_row_buttons({listing, files, actions}, game);
}

void App::features_page(float width) {
  launcher::features_page(feature_parts(), *this, features_startup,
                          [this](float w) { update_card(w, true, true, true); }, width);
}
void App::menu_buttons_card(float width) { launcher::menu_buttons_card(settings, width); }

int App::page_count() const { return listing.page_count(); }

// In the library layout the sidebar's rows are not tabs, so they are left out here although
// page_count includes them.
int App::tab_count() const { return library ? fixed_pages() : page_count(); }

int App::place_of(Page which) const { return listing.place_of(which); }

// The counterpart of own_page for the description's own pages. With the layout 0, 1, ~game, index
// 1 gives 1, and index 2 gives -1 because that tab is the launcher's.
int App::port_page(int index) const {
  if (library) return -1;
  const std::vector<int> layout = single_layout();
  if (index < 0 || static_cast<size_t>(index) >= layout.size() || layout[index] < 0) return -1;
  return layout[index];
}

void App::set_page(const std::string& name) {
  // The one-game layout has one game and four fixed tabs: no name picks one of them.
  if (!library) return;
  const bool menu = description->look == 1;
  // The number follows own_page's order: library 0, online 1, features 2, controllers 3, multi 4,
  // and one less without online.
  if (name == "multi" && !library->multi_modes.empty()) ui.page = library->online ? 4 : 3;
  // Tools come after multi: 5 with both online and multi modes, 4 with one of them, 3 with
  // neither.
  if (name == "tools" && menu) ui.page = 4 - (library->online ? 0 : 1) + (library->multi_modes.empty() ? 0 : 1);
  if (name == "online" && library->online) ui.page = 1;
  // The groups around the game are opened first, since a row inside a closed group is not listed
  // and could not be found below.
  for (size_t game : titled()) {
    if (settings.slots[game]->id == name) open_to(game);
  }
  // Read after the opening, which adds rows and shifts the ones behind them.
  const std::vector<Row> all = rows();
  for (size_t k = 0; k < all.size(); ++k) {
    // Series rows are passed over because they carry the id of their first game. A name that
    // matches nothing leaves the page as it was.
    if (!all[k].series_row && settings.slots[all[k].game]->id == name) ui.page = fixed_pages() + static_cast<int>(k);
  }
}

bool App::update_news() const { return update_feed_->news(); }

bool App::full_screen() const {
  // A real window tells its actual state; without one, or when not interactive, the saved setting
  // answers.
  if (runs.interactive && window) return (recomp::sdl::WindowFlags(window) & recomp::sdl::kWindowFullscreen) != 0;
  return settings.ini.get("launcher", "fullscreen") == "1";
}

// Queues a quit event and returns; the closing is left to whatever reads the SDL events.
void App::close_launcher() {
  SDL_Event quit{};
  quit.type = SDL_QUIT;
  SDL_PushEvent(&quit);
}

NavPresses nav_presses() {
  NavPresses p;
  const ImGuiIO& io = ImGui::GetIO();
  // The loop ends before ImGui's internal inputs, where the keyboard's arrow keys lie, so a held
  // arrow key does not count as a pad press.
  for (int i = 0; i < ImGuiNavInput_InternalStart_; ++i) p.any_pad_down |= io.NavInputs[i] > 0.0f;
  auto repeat = [](ImGuiNavInput n) { return ImGui::IsNavInputTest(n, ImGuiInputReadMode_Repeat); };
  auto pressed = [](ImGuiNavInput n) { return ImGui::IsNavInputTest(n, ImGuiInputReadMode_Pressed); };
  p.left = repeat(ImGuiNavInput_KeyLeft_) || repeat(ImGuiNavInput_DpadLeft) || repeat(ImGuiNavInput_LStickLeft);
  p.right = repeat(ImGuiNavInput_KeyRight_) || repeat(ImGuiNavInput_DpadRight) || repeat(ImGuiNavInput_LStickRight);
  p.l1 = pressed(ImGuiNavInput_FocusPrev);
  p.r1 = pressed(ImGuiNavInput_FocusNext);
  p.back = ImGui::IsKeyPressed(SDL_SCANCODE_ESCAPE, false) || pressed(ImGuiNavInput_Cancel) ||
           platform::pad_back_pressed();
  return p;
}

void App::navigation() { navigate(nav_presses()); }

void App::navigate(const NavPresses& presses) {
  ImGuiContext& g = *ImGui::GetCurrentContext();
  // Taken and cleared at once: the focus has to be reported anew each frame, and the back button
  // below needs the old value.
  const bool pane = ui.pane_focus;
  ui.pane_focus = false;

  if (presses.any_pad_down) {
    // While a pad input is held the release below is not reached, so the press that ended a
    // capture cannot also steer the pages.
    ui::request_frames(2);
  } else if (controls.bind_waiting < 0 && controls.hold_navigation) {
    // The input that ended a capture is let go: the pages may take the keys again.
    controls.hold_navigation = false;
    ui::show_focus();
  }
  // Stands before the early returns, so it runs on frames that ignore navigation too.
  pad_test_frame();
  // Waits until ImGui has a focused item. The item is remembered the first time only; later starts
  // set start_item to 0.
  if (ui.pad_at_start && g.NavId != 0) {
    ui::show_focus();
    ui.pad_at_start = false;
    ui.start_item = ui.start_once ? g.NavId : 0;
    ui.start_once = false;
  }
  // The keys belong to the text field now. Remembered presses are dropped, or they would take
  // effect once typing ends.
  if (ImGui::GetIO().WantTextInput) {
    ui.left_press = 0;
    ui.right_press = false;
    ui.scroll_to_top = false;
    return;
  }
  // left_press holds the item that had the focus when left was pressed a frame ago. If the focus
  // is still there, nothing lay to its left and the tabs take over: pressed on item 7 and now on 7
  // is an edge, now on 5 is an ordinary move.
  const bool left_edge = ui.left_press != 0 && g.NavId == ui.left_press && !ui.sidebar_focus;
  ui.left_press = 0;
  // The same idea for right: it was pressed in the sidebar, and the sidebar still has the focus a
  // frame later.
  ui.scroll_to_top = ui.right_press ? ui.sidebar_focus : false;
  ui.right_press = false;

  bool game_runs = false;
  // In the one-game layout a running game stops navigation altogether. The library stops only
  // while its window lacks the input focus, so it can be used beside a game.
  if (!library) {
    game_runs = any_running();
  } else if (any_running() && runs.interactive && window) {
    game_runs = (recomp::sdl::WindowFlags(window) & recomp::sdl::kWindowInputFocus) == 0;
  }
  if (controls.bind_waiting >= 0 || controls.hold_navigation || controls.pad_setup_active || ui.popup_open || game_runs) {
    ui.scroll_to_top = false;
    return;
  }

  if (ui.sidebar_focus && ui::focus_shown() && presses.right) {
    ui.right_press = true;
    // The press is judged on the next frame, so further frames are requested to make sure one
    // comes.
    ui::request_frames(3);
  }
  if (left_edge) ui.tab_focus = true;
  if (ui::focus_shown() && presses.left) {
    ui.left_press = g.NavId;
    ui::request_frames(3);
  }

  // Both shoulder buttons together cancel out to 0.
  const int d = (presses.r1 ? 1 : 0) - (presses.l1 ? 1 : 0);
  if (d != 0 && menu_tabs_setting(settings.ini)) {
    if (description->look == 1) {
      const int n = library ? fixed_pages() : page_count();
      if (n > 0) {
        // On a page behind the fixed tabs, such as a game's row, stepping starts from tab 0.
        const int p = ui.page < n ? ui.page : 0;
        // Adding n keeps the remainder from going negative: with 5 tabs, back from 0 is (-1 + 5) %
        // 5 = 4, and on from 4 is 0.
        ui.page = ((p + d) % n + n) % n;
        ui.scroll_to_top = true;
      }
    } else {
      // Here the steps stop at both ends and run through the sidebar's rows as well. The inner max
      // keeps the upper bound from falling below 0, which std::clamp does not allow.
      ui.page = std::clamp(ui.page + d, 0, std::max(page_count() - 1, 0));
      ui.tab_focus = true;
    }
  }

  if (presses.back) {
    // Back leads from the pane to the grid first; from elsewhere it leads to the tabs.
    if (description->look == 1 && pane && ui::focus_shown()) {
      ui.grid_focus = true;
    } else {
      ui.tab_focus = true;
    }
  }
}

// Rows are known by position, so the game or series shown is noted before the action and looked up
// in the new rows afterwards.
void App::keep_page(const std::function<void()>& action) {
  size_t game = 0;
  const Page before = own_page(ui.page, &game);
  const std::string series = before == Page::series ? settings.slots[game]->series : std::string();
  if (action) action();
  // Fixed tabs keep their numbers whatever happens to the rows.
  if (before != Page::title && before != Page::series) return;
  const std::vector<Row> all = rows();
  const int fixed = fixed_pages();
  for (size_t k = 0; k < all.size(); ++k) {
    const Row& row = all[k];
    const Slot& shown = *settings.slots[row.game];
    if (before == Page::series) {
      if (row.series_row && shown.series == series) {
        ui.page = fixed + static_cast<int>(k);
        return;
      }
      continue;
    }
    const Slot& kept = *settings.slots[game];
    bool match = false;
    if (row.series_row) {
      match = !kept.series.empty() && shown.series == kept.series;
    } else {
      match = row.game == game || (!row.mod && !kept.base_id.empty() && shown.id == kept.base_id);
    }
    if (match) ui.page = fixed + static_cast<int>(k);
    // A later match replaces an earlier one, and the game's own row ends the search, so the
    // closest row wins.
    if (!row.series_row && row.game == game) break;
  }
}

void App::move_unit(size_t unit, int position) {
  std::vector<std::vector<size_t>> all = units();
  if (unit >= all.size() || all.size() < 2) return;
  // The target is the place after the removal: moving A to 2 in A, B, C, D first leaves B, C, D
  // and then gives B, C, A, D.
  const size_t to = static_cast<size_t>(std::clamp(position, 0, static_cast<int>(all.size()) - 1));
  if (to == unit) return;
  std::vector<size_t> moved = std::move(all[unit]);
  all.erase(all.begin() + static_cast<long>(unit));
  all.insert(all.begin() + static_cast<long>(to), std::move(moved));
  std::vector<size_t> flat;
  for (const auto& u : all) flat.insert(flat.end(), u.begin(), u.end());
  // units leave out mods with a listed base, but reorder needs every listed game, so they are put
  // back behind their games.
  const std::vector<size_t> games = with_mods(flat);
  keep_page([&] { reorder(games); });
}

// Moves a game within its series. A mod with a listed base is in no unit, so for it nothing
// happens.
void App::move_game(size_t game, int position) {
  std::vector<std::vector<size_t>> all = units();
  for (size_t u = 0; u < all.size(); ++u) {
    auto& members = all[u];
    const auto at = std::find(members.begin(), members.end(), game);
    if (at == members.end()) continue;
    // A game alone in its unit has no neighbours to change places with, so position then counts
    // units instead.
    if (members.size() == 1) {
      move_unit(u, position);
      return;
    }
    // Worked out before the erase below, which makes the iterator invalid.
    const size_t from = static_cast<size_t>(at - members.begin());
    const size_t to = static_cast<size_t>(std::clamp(position, 0, static_cast<int>(members.size()) - 1));
    if (from == to) return;
    members.erase(at);
    members.insert(members.begin() + static_cast<long>(to), game);
    std::vector<size_t> flat;
    for (const auto& un : all) flat.insert(flat.end(), un.begin(), un.end());
    const std::vector<size_t> games = with_mods(flat);
    keep_page([&] { reorder(games); });
    return;
  }
}

}  // namespace launcher
