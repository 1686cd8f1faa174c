// What the launcher takes back when a game ends: the settings and display toggles the game program
// changed while it ran, the log of a run that ended badly, a multi-game run's next step and a power
// request the game left. Each stop is handled once, in one fixed order.
#include <tuple>
#include <vector>

#include "launcher/app/app.h"
#include "launcher/app/game_logs.h"
#include "launcher/app/game_options.h"
#include "launcher/app/host_services.h"
#include "shared/sdl/compat.h"

namespace launcher {

void App::stopped_games_step() {
  // The stops are taken first: a game that one of them starts (a multi-game run's next) and that
  // ends at once is handled on the next step, so each stop follows the one that led to it.
  std::vector<size_t> stopped;
  for (size_t i = 0; i < settings.slots.size(); ++i) {
    if (settings.slots[i]->counted_running && !settings.slots[i]->process.running()) stopped.push_back(i);
  }
  for (size_t i : stopped) game_stopped(i);
}

void App::game_stopped(size_t index) {
  Slot& slot = *settings.slots[index];
  slot.settings.load();
  reread_toggles(settings.ini, slot.description->toggles, slot.video_section);
  after_game(index);
  bindings_after_game(index);
  runs.pad_when_interactive = runs.interactive && !recomp::sdl::Gamepads().empty();
  slot.counted_running = false;
  // A Multi mode's game ends with its mode's code to ask for the next game: that is no failure.
  const int32_t code = slot.process.exit_code();
  if (code != 0 && !multi_next_code(code)) keep_stopped_log(index);
  if (runs.multi_mode >= 0 && runs.multi_position < runs.multi_queue.size() &&
      runs.multi_queue[runs.multi_position] == index) {
    multi_after(code == library->multi_modes[static_cast<size_t>(runs.multi_mode)].next_code);
  }
  power_after_game(index);
}

// Features that several games keep in step are passed on between runs only in the library layout,
// which the library's own issue builds; until then a run's values at start are simply forgotten.
void App::after_game(size_t index) {
  Slot& slot = *settings.slots[index];
  slot.queued.clear();
  slot.queued_preset.clear();
  slot.values_at_start.clear();
}

void App::keep_stopped_log(size_t index) {
  Slot& slot = *settings.slots[index];
  std::tie(slot.stopped_log, slot.stopped_reason) = launcher::keep_stopped_log(slot.folder);
}

void App::power_after_game(size_t index) {
  const Power request = take_power_request(data_home);
  // Only a run the launcher armed may restart the computer, and only a launcher the player uses:
  // a file another program left, or one met during a screenshot or test run, is dropped unread.
  if (request == Power::none || !settings.slots[index]->power_armed || !runs.interactive) return;
  runs.power_message.clear();
  power(request, runs.power_message);
}

}  // namespace launcher
