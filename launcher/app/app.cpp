/*
 * Builds the launcher's application object, takes it down and tells whether slow work or a running
 * game holds back keys and navigation. The constructor links the parts by callbacks, loads
 * launcher.ini, adds the games, restores each slot's settings and game file, then sets up the
 * controls and last the update feed and online part. Later steps use what earlier ones filled, so
 * their order matters.
 */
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

double steady_seconds() {
  return std::chrono::duration<double>(std::chrono::steady_clock::now().time_since_epoch()).count();
}

}  // namespace

// Members are initialised in the order app.h declares them, so the folders must stay declared
// ahead of the parts that take them, and settings ahead of files, listing and runs.
App::App(AppSetup setup)
    : window(setup.window),
      description(setup.description ? setup.description : &describe()),
      library(setup.library),
      launcher_folder(setup.launcher_folder.empty() ? executable_folder() : setup.launcher_folder),
      data_home(setup.data_home.empty() ? launcher::data_home() : setup.data_home),
      clock(setup.clock ? std::move(setup.clock) : std::function<double()>(steady_seconds)),
      settings(description, library, data_home),
      files(settings, launcher_folder),
      listing(settings, files),
      runs(settings, listing) {
  // The parts reach back to App and to each other through callbacks that capture this, which holds
  // because App can be neither copied nor moved.
  runs.start_games_with([this](size_t slot, const std::vector<std::string>& extra, bool full_screen_forced) {
    return play(slot, extra, full_screen_forced);
  });
  settings.judge_files_by([this](const Slot& slot) { return files.judged_file(slot); });
  if (window && description->icon_png && description->icon_size) {
    if (SDL_Surface* icon = recomp::sdl::LoadPng(description->icon_png, description->icon_size)) {
      // SDL copies the surface's pixels, so it can be freed at once.
      SDL_SetWindowIcon(window, icon);
      SDL_FreeSurface(icon);
    }
  }
  if (description->look == 1) {
    ui::set_menu_look(true);
    if (ImGui::GetCurrentContext()) ui::apply_style(ui::scale());
  }
  settings.ini.load();
  use_language(settings.ini);
  use_menu_settings(settings.ini);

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
  }
  settings.add_games(games, launcher_folder, clock);
  listing.load_order();
  settings.prefetch_features();
  files.size_workers();

  bool launcher_changed = false;
  for (size_t i = 0; i < settings.slots.size(); ++i) {
    Slot& slot = *settings.slots[i];
    slot.settings.load();
    // Only a slot with no stored key gets a first preset, so an earlier choice stays; the flag
    // lets the ini be saved once, after the loop.
    if (!settings.ini.has("launcher", GameSettings::preset_chosen_key(slot))) {
      settings.choose_first_preset(slot);
      launcher_changed = true;
    }
    load_features(i);
    const std::string remembered =
        settings.ini.get(slot.section, slot.description->file_key ? slot.description->file_key : "");
    if (!remembered.empty()) use_game_file(i, stored_path(remembered).string(), true, nullptr);
  }
  if (launcher_changed) save_settings(settings.ini);

  migrate_global_display();
  find_shared();
  give_shared();
  ticks = recomp::sdl::TicksMS;
  controls.pad_capture.steps = pad_setup_steps({});
  read_bindings();
  load_pad_mappings();

  update_feed_ = std::make_unique<UpdateFeed>(
      std::make_unique<Updater>(launcher_folder, kLauncherName, kVersion,
                                setup.releases_repository.empty() ? KESTRUNE_RELEASES_REPOSITORY
                                                                  : setup.releases_repository,
                                &App::wake),
      std::make_unique<Messages>(setup.feed_address.empty() ? KESTRUNE_MESSAGES_FEED : setup.feed_address, kProject,
                                 kVersion, Updater::platform(), &App::wake));
  // The variable's presence counts, whatever its value: the check then starts here, without the
  // ini's update setting being asked.
  if (std::getenv("RECOMP_UPDATE_RELEASES")) update_feed_->updater()->check();
  if (std::getenv("RECOMP_MESSAGES")) load_feed();
  make_online();
}

App::~App() {
  // This body runs before the members are destroyed, so the workers end while the parts are still
  // whole.
  files.join_workers();
  for (recomp::sdl::Gamepad* pad : controls.opened_gamepads) recomp::sdl::CloseGamepad(pad);
  update_feed_.reset();
}

void App::wake() { recomp::sdl::PushUserEvent(); }

bool App::busy() const {
  for (const OwnPage& own : description->pages) {
    if (own.busy && own.busy()) return true;
  }
  if (files.busy()) return true;
  return update_feed_->busy();
}

bool App::any_running() const { return settings.any_running(); }

bool App::ready_for_keys() const {
  // In the one-game layout slow work holds back keys too; with a library only a running game does.
  if (!library && busy()) return false;
  return !any_running();
}

bool App::navigation_paused() const {
  if (controls.bind_waiting >= 0 || controls.pad_setup_active || controls.hold_navigation) return true;
  if (!any_running()) return false;
  if (!library) return true;
  // With a library, a running game pauses navigation only while the window lacks focus, and not at
  // all when the launcher is not interactive or has no window.
  if (!runs.interactive || !window) return false;
  return (recomp::sdl::WindowFlags(window) & recomp::sdl::kWindowInputFocus) == 0;
}

}  // namespace launcher
