// Starting a game from the launcher's window: the refusals, the game's folder, the settings the run
// starts with, its arguments and environment; the start-up settings once the window is ready, and
// the game that start_game names.
#include "launcher/app/play.h"

#include <random>

#include "launcher/app/app.h"
#include "launcher/app/data_folder.h"
#include "shared/service/environment.h"
#include "launcher/app/frame.h"
#include "launcher/app/host_services.h"
#include "shared/settings/feature_settings.h"
#include "shared/i18n/i18n.h"
#include "shared/sdl/compat.h"

namespace launcher {
namespace fs = std::filesystem;

namespace {

// How long the start-up game may wait for its check or for another game to end.
constexpr double kStartGiveUpSeconds = 15.0;

}  // namespace

void rotate_game_logs(const fs::path& logs) {
  std::error_code ec;
  fs::remove(logs / "game.2.log", ec);
  if (fs::exists(logs / "game.1.log", ec)) fs::rename(logs / "game.1.log", logs / "game.2.log", ec);
  if (fs::exists(logs / "game.log", ec)) fs::rename(logs / "game.log", logs / "game.1.log", ec);
}

void prepare_game_folder(const Description& description, const fs::path& folder) {
  std::error_code ec;
  if (description.saves_folder) fs::create_directories(folder / "saves", ec);
  fs::create_directories(folder / "logs", ec);
  rotate_game_logs(folder / "logs");
}

bool App::play(size_t index, const std::vector<std::string>& extra, bool full_screen_forced) {
  Slot& slot = *settings.slots[index];
  if (slot.process.running()) return false;
  slot.message.clear();
  slot.message_flag = false;

  const Online& online = slot.description->online;
  const bool hosting = !extra.empty() && online.host_word && extra.front() == online.host_word;
  const bool joining = !extra.empty() && online.join_word && extra.front() == online.join_word;
  if (hosting || joining) {
    const long busy = online_elsewhere(index);
    if (busy >= 0) {
      slot.message = online_busy(static_cast<size_t>(busy));
      slot.message_flag = true;
      return false;
    }
  }
  if (Updater* updater = update_feed().updater()) {
    const Updater::State state = updater->status().state;
    // Asked twice, since an install that ends between the two reads moves from one to the other.
    // Once the new version would not start the install is over and stays so: the games start.
    const bool relaunch_pending = !relaunched && relaunch_failures < kRelaunchTries;
    if (state == Updater::State::installing ||
        (relaunch_pending && updater->status().state == Updater::State::relaunching)) {
      slot.message = recomp::i18n::Tr("The update is being installed: the games start again after it.");
      return false;
    }
  }

  prepare_game_folder(*slot.description, slot.folder);
  save_settings(slot.settings);
  slot.values_at_start = recomp::FeatureValues(slot.settings, slot.features);
  slot.own_preset_at_start = slot.settings.get("shader", "own");

  Target target = slot.target();
  target.full_screen_forced = full_screen_forced;
  std::vector<std::string> arguments = arguments_for(settings.ini, target);
  arguments.insert(arguments.end(), extra.begin(), extra.end());
  // The game draws the preset the player chose by name; empty leaves it the first one it finds.
  set_variable("RECOMP_OWN_SHADER", slot.own_preset_at_start);
  // arguments_for exported the request file's path exactly when this holds.
  slot.power_armed = settings.ini.get("launcher", "power_menu") == "1";
  take_power_request(data_home);

  slot.stopped_log.clear();
  slot.stopped_reason.clear();
  slot.counted_running =
      slot.process.start(slot.program(), arguments, slot.folder, slot.message, slot.folder / "logs" / "game.log");
  slot.online_kind = hosting ? 1 : joining ? 2 : 0;
  return slot.counted_running;
}

void App::set_interactive() {
  runs.interactive = true;
  runs.pad_when_interactive = !recomp::sdl::Gamepads().empty();
  if (window && settings.ini.get("launcher", "fullscreen") == "1") recomp::sdl::SetFullscreen(window, true);
  refresh_starts_with_computer();
  take_power_request(data_home);
  runs.pending_start = !settings.ini.get("launcher", "start_game").empty();
  if (settings.ini.get("update", "check") != "0") {
    Updater* updater = update_feed().updater();
    if (updater && updater->status().state == Updater::State::idle) updater->check();
    if (update_feed().messages()) load_feed();
  }
}

namespace {

// Whether the slot's check is still running; read under the result mutex with its state.
bool check_running(const App& app, const App::Slot& slot, int* state) {
  std::lock_guard<std::mutex> lock(app.files.result_mutex);
  if (state) *state = slot.check.state;
  return slot.checking.load();
}

}  // namespace

void App::start_game_step() {
  if (!runs.pending_start || !runs.interactive) return;
  const double now = clock();
  if (runs.pending_since < 0) runs.pending_since = now;
  if (now - runs.pending_since > kStartGiveUpSeconds) {
    runs.pending_start = false;
    return;
  }
  std::string value = settings.ini.get("launcher", "start_game");
  long found = -1;
  if (library) {
    if (value == "*random" || value == "*favorite") {
      std::vector<size_t> candidates, favourites;
      {
        std::lock_guard<std::mutex> lock(files.result_mutex);
        for (const auto& slot : settings.slots) {
          if (slot->checking.load()) return;
        }
        for (size_t i = 0; i < settings.slots.size(); ++i) {
          const Slot& slot = *settings.slots[i];
          if (!slot.has_program() || mod_base(i) >= 0 || slot.file.empty() || slot.check.state == 2) continue;
          candidates.push_back(i);
        }
      }
      for (size_t i : candidates) {
        if (favorite(i)) favourites.push_back(i);
      }
      const std::vector<size_t>& pool = value == "*favorite" && !favourites.empty() ? favourites : candidates;
      if (pool.empty()) {
        runs.pending_start = false;
        return;
      }
      std::random_device device("/dev/urandom");
      std::uniform_int_distribution<size_t> pick(0, pool.size() - 1);
      value = settings.slots[pool[pick(device)]]->id;
    }
    for (size_t i = 0; i < settings.slots.size(); ++i) {
      if (settings.slots[i]->id == value) found = static_cast<long>(i);
    }
  } else if (value == "1" && !settings.slots.empty()) {
    found = static_cast<long>(settings.slots.size() - 1);
  }
  if (found < 0) {
    runs.pending_start = false;
    return;
  }
  const size_t index = static_cast<size_t>(found);
  int state = 2;
  if (check_running(*this, *settings.slots[index], &state)) return;
  if (state != 2 && settings.slots[index]->has_program() && !any_running()) {
    runs.pending_start = false;
    play(index, {}, true);
  }
}

}  // namespace launcher
