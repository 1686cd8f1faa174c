#include "launcher/app/app.h"

#include <imgui.h>

#include <algorithm>
#include <chrono>
#include <cstdlib>

#include "launcher/app/data_folder.h"
#include "launcher/app/language.h"
#include "launcher/pages/menu_buttons.h"
#include "launcher/ui/theme.h"
#include "shared/settings/feature_settings.h"
#include "shared/sdl/compat.h"

namespace launcher {
namespace fs = std::filesystem;

namespace {

constexpr const char* kLauncherName = "kestrune-launcher";
constexpr const char* kVersion = "0.4.0";
constexpr const char* kProject = "kestrune-recomp";
constexpr double kProgramCacheSeconds = 2.0;

double steady_seconds() {
  return std::chrono::duration<double>(std::chrono::steady_clock::now().time_since_epoch()).count();
}

// A reported 0, 1 or 2 gives 2; never more than 8.
int clamped_workers() {
  const unsigned reported = std::thread::hardware_concurrency();
  return static_cast<int>(std::clamp(reported, 2u, 8u));
}

}  // namespace

App::Slot::Slot(const Target& target, const fs::path& launcher_folder, const std::function<double()>& clock)
    : description(target.description),
      id(target.id),
      title(target.title),
      series(target.series),
      released(target.released),
      hardware(target.hardware),
      base_id(target.base_id),
      is_version(target.is_version),
      author(target.author),
      covers(target.covers),
      program_name(target.program),
      section(target.section),
      video_section(target.video_section),
      folder(target.folder),
      settings(target.folder / "settings.ini"),
      launcher_folder_(launcher_folder),
      clock_(&clock) {}

App::Slot::~Slot() {
  if (check_thread.joinable()) check_thread.join();
}

fs::path App::Slot::program() const { return program_path_in(launcher_folder_, program_name); }

bool App::Slot::has_program() const {
  const double now = (*clock_)();
  if (program_seen_ >= 0 && now - program_seen_ <= kProgramCacheSeconds) return program_found_;
  std::error_code ec;
  program_found_ = fs::exists(program(), ec);
  program_seen_ = now;
  return program_found_;
}

Target App::Slot::target() const {
  Target t;
  t.description = description;
  t.id = id;
  t.title = title;
  t.program = program_name;
  t.section = section;
  t.video_section = video_section;
  t.folder = folder;
  t.series = series;
  t.released = released;
  t.hardware = hardware;
  t.base_id = base_id;
  t.is_version = is_version;
  t.author = author;
  t.covers = covers;
  return t;
}

App::App(AppSetup setup)
    : window(setup.window),
      description(setup.description ? setup.description : &describe()),
      library(setup.library),
      launcher_folder(setup.launcher_folder.empty() ? executable_folder() : setup.launcher_folder),
      data_home(setup.data_home.empty() ? launcher::data_home() : setup.data_home),
      clock(setup.clock ? std::move(setup.clock) : std::function<double()>(steady_seconds)),
      ini(data_home / "launcher.ini") {
  if (window && description->icon_png && description->icon_size) {
    if (SDL_Surface* icon = recomp::sdl::LoadPng(description->icon_png, description->icon_size)) {
      SDL_SetWindowIcon(window, icon);
      SDL_FreeSurface(icon);
    }
  }
  if (description->look == 1) {
    ui::set_menu_look(true);
    if (ImGui::GetCurrentContext()) ui::apply_style(ui::scale());
  }
  ini.load();
  use_language(ini);
  use_menu_settings(ini);

  std::vector<Target> games = setup.games;
  if (games.empty()) {
    Target game;
    game.description = description;
    game.title = "Kestrune";
    game.program = "kestrune";
    game.folder = data_home;
    games.push_back(game);
  }
  for (Target& game : games) {
    if (!game.description) game.description = description;
    slots.push_back(std::make_unique<Slot>(game, launcher_folder, clock));
  }
  load_order();
  prefetch_features();

  workers = clamped_workers();
  {
    std::lock_guard<std::mutex> lock(worker_mutex);
    free_places = workers;
  }

  bool launcher_changed = false;
  for (size_t i = 0; i < slots.size(); ++i) {
    Slot& slot = *slots[i];
    slot.settings.load();
    const std::string key = "preset_chosen." + slot.id;
    if (!ini.has("launcher", key)) {
      choose_first_preset(slot);
      launcher_changed = true;
    }
    load_features(i);
    const std::string remembered = ini.get(slot.section, slot.description->file_key ? slot.description->file_key : "");
    if (!remembered.empty()) use_game_file(i, stored_path(remembered).string(), true, nullptr);
  }
  if (launcher_changed) save_settings(ini);

  migrate_global_display();
  find_shared();
  give_shared();
  ticks = recomp::sdl::TicksMS;
  pad_capture.steps = pad_setup_steps({});
  read_bindings();
  load_pad_mappings();

  update_feed_ = std::make_unique<UpdateFeed>(
      std::make_unique<Updater>(launcher_folder, kLauncherName, kVersion,
                                setup.releases_repository.empty() ? KESTRUNE_RELEASES_REPOSITORY
                                                                  : setup.releases_repository,
                                &App::wake),
      std::make_unique<Messages>(setup.feed_address.empty() ? KESTRUNE_MESSAGES_FEED : setup.feed_address, kProject,
                                 kVersion, Updater::platform(), &App::wake));
  if (std::getenv("RECOMP_UPDATE_RELEASES")) update_feed_->updater()->check();
  if (std::getenv("RECOMP_MESSAGES")) load_feed();
  make_online();
}

void App::choose_first_preset(Slot& slot) {
  if (recomp::TrimIni(slot.settings.get(recomp::kFeaturesSection, recomp::kPresetKey)).empty()) {
    slot.settings.set(recomp::kFeaturesSection, recomp::kPresetKey, "enhanced");
    save_settings(slot.settings);
  }
  ini.set("launcher", "preset_chosen." + slot.id, "1");
}

void App::prefetch_features() {
  prefetched.assign(slots.size(), {});
  std::vector<long> source(slots.size(), -1);  // the slot whose run a slot shares, or -1 for its own
  std::vector<std::thread> runs;
  for (size_t i = 0; i < slots.size(); ++i) {
    if (!slots[i]->has_program()) continue;
    for (size_t j = 0; j < i; ++j) {
      if (source[j] == -1 && slots[j]->has_program() && slots[j]->program() == slots[i]->program()) {
        source[i] = static_cast<long>(j);
        break;
      }
    }
    if (source[i] != -1) continue;
    runs.emplace_back([this, i, program = slots[i]->program()] {
      prefetched[i] = GameProcess::output_of(program, {"--list-features"});
    });
  }
  for (std::thread& run : runs) run.join();
  for (size_t i = 0; i < slots.size(); ++i) {
    if (source[i] != -1) prefetched[i] = prefetched[static_cast<size_t>(source[i])];
  }
}

void App::join_workers() {
  stop.store(true);
  {
    // Taken so a check that is about to wait for a place cannot miss the stop.
    std::lock_guard<std::mutex> lock(worker_mutex);
  }
  worker_wake.notify_all();
  for (auto& slot : slots) {
    if (slot->check_thread.joinable()) slot->check_thread.join();
  }
  if (find_worker.joinable()) find_worker.join();
  if (beside_worker.joinable()) beside_worker.join();
}

App::~App() {
  join_workers();
  for (recomp::sdl::Gamepad* pad : opened_gamepads) recomp::sdl::CloseGamepad(pad);
  update_feed_.reset();
}

void App::wake() { recomp::sdl::PushUserEvent(); }

bool App::busy() const {
  for (const OwnPage& own : description->pages) {
    if (own.busy && own.busy()) return true;
  }
  for (const auto& slot : slots) {
    if (slot->checking.load()) return true;
  }
  if (update_feed_->busy()) return true;
  return finding.load();
}

bool App::any_running() const {
  for (const auto& slot : slots) {
    if (slot->process.running()) return true;
  }
  return false;
}

bool App::ready_for_keys() const {
  if (!library && busy()) return false;
  return !any_running();
}

bool App::navigation_paused() const {
  if (bind_waiting >= 0 || pad_setup_active || hold_navigation) return true;
  if (!any_running()) return false;
  if (!library) return true;
  if (!interactive || !window) return false;
  return (recomp::sdl::WindowFlags(window) & recomp::sdl::kWindowInputFocus) == 0;
}

}  // namespace launcher
