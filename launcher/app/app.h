// The launcher's one application object. It owns the parts, each with its own state and lock: the
// settings and game slots, the game files and their workers, the library's order and filters, the
// game runs, the controls, the feature rows and the pages' state; it hands each page its parts,
// and its older member names forward to them. It is built after the window and destroyed after
// the GUI.
#pragma once

#include <SDL.h>
#include <imgui.h>

#include <atomic>
#include <chrono>
#include <condition_variable>
#include <cstddef>
#include <cstdint>
#include <filesystem>
#include <functional>
#include <map>
#include <future>
#include <memory>
#include <mutex>
#include <optional>
#include <set>
#include <string>
#include <thread>
#include <utility>
#include <vector>

#include "launcher/app/controllers.h"
#include "launcher/app/game_args.h"
#include "launcher/app/game_files.h"
#include "launcher/app/game_runs.h"
#include "launcher/app/game_settings.h"
#include "launcher/app/library_order.h"
#include "launcher/app/page_state.h"
#include "launcher/app/game_process.h"
#include "launcher/library/description.h"
#include "launcher/library/library.h"
#include "launcher/library/keepsakes.h"
#include "launcher/library/library_pictures.h"
#include "launcher/library/disc_check.h"
#include "launcher/library/multi.h"
#include "launcher/library/own_shaders.h"
#include "launcher/library/saved_things.h"
#include "launcher/library/tiles.h"
#include "launcher/online/online_room.h"
#include "launcher/update/update_feed.h"
#include "launcher/pages/board_card.h"
#include "launcher/pages/controller_features_card.h"
#include "launcher/pages/feature_rows.h"
#include "launcher/pages/file_card.h"
#include "launcher/pages/library_grid.h"
#include "launcher/pages/library_links.h"
#include "launcher/pages/notice_card.h"
#include "launcher/pages/page_actions.h"
#include "launcher/pages/play_cards.h"
#include "launcher/pages/folder_chooser.h"
#include "launcher/pages/pad_setup.h"
#include "launcher/pages/saved_cards.h"
#include "launcher/pages/tools_page.h"
#include "shared/input/bindings.h"
#include "shared/input/controller_slots.h"
#include "shared/settings/feature_list.h"
#include "shared/settings/ini.h"
#include "shared/sdl/compat.h"

namespace launcher {

struct Card;
struct LibraryPageParts;
struct SettingsParts;
struct StartupState;
struct GamePageCards;
struct LogMessage;
struct UpdateSurroundings;

// What the caller decides for the application object; empty fields take the running launcher's.
struct AppSetup {
  SDL_Window* window = nullptr;
  const Description* description = nullptr;  // describe()
  const Library* library = nullptr;
  std::vector<Target> games;                  // one game of the description, in the data home
  std::filesystem::path launcher_folder;      // executable_folder(): the game program lies here
  std::filesystem::path data_home;            // data_home()
  std::function<double()> clock;              // steady seconds
  std::string releases_repository;            // the build's setting
  std::string feed_address;                   // the build's setting
};

class App {
 public:
  using Slot = launcher::Slot;
  using FoundFile = launcher::FoundFile;
  using SharedFeature = launcher::SharedFeature;
  using Row = LibraryRow;

  explicit App(AppSetup setup);
  ~App();
  App(const App&) = delete;
  App& operator=(const App&) = delete;

  // Whether slow work is under way, which keeps the loop drawing.
  bool busy() const;
  bool any_running() const;
  bool ready_for_keys() const;
  bool navigation_paused() const;
  // Pushes the event that ends the loop's wait; called from any thread.
  static void wake();

  // Settings and features: the settings part's.
  void load_features(size_t slot) { settings.load_features(slot); }
  void migrate_global_display() { settings.migrate_global_display(); }
  void find_shared() { settings.find_shared(); }
  void give_shared() { settings.give_shared(); }
  Controls shared_table() const { return settings.shared_table(); }
  bool own_layout(size_t slot) const { return settings.own_layout(slot); }
  bool own_controls(size_t slot, const std::string& key) const { return settings.own_controls(slot, key); }
  bool controller_feature(const std::string& key) const { return settings.controller_feature(key); }
  std::vector<Toggle> global_toggles() const { return settings.global_toggles(); }
  bool toggle_on(size_t slot, const Toggle& toggle) const { return settings.toggle_on(slot, toggle); }
  void set_toggle(size_t slot, const Toggle& toggle, bool on) { settings.set_toggle(slot, toggle, on); }
  bool in_launcher(const recomp::FeatureInfo& feature) const { return settings.in_launcher(feature); }
  bool feature_shown(size_t slot, size_t feature) const { return settings.feature_shown(slot, feature); }
  std::vector<bool> hidden_choices(size_t slot, size_t feature) const { return settings.hidden_choices(slot, feature); }
  void set_own_controls(size_t slot, bool on) { settings.set_own_controls(slot, on); }
  void set_feature(size_t slot, size_t feature, int value) { settings.set_feature(slot, feature, value); }
  void set_preset(const std::string& name) { settings.set_preset(name); }
  void set_menu_choices(size_t slot, size_t feature, const std::vector<bool>& choices) {
    settings.set_menu_choices(slot, feature, choices);
  }
  void set_shared(size_t entry, int value) { settings.set_shared(entry, value); }
  long online_elsewhere(size_t slot) const { return settings.online_elsewhere(slot); }
  std::string online_busy(size_t slot) const { return settings.online_busy(slot); }

  // Starting a game (play.cpp).
  // Whether the game's process started: a game can end again before its caller looks at it.
  bool play(size_t slot, const std::vector<std::string>& extra, bool full_screen_forced);
  void set_interactive();
  void start_game_step();

  // After a game (after_game.cpp): the whole sequence for a slot whose game has stopped, and the
  // frame's step that finds such slots.
  void stopped_games_step();
  void game_stopped(size_t slot);
  void after_game(size_t slot);
  void keep_stopped_log(size_t slot);
  void multi_after(bool as_expected) { runs.multi_after(as_expected); }
  void power_after_game(size_t slot);

  // Game files: the files part's.
  void use_game_file(size_t game, const std::string& path, bool limit, const FileCheck* check) {
    files.use_game_file(game, path, limit, check);
  }
  void set_folder_choice(size_t game, size_t option, const std::string& text) {
    files.set_folder_choice(game, option, text);
  }
  void set_file_version(size_t slot, const std::string& version) { files.set_file_version(slot, version); }
  void clear_game_file(size_t game) { files.clear_game_file(game); }
  void adopt_file(size_t game, const std::string& path, const FileCheck& check) { files.adopt_file(game, path, check); }
  void find_in(const std::string& folder) { files.find_in(folder); }
  void look_beside() { files.look_beside(); }
  void choose(const std::string& path, bool is_folder) { files.choose(path, is_folder); }
  void choose_for(int game, int option) { files.choose_for(game, option); }
  void take_results() { files.take_results(); }
  std::string storable_path(const std::string& path) const { return files.storable_path(path); }
  std::filesystem::path stored_path(const std::string& value) const { return files.stored_path(value); }
  std::filesystem::path install_folder() const { return files.install_folder(); }

  // The library's filters and order: the listing part's.
  std::vector<std::string> hardwares() const { return listing.hardwares(); }
  void know_filters() const { listing.know_filters(); }
  std::string hardware_chosen() const { return listing.hardware_chosen(); }
  bool installed_only() const { return listing.installed_only(); }
  bool on_hardware(size_t game) const { return listing.on_hardware(game); }
  std::vector<size_t> titled() const { return listing.titled(); }
  bool shown(size_t game) const { return listing.shown(game); }
  long mod_base(size_t game) const { return listing.mod_base(game); }
  std::string favorite_id(size_t game) const { return listing.favorite_id(game); }
  bool favorite(size_t game) const { return listing.favorite(game); }
  std::string sort_by() const { return listing.sort_by(); }
  std::vector<size_t> by_name(std::vector<size_t> games) const { return listing.by_name(std::move(games)); }
  std::vector<size_t> by_release(std::vector<size_t> games) const { return listing.by_release(std::move(games)); }
  void forget_filters() { listing.forget_filters(); }
  void load_order() { listing.load_order(); }
  void group_order() { listing.group_order(); }
  std::vector<std::vector<size_t>> units() const { return listing.units(); }
  bool grouped(const std::vector<size_t>& unit) const { return listing.grouped(unit); }
  long mod_parent(size_t game) const { return listing.mod_parent(game); }
  std::vector<long> mod_parents(const std::vector<size_t>& listed) const { return listing.mod_parents(listed); }
  std::vector<std::vector<size_t>> units_of(const std::vector<size_t>& listed, const std::vector<long>& parents) const {
    return listing.units_of(listed, parents);
  }
  std::vector<size_t> mods_of(size_t game) const { return listing.mods_of(game); }
  std::vector<size_t> with_mods(const std::vector<size_t>& games) const { return listing.with_mods(games); }
  bool series_open(const std::string& series) const { return listing.series_open(series); }
  bool mods_open(const std::string& id) const { return listing.mods_open(id); }
  std::vector<Row> rows() const { return listing.rows(); }
  std::vector<int> single_layout() const { return listing.single_layout(); }
  int fixed_pages() const { return listing.fixed_pages(); }
  Page own_page(int index, size_t* game) const { return listing.own_page(index, game); }
  // Keeps the page on the game or series it showed while the action changes the order.
  void keep_page(const std::function<void()>& action);
  void reorder(const std::vector<size_t>& games) { listing.reorder(games); }
  void move_unit(size_t unit, int position);
  void move_game(size_t game, int position);

  // The library layout.
  // The sidebar (sidebar.cpp): drawn in place of the top bar for a window height pixels high.
  void sidebar(float height);
  // The Games page in its list style, a game's page and a series' page (launcher/pages/).
  void library_page(float width);
  void title_page(size_t game, float width);
  void series_page(size_t game, float width);
  // What the pages that start games or move them ask of the App.
  PageActions page_actions();
  PlayParts play_parts(const PageActions& actions);
  LibraryPageParts library_page_parts(const PlayParts& play, const SettingsParts& host);
  // The library page's controls, each storing its choice in launcher.ini at once.
  void installed_only_switch() { listing.installed_only_switch(); }
  void sort_choice_action(int item) { listing.sort_choice_action(item); }
  void hardware_choice_action(int item, const std::vector<std::string>& names) {
    listing.hardware_choice_action(item, names);
  }
  void game_row_buttons(size_t game);
  void series_row_buttons(size_t game);
  // Multi game runs (launcher/library/multi.cpp) and their page (launcher/pages/multi_page.cpp).
  int multi_value(size_t mode, size_t setting) const { return runs.multi_value(mode, setting); }
  std::vector<size_t> multi_games(size_t mode) const { return runs.multi_games(mode); }
  bool multi_chosen(size_t mode, size_t game) const { return runs.multi_chosen(mode, game); }
  void set_multi_chosen(size_t mode, size_t game, bool on) { runs.set_multi_chosen(mode, game, on); }
  bool multi_shuffled(size_t mode) const { return runs.multi_shuffled(mode); }
  bool multi_next_code(int32_t code) const { return runs.multi_next_code(code); }
  void start_multi(size_t mode) { runs.start_multi(mode); }
  bool multi_play_next() { return runs.multi_play_next(); }
  void multi_page(float width);
  void multi_card(size_t mode, float width);
  void multi_buttons(const Card& card, const MultiMode& mode, bool divider_first);

  // Input events (input_events.cpp): true when the event is used up before the GUI sees it.
  bool consume(const recomp::sdl::Event& event);

  // One drawn pass (frame.cpp) and the steps it runs.
  void frame();
  void saved_step() { keepsakes.saved_step(); }
  void tool_step() { launcher::tool_step(runs); }
  void covers_step() { pictures.covers_step(); }
  void minimized();
  bool scroll_sidebar(float x, float delta);

  // The one-game layout's pieces (launcher/ui/top_bar.cpp); each returns the height it took.
  void top_bar(float width);
  // The current page in its scrolling window (the index `page` names it).
  void show_page(float width, float height);
  SDL_Texture* icon_texture();
  void library_links() { launcher::library_links(library, runs); }

  // Pages and navigation (pages.cpp).
  int page_count() const;
  int tab_count() const;
  int place_of(Page which) const;
  int port_page(int index) const;
  void set_page(const std::string& name);
  void open_to(size_t game) { listing.open_to(game); }
  void open_series(const std::string& series, bool open) { listing.open_series(series, open); }
  void open_mods(const std::string& id, bool open) { listing.open_mods(id, open); }
  void set_favorite(size_t game, bool on) { listing.set_favorite(game, on); }
  std::string short_name(size_t game) const { return listing.short_name(game); }
  bool full_screen() const;
  static void close_launcher();
  // What navigation reads of this frame's keys and buttons.
  using NavPresses = launcher::NavPresses;
  static NavPresses nav_presses() { return launcher::nav_presses(); }
  void navigation();
  void navigate(const NavPresses& presses);

  // True once the destructor has begun: a long check may look at it to end early.
  bool stopping() const { return files.stopping(); }

  // What the caller gave.
  SDL_Window* window = nullptr;
  const Description* description = nullptr;
  const Library* library = nullptr;
  std::filesystem::path launcher_folder;
  std::filesystem::path data_home;
  std::function<double()> clock;

  // The parts, each with its own state and lock.
  GameSettings settings;
  GameFiles files;
  LibraryOrder listing;
  GameRuns runs;
  PageState ui;
  FeatureRows feature_rows{*description, runs};
  Controllers controls{settings, launcher_folder, data_home, ticks};
  LibraryPictures pictures{settings, listing, files, data_home, window, library, ticks};
  Keepsakes keepsakes{settings, runs, library, launcher_folder, window, ticks};

  bool relaunched = false;

  // Bindings, capture and the pad set-up: the controls part's.
  recomp::Bindings bind_buttons() const { return controls.bind_buttons(); }
  recomp::BindTable& bind_layout() { return controls.bind_layout(); }
  recomp::Bindings shared_buttons() const { return controls.shared_buttons(); }
  recomp::Bindings own_buttons(size_t slot) const { return controls.own_buttons(slot); }
  void read_bindings() { controls.read_bindings(); }
  void bindings_after_game(size_t slot) { controls.bindings_after_game(slot); }
  void write_bindings(Slot& slot, const recomp::Bindings& buttons, const recomp::BindTable& layout) {
    controls.write_bindings(slot, buttons, layout);
  }
  void save_bindings() { controls.save_bindings(); }
  void bind(int player, bool pad, int row, SDL_Scancode key, recomp::PadInput input) {
    controls.bind(player, pad, row, key, input);
  }
  bool has_own_layout(size_t slot) const { return controls.has_own_layout(slot); }
  void set_own_layout(size_t slot, bool own) { controls.set_own_layout(slot, own); }
  void choose_pad_player(const std::string& pad_key, int player) { controls.choose_pad_player(pad_key, player); }

  // The controllers page (launcher/pages/controllers_page.cpp).
  void controllers_page(float width);
  // Every event while a button row waits for input; true when it was used up here.
  bool capture(const recomp::sdl::Event& event) { return controls.capture(event); }
  void menu_buttons_card(float width);
  // The library's choice of the game whose layout BUTTONS edits; true when that game has none of
  // its own, so that nothing more is drawn for it.
  bool layout_buttons_card(float width);
  // The player buttons and every button's key and gamepad chips.
  void buttons_card(float width, const std::vector<recomp::sdl::JoystickId>& pads, const int assignment[4]);

  void pad_test_frame() { controls.pad_test_frame(); }
  void begin_pad_setup(recomp::sdl::JoystickId pad) { controls.begin_pad_setup(pad); }
  void end_pad_setup(bool save) { controls.end_pad_setup(save); }
  void cancel_pad_setup() { controls.cancel_pad_setup(); }
  void skip_pad_step() { controls.skip_pad_step(); }
  void reset_pad_setup(recomp::sdl::JoystickId pad) { controls.reset_pad_setup(pad); }
  bool has_saved_pad_mapping(recomp::sdl::JoystickId pad) const { return controls.has_saved_pad_mapping(pad); }
  bool pad_setup_event(const recomp::sdl::Event& event) { return controls.pad_setup_event(event); }
  void load_pad_mappings() { controls.load_pad_mappings(); }

  // Milliseconds; tests drive it by hand.
  std::function<uint64_t()> ticks;
  int relaunch_failures = 0;  // three in a row and the start of the new version is not tried again
  uint64_t last_active = 0;   // of the player's last input, on now_ms()'s clock; 0 = not yet known

  // The banners.
  bool shutdown_armed = false;
  bool icon_tried = false;
  SDL_Texture* icon = nullptr;  // freed with the renderer, which goes before the App

  // The library layout.
  // The library page's start-up and log cards, made by the first page that draws them.
  std::shared_ptr<StartupState> startup_state;
  std::shared_ptr<LogMessage> log_message;
  // Stands in for the window's focus where set (tests, windowless runs).
  std::function<bool()> focus;

  // The features page.
  // Feature rows and lists (launcher/pages/feature_rows.h), the pages and cards drawn from them,
  // and the player's own shader presets (launcher/library/own_shaders.cpp).
  using FeatureRow = launcher::FeatureRow;
  template <class Set, class Choices, class SetChoices>
  void feature_row(float width, const FeatureRow& row, const Set& set, const Choices& choices,
                   const SetChoices& set_choices) {
    feature_rows.feature_row(width, row, set, choices, set_choices);
  }
  template <class Set, class Choices, class SetChoices>
  void feature_list(const std::vector<FeatureRow>& rows, const Set& set, const Choices& choices,
                    const SetChoices& set_choices, float width, const char* empty, bool search_field) {
    feature_rows.feature_list(rows, set, choices, set_choices, width, empty, search_field);
  }
  void feature_search_box(float width) { feature_rows.feature_search_box(width); }
  void features_page(float width);
  void board_card(size_t slot, float width) { launcher::board_card(files, feature_rows, slot, width); }
  void controller_features_card(float width) { launcher::controller_features_card(feature_parts(), width); }
  FeatureParts feature_parts() { return {settings, listing, feature_rows, ui}; }
  bool own_shader_feature(const recomp::FeatureInfo& feature) const { return feature_rows.own_shader_feature(feature); }
  void set_own_shader(const std::string& value) { feature_rows.set_own_shader(value); }
  void own_shader_rows(float width, const FeatureRow& row, const std::function<void(int)>& change) {
    feature_rows.own_shader_rows(width, row, change);
  }
  std::shared_ptr<StartupState> features_startup;  // the library layout's start-up card here; made when drawn
  // The game page.
  // The page itself and its cards (launcher/pages/game_page.cpp, file_card.cpp, play_cards.cpp,
  // notice_card.cpp), each given the page column's width in screen pixels.
  void game_page(float width);
  void file_card(size_t slot, float width) { launcher::file_card(files, slot, width); }
  // The index among the check's versions that is played: the stored choice, else the default.
  size_t file_version(size_t slot, const FileCheck& check) const { return files.file_version(slot, check); }
  // The note under the chosen file: the played version's own message, else the check's.
  std::string file_message(size_t slot, const FileCheck& check) const { return files.file_message(slot, check); }
  // True when Play was enabled this frame.
  bool play_button(size_t slot, float width);
  void stopped_note(size_t slot, float width);
  void display_cards(size_t slot, float width);
  void play_cards(size_t slot, float width, bool can_start);
  void notice_card(float width) { launcher::notice_card(listing, ui, width); }
  // The launcher's own file and folder chooser (launcher/pages/folder_chooser.cpp): open_browser
  // starts it for a slot (past the last: for no game), list_folder shows a folder in it, and
  // browser draws it after every page.
  void open_browser(size_t slot, bool folders) { files.open_browser(slot, folders); }
  void list_folder(const std::filesystem::path& path) { files.list_folder(path); }
  void browser() { launcher::browser(files); }
  // What the start-up and files cards keep between frames; made when the page is first drawn.
  std::shared_ptr<GamePageCards> game_page_cards;
  // Covers, saved things and tools.
  // Saved scenes and kept matches: the keepsakes part's.
  using SavedScene = launcher::SavedScene;
  using SavedReplay = launcher::SavedReplay;
  using SavedThings = launcher::SavedThings;
  using Opened = OpenedScene;
  using ReplayFinder = Keepsakes::ReplayFinder;
  static constexpr uint64_t kLookEveryMs = Keepsakes::kLookEveryMs;
  // The tools page and its cards (launcher/pages/tools_page.cpp, covers_card.cpp, saved_cards.cpp).
  SavedCardParts saved_card_parts() {
    return {keepsakes, settings, files, runs,
            [this](size_t slot, const std::vector<std::string>& extra, bool full_screen_forced) {
              return play(slot, extra, full_screen_forced);
            }};
  }
  ToolsPageParts tools_page_parts() { return {saved_card_parts(), runs, pictures, listing, *this, log_message}; }
  void tools_page(float width) { launcher::tools_page(tools_page_parts(), width); }
  void saved_game_chooser() { launcher::saved_game_chooser(keepsakes, listing, settings); }
  void tools_card(float width) { launcher::tools_card(tools_page_parts(), width); }
  void tool_start(const Tool& tool) { launcher::tool_start(runs, listing, files, tool); }
  void start_covers(bool again) { pictures.start_covers(again); }
  bool cover_pictures() const { return pictures.cover_pictures(); }
  void scenes_card(float width) { launcher::scenes_card(saved_card_parts(), width); }
  SDL_Texture* scene_picture(const std::string& path) { return keepsakes.scene_picture(path); }
  void replays_card(float width) { launcher::replays_card(saved_card_parts(), width); }
  std::filesystem::path replay_video(const std::filesystem::path& file) const { return Keepsakes::replay_video(file); }
  void saved_look() { keepsakes.saved_look(); }
  void open_scene(const recomp::scenes::Saved& scene) { keepsakes.open_scene(scene); }
  static SavedThings saved_look_job(const std::vector<std::pair<size_t, std::filesystem::path>>& places, bool scan,
                                    const ReplayFinder& finder, const std::shared_ptr<JobWake>& wake) {
    return Keepsakes::saved_look_job(places, scan, finder, wake);
  }
  static Opened open_scene_job(const std::filesystem::path& template_path, const std::filesystem::path& scene,
                               const std::shared_ptr<JobWake>& wake) {
    return Keepsakes::open_scene_job(template_path, scene, wake);
  }
  // The library grid.
  // Tiles and their pictures (launcher/library/tiles.cpp).
  bool fold_versions() const { return listing.fold_versions(); }
  std::vector<size_t> mods_in_library(size_t game) const { return listing.mods_in_library(game); }
  size_t tile_choice(size_t game) const { return listing.tile_choice(game); }
  size_t tile_choice(size_t game, const std::vector<size_t>& mods) const { return listing.tile_choice(game, mods); }
  std::string pictures_choice() const { return listing.pictures_choice(); }
  bool title_pictures() const { return listing.title_pictures(); }
  int cover_choice(const std::string& id) const { return listing.cover_choice(id); }
  int covers_to_choose(const Slot& slot) const { return pictures.covers_to_choose(slot); }
  SDL_Texture* tile_picture(size_t game, int& width, int& height) { return pictures.tile_picture(game, width, height); }
  void look_again() { pictures.look_again(); }
  // The grid's sort (launcher/library/library_sort.cpp).
  std::string library_sort_by() const { return listing.library_sort_by(); }
  bool library_sort_down() const { return listing.library_sort_down(); }
  void library_sort(std::vector<size_t>& list) { listing.library_sort(list); }
  // The grid with its drawers, the pane, the find card and the links (launcher/pages/).
  LibraryGridParts library_grid_parts() {
    return {settings, files, listing, ui, pictures, update_feed(), library,
            [this](float width) { update_card(width, true, true, false); },
            [this](size_t game, float width, float height) { library_pane(game, width, height); },
            [this](size_t slot, const std::vector<std::string>& extra, bool full_screen_forced) {
              return play(slot, extra, full_screen_forced);
            }};
  }
  void library_grid(float width) { launcher::library_grid(library_grid_parts(), width); }
  void find_card(float width) { launcher::find_card(library_grid_parts(), width); }
  void library_pane(size_t game, float width, float height);
  float library_links_width() const { return launcher::library_links_width(library); }
  void open_details(size_t game) { launcher::open_details(listing, ui, game); }

  // Online room and lobby, updater and feed.
  float update_banner(float width);
  float message_banner(float width, bool rule);
  // The online room and lobby (launcher/online/online_room.h), what it asks of the launcher, and the
  // forwards by which the frame and the pages draw its cards and follow its room.
  OnlineRoom& online() { return *online_; }
  const OnlineRoom& online() const { return *online_; }
  void single_online_page(float width);
  void online_page(float width);
  void online_card(size_t game, float width, bool can_play);
  void community_card(float width, const std::string& address, const char* title, const char* note,
                      const char* button);
  void follow_room(bool on);
  std::vector<std::string> host_arguments(const Online& record) const;
  bool can_play(size_t game) const;
  // Whether the launcher's window has keyboard focus.
  bool window_focused() const;
  // Milliseconds of the application's clock.
  uint64_t now_ms() const;
  // The updater and the messages feed (launcher/update/update_feed.h), and the update card over
  // them as the pages draw it; load_feed starts the feed's one fetch.
  UpdateFeed& update_feed() { return *update_feed_; }
  const UpdateFeed& update_feed() const { return *update_feed_; }
  UpdateSurroundings update_surroundings();
  void update_card(float width, bool below, bool always, bool headed);
  void load_feed();
  bool update_news() const;

 private:
  void make_online();
  std::unique_ptr<UpdateFeed> update_feed_;
  // The launcher as the online part sees it (launcher/app/online_link.cpp), and the part, which goes first.
  std::unique_ptr<OnlineLauncher> online_link_;
  std::unique_ptr<OnlineRoom> online_;
};

}  // namespace launcher
