/*
 * Takes each input event first and returns true when the GUI must not have it. A pending binding
 * capture comes before pad setup, and both come before device and file-drop handling; device
 * arrivals are noted but still passed on.
 */
#include "launcher/app/input_events.h"

#include "launcher/app/app.h"
#include "launcher/pages/pad_mappings.h"

namespace launcher {
namespace sdl = recomp::sdl;

namespace {

bool is_activity(uint32_t type) {
  return type == sdl::kEventKeyDown || type == sdl::kEventMouseMotion || type == sdl::kEventMouseButtonDown ||
         type == sdl::kEventMouseWheel || type == sdl::kEventGamepadButtonDown || type == sdl::kEventFingerDown;
}

}  // namespace

bool App::consume(const sdl::Event& event) {
  if (is_activity(event.type)) last_active = now_ms();
  if (controls.bind_waiting >= 0 && capture(event)) return true;
  if (controls.pad_setup_active && pad_setup_event(event)) return true;
  if (event.type == sdl::kEventJoystickAdded) add_generic_mapping(event.gamepad.which);
  if (event.type == sdl::kEventGamepadAdded && ui.pad_watch && sdl::TicksMS() <= kPadAtStartMs) ui.pad_at_start = true;
  if (event.type != sdl::kEventDropFile || event.file.empty()) return false;

  const std::string& file = event.file;
  if (library) {
    find_in(file);
    ui.page = 0;
    return true;
  }
  const std::vector<int> layout = single_layout();
  const int tabs = static_cast<int>(layout.size());
  // Negative layout entries have no own page. With the layout {-1, 0, 2} and a drop handler on
  // page 2 only, a drop on tab 0 finds none there, goes to tab 2 and leaves that tab open.
  auto handler = [&](int tab) -> const OwnPage* {
    if (tab < 0 || tab >= tabs || layout[tab] < 0) return nullptr;
    const OwnPage& own = description->pages[static_cast<size_t>(layout[tab])];
    return own.drop ? &own : nullptr;
  };
  int chosen = handler(ui.page) ? ui.page : -1;
  for (int tab = 0; chosen < 0 && tab < tabs; ++tab) {
    if (handler(tab)) chosen = tab;
  }
  if (chosen >= 0) {
    handler(chosen)->drop(file);
    ui.page = chosen;
    return true;
  }
  // A launcher that needs no file leaves the drop to the GUI.
  if (!description->needs_file) return false;
  use_game_file(0, file, false, nullptr);
  ui.page = place_of(Page::game);
  return true;
}

}  // namespace launcher
