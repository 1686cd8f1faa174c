#include "launcher/app/pages.h"

#include <imgui.h>
#include <imgui_internal.h>

#include <algorithm>
#include <sstream>

#include "launcher/app/data_folder.h"
#include "launcher/ui/animation.h"
#include "launcher/ui/widgets.h"

namespace launcher {
namespace {

std::vector<std::string> comma_pieces(const std::string& value) {
  std::vector<std::string> out;
  size_t start = 0;
  while (start <= value.size()) {
    const size_t end = std::min(value.find(',', start), value.size());
    out.push_back(value.substr(start, end - start));
    start = end + 1;
  }
  return out;
}

// The group list without name and empty pieces, and with name last when opening.
std::string regrouped(const std::string& value, const std::string& name, bool open) {
  std::string out;
  for (const std::string& piece : comma_pieces(value)) {
    if (piece.empty() || piece == name) continue;
    out += (out.empty() ? "" : ",") + piece;
  }
  if (open) out += (out.empty() ? "" : ",") + name;
  return out;
}

}  // namespace

int App::page_count() const {
  if (library) return fixed_pages() + static_cast<int>(rows().size());
  return static_cast<int>(single_layout().size());
}

int App::tab_count() const { return library ? fixed_pages() : page_count(); }

int App::place_of(Page which) const {
  const std::vector<int> layout = single_layout();
  for (size_t i = 0; i < layout.size(); ++i) {
    if (layout[i] == ~static_cast<int>(which)) return static_cast<int>(i);
  }
  return 0;
}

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
  if (name == "multi" && !library->multi_modes.empty()) page = library->online ? 4 : 3;
  if (name == "tools" && menu) page = 4 - (library->online ? 0 : 1) + (library->multi_modes.empty() ? 0 : 1);
  if (name == "online" && library->online) page = 1;
  for (size_t game : titled()) {
    if (slots[game]->id == name) open_to(game);
  }
  const std::vector<Row> all = rows();
  for (size_t k = 0; k < all.size(); ++k) {
    if (!all[k].series_row && slots[all[k].game]->id == name) page = fixed_pages() + static_cast<int>(k);
  }
}

void App::open_to(size_t game) {
  const std::string& series = slots[game]->series;
  if (!series.empty() && !series_open(series)) open_series(series, true);
  const long parent = mod_parent(game);
  if (parent != -1 && !mods_open(slots[static_cast<size_t>(parent)]->id)) {
    open_mods(slots[static_cast<size_t>(parent)]->id, true);
  }
}

void App::open_series(const std::string& series, bool open) {
  ini.set("games", "open", regrouped(ini.get("games", "open"), series, open));
  if (open) last_opened = series;
  save_settings(ini);
}

void App::open_mods(const std::string& id, bool open) {
  ini.set("games", "mods_open", regrouped(ini.get("games", "mods_open"), id, open));
  if (open) last_opened = "mods:" + id;
  save_settings(ini);
}

void App::set_favorite(size_t game, bool on) {
  const std::string id = favorite_id(game);
  std::istringstream words(ini.get("games", "favorites"));
  std::string word, out;
  while (words >> word) {
    if (word != id) out += (out.empty() ? "" : " ") + word;
  }
  if (on) out += (out.empty() ? "" : " ") + id;
  ini.set("games", "favorites", out);
  save_settings(ini);
}

std::string App::short_name(size_t game) const {
  const std::string& title = slots[game]->title;
  const long b = mod_base(game);
  if (b == -1) return title;
  const std::string& base = slots[static_cast<size_t>(b)]->title;
  size_t cut = 0;
  for (size_t i = 0; i < title.size() && i < base.size() && title[i] == base[i]; ++i) {
    if (title[i] == ' ') cut = i + 1;
  }
  if (title.size() > base.size() && title.compare(0, base.size(), base) == 0 && title[base.size()] == ' ') {
    cut = base.size() + 1;
  }
  if (cut == 0 || cut >= title.size()) return title;
  return title.substr(cut);
}

bool App::update_news() const { return update_feed_->news(); }

bool App::full_screen() const {
  if (interactive && window) return (recomp::sdl::WindowFlags(window) & recomp::sdl::kWindowFullscreen) != 0;
  return ini.get("launcher", "fullscreen") == "1";
}

void App::close_launcher() {
  SDL_Event quit{};
  quit.type = SDL_QUIT;
  SDL_PushEvent(&quit);
}

App::NavPresses App::nav_presses() {
  NavPresses p;
  const ImGuiIO& io = ImGui::GetIO();
  for (int i = 0; i < ImGuiNavInput_InternalStart_; ++i) p.any_pad_down |= io.NavInputs[i] > 0.0f;
  auto repeat = [](ImGuiNavInput n) { return ImGui::IsNavInputTest(n, ImGuiInputReadMode_Repeat); };
  auto pressed = [](ImGuiNavInput n) { return ImGui::IsNavInputTest(n, ImGuiInputReadMode_Pressed); };
  p.left = repeat(ImGuiNavInput_KeyLeft_) || repeat(ImGuiNavInput_DpadLeft) || repeat(ImGuiNavInput_LStickLeft);
  p.right = repeat(ImGuiNavInput_KeyRight_) || repeat(ImGuiNavInput_DpadRight) || repeat(ImGuiNavInput_LStickRight);
  p.l1 = pressed(ImGuiNavInput_FocusPrev);
  p.r1 = pressed(ImGuiNavInput_FocusNext);
  p.back = ImGui::IsKeyPressed(SDL_SCANCODE_ESCAPE, false) || pressed(ImGuiNavInput_Cancel);
  return p;
}

void App::navigation() { navigate(nav_presses()); }

void App::navigate(const NavPresses& presses) {
  ImGuiContext& g = *ImGui::GetCurrentContext();
  const bool pane = pane_focus;
  pane_focus = false;

  if (presses.any_pad_down) {
    ui::request_frames(2);
  } else if (bind_waiting < 0 && hold_navigation) {
    // The input that ended a capture is let go: the pages may take the keys again.
    hold_navigation = false;
    ui::show_focus();
  }
  pad_test_frame();
  if (pad_at_start && g.NavId != 0) {
    ui::show_focus();
    pad_at_start = false;
    start_item = start_once ? g.NavId : 0;
    start_once = false;
  }
  if (ImGui::GetIO().WantTextInput) {
    left_press = 0;
    right_press = false;
    scroll_to_top = false;
    return;
  }
  const bool left_edge = left_press != 0 && g.NavId == left_press && !sidebar_focus;
  left_press = 0;
  scroll_to_top = right_press ? sidebar_focus : false;
  right_press = false;

  bool game_runs = false;
  if (!library) {
    game_runs = any_running();
  } else if (any_running() && interactive && window) {
    game_runs = (recomp::sdl::WindowFlags(window) & recomp::sdl::kWindowInputFocus) == 0;
  }
  if (bind_waiting >= 0 || hold_navigation || pad_setup_active || popup_open || game_runs) {
    scroll_to_top = false;
    return;
  }

  if (sidebar_focus && ui::focus_shown() && presses.right) {
    right_press = true;
    ui::request_frames(3);
  }
  if (left_edge) tab_focus = true;
  if (ui::focus_shown() && presses.left) {
    left_press = g.NavId;
    ui::request_frames(3);
  }

  const int d = (presses.r1 ? 1 : 0) - (presses.l1 ? 1 : 0);
  if (d != 0 && menu_tabs_setting(ini)) {
    if (description->look == 1) {
      const int n = library ? fixed_pages() : page_count();
      if (n > 0) {
        const int p = page < n ? page : 0;
        page = ((p + d) % n + n) % n;
        scroll_to_top = true;
      }
    } else {
      page = std::clamp(page + d, 0, std::max(page_count() - 1, 0));
      tab_focus = true;
    }
  }

  if (presses.back) {
    if (description->look == 1 && pane && ui::focus_shown()) {
      grid_focus = true;
    } else {
      tab_focus = true;
    }
  }
}

}  // namespace launcher
