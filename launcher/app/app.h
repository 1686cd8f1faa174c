// The launcher's one application object: its settings, the game slots with their settings,
// features, chosen files and check results, the workers and the locks they hand results back
// under, the library's order and filters, the updater and the messages feed. Every page draws
// from it; it is built after the window and destroyed after the GUI.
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

#include "launcher/app/game_args.h"
#include "launcher/app/game_process.h"
#include "launcher/library/description.h"
#include "launcher/library/disc_check.h"
#include "launcher/library/multi.h"
#include "launcher/library/own_shaders.h"
#include "launcher/library/saved_things.h"
#include "launcher/library/tiles.h"
#include "launcher/online/online_room.h"
#include "launcher/update/update_feed.h"
#include "launcher/pages/folder_chooser.h"
#include "launcher/pages/pad_setup.h"
#include "shared/input/bindings.h"
#include "shared/input/controller_slots.h"
#include "shared/settings/feature_list.h"
#include "shared/settings/ini.h"
#include "shared/sdl/compat.h"

namespace launcher {

struct Card;
struct StartupState;
struct GamePageCards;
struct LogMessage;
struct UpdateSurroundings;

// The library layout.
// A tool run over every game of a library with extra arguments, or a file beside the launcher
// that is opened with the system (no arguments).
struct Tool {
  std::string name;
  std::string description;
  std::string button;
  std::string file;
  std::vector<std::string> arguments;
  int32_t parallel = 1;       // games at a time; below 2 means one
  int32_t expected_code = 0;  // the game has nothing to do for this tool
};

// One kept match a library's replay finder found in a folder.
struct KeptMatch {
  std::string file;
  std::string text;
  int64_t time = 0;  // seconds since 1970
  bool playable = false;
};

// A library of many games; absent in this launcher's one-game layout.
struct Library {
  std::string subtitle;  // under the sidebar's title and the Games page's
  bool online = false;   // it has an online part
  std::vector<MultiMode> multi_modes;
  std::string multi_intro;
  std::vector<recomp::BindButton> table;
  // The Games page's community card and the top bar's links; empty addresses show nothing.
  std::string community_link;
  std::string community_title;
  std::string community_text;
  std::string community_button;
  std::string community_label;
  std::string source_link;
  std::string source_label;
  // The tools page.
  std::vector<Tool> tools;
  std::string scene_viewer;  // the page's file name beside the launcher
  std::string scenes_help;
  std::function<std::vector<KeptMatch>(const std::filesystem::path&)> replay_finder;
  std::string replay_option;
  std::string export_option;
  std::string matches_help;
  // The tiles' pictures: covers from a source (an address), the title screens' relative path, and
  // the picture choice when the player has made none.
  std::string cover_source;
  std::string cover_source_name;
  std::string title_screen;
  std::string default_pictures;
  // The find card of an empty library.
  std::string find_message;
  std::string find_note;
  std::string room_address;
  // The library's online page: its note, the lobby of all its games, the code lookup's prefix,
  // the room's protocol, the word for what a player adds to play a game, the features' section and
  // which of its keys go into HOST A MATCH (comma-separated).
  std::string online_note;
  std::string lobby_address;
  std::string code_lookup_address;
  int32_t protocol = 0;
  std::string file_word;
  std::string online_section;
  std::string host_feature_keys;
};

// Pages of the launcher, by the values the page list and the sidebar use.
enum class Page : int { game = 0, features = 1, controllers = 2, library = 3, title = 4, multi = 5,
                        online = 6, series = 7, tools = 8, none = 9 };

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
  // One game of the list, with everything the pages and the workers keep of it.
  struct Slot {
    Slot(const Target& target, const std::filesystem::path& launcher_folder, const std::function<double()>& clock);
    ~Slot();
    Slot(const Slot&) = delete;
    Slot& operator=(const Slot&) = delete;

    std::filesystem::path program() const;
    // Whether the program file exists; the answer is kept for 2 seconds.
    bool has_program() const;
    Target target() const;

    const Description* description = nullptr;
    std::string id;
    std::string title;
    std::string series;
    std::string released;
    std::string hardware;
    std::string base_id;
    // The library layout.
    bool is_version = false;
    std::string author;
    std::string covers;
    std::string program_name;
    std::string section;
    std::string video_section;
    std::filesystem::path folder;
    recomp::Ini settings;

    std::vector<recomp::FeatureInfo> features;
    std::string feature_note;
    std::string feature_error;

    GameProcess process;
    // The started flag: the last start went ahead; the frame sees a stop as this set while the
    // process no longer runs, and the after-game steps clear it.
    bool counted_running = false;
    std::string stopped_log;
    std::string stopped_reason;

    // What the last start left for the game page: its text, and whether it is an error.
    std::string message;
    bool message_flag = false;
    int online_kind = 0;  // of the run: 0 none, 1 hosting, 2 joining
    // This run may carry out a power request: it was started with the request file exported.
    bool power_armed = false;
    // The feature values and own shader preset the run started with, and what other games' runs
    // queued for this one while it ran (key and value).
    std::vector<int> values_at_start;
    std::string own_preset_at_start;
    std::vector<std::pair<std::string, std::string>> queued;
    std::string queued_preset;

    // The chosen file and its check are written by check workers under the result mutex.
    std::string file;
    FileCheck check;
    std::atomic<bool> checking{false};
    std::thread check_thread;
    bool default_file_tried = false;
    std::string file_note;

   private:
    std::filesystem::path launcher_folder_;
    const std::function<double()>* clock_;
    mutable double program_seen_ = -1;
    mutable bool program_found_ = false;
  };

  // One file a worker found for a game, with its finished check.
  struct FoundFile {
    size_t slot = 0;
    std::string path;
    FileCheck check;
  };

  // A feature that several games carry with the same key and choices.
  struct SharedFeature {
    recomp::FeatureInfo info;
    std::vector<std::pair<size_t, size_t>> games;  // (slot, feature index)
  };

  // One row of the library's sidebar.
  struct Row {
    size_t game = 0;
    bool series_row = false;
    bool indented = false;
    bool mod = false;
  };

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

  // Settings and features (shared_settings.cpp).
  void load_features(size_t slot);
  void migrate_global_display();
  void find_shared();
  void give_shared();
  Controls shared_table() const;
  bool own_layout(size_t slot) const;
  bool own_controls(size_t slot, const std::string& key) const;
  bool controller_feature(const std::string& key) const;
  // The launcher-wide toggles of every game, each key once.
  std::vector<Toggle> global_toggles() const;

  // Per-game options (game_options.cpp).
  bool toggle_on(size_t slot, const Toggle& toggle) const;
  void set_toggle(size_t slot, const Toggle& toggle, bool on);
  bool in_launcher(const recomp::FeatureInfo& feature) const;
  bool feature_shown(size_t slot, size_t feature) const;
  std::vector<bool> hidden_choices(size_t slot, size_t feature) const;
  void set_own_controls(size_t slot, bool on);
  void set_feature(size_t slot, size_t feature, int value);
  void set_preset(const std::string& name);
  void set_menu_choices(size_t slot, size_t feature, const std::vector<bool>& choices);
  void set_shared(size_t entry, int value);
  // The first other game whose run is online, or -1.
  long online_elsewhere(size_t slot) const;
  std::string online_busy(size_t slot) const;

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
  void multi_after(bool as_expected);
  void power_after_game(size_t slot);

  // Game files (game_files.cpp).
  void use_game_file(size_t game, const std::string& path, bool limit, const FileCheck* check);
  void set_folder_choice(size_t game, size_t option, const std::string& text);
  void set_file_version(size_t slot, const std::string& version);
  void clear_game_file(size_t game);
  void adopt_file(size_t game, const std::string& path, const FileCheck& check);
  void find_in(const std::string& folder);
  void look_beside();
  // What a chooser's callback leaves: a file or a folder for the game the dialog was opened for.
  void choose(const std::string& path, bool is_folder);
  void choose_for(int game, int option);
  // Takes over what the choosers and the workers left (once a frame).
  void take_results();
  std::string storable_path(const std::string& path) const;
  std::filesystem::path stored_path(const std::string& value) const;
  std::filesystem::path install_folder() const;

  // Library filters (library_filters.cpp).
  std::vector<std::string> hardwares() const;
  void know_filters() const;
  std::string hardware_chosen() const;
  bool installed_only() const;
  bool on_hardware(size_t game) const;
  std::vector<size_t> titled() const;
  bool shown(size_t game) const;
  long mod_base(size_t game) const;
  std::string favorite_id(size_t game) const;
  bool favorite(size_t game) const;
  std::string sort_by() const;
  std::vector<size_t> by_name(std::vector<size_t> games) const;
  std::vector<size_t> by_release(std::vector<size_t> games) const;
  void forget_filters() { filters_known_ = false; }

  // Library order (library_order.cpp).
  void load_order();
  void group_order();
  std::vector<std::vector<size_t>> units() const;
  bool grouped(const std::vector<size_t>& unit) const;
  long mod_parent(size_t game) const;
  // The library layout.
  // mod_parent of every game at once, over the listed games (titled()); -1 for a game that is none.
  std::vector<long> mod_parents(const std::vector<size_t>& listed) const;
  std::vector<std::vector<size_t>> units_of(const std::vector<size_t>& listed, const std::vector<long>& parents) const;
  std::vector<size_t> mods_of(size_t game) const;
  std::vector<size_t> with_mods(const std::vector<size_t>& games) const;
  bool series_open(const std::string& series) const;
  bool mods_open(const std::string& id) const;
  std::vector<Row> rows() const;
  std::vector<int> single_layout() const;
  int fixed_pages() const;
  Page own_page(int index, size_t* game) const;
  void keep_page(const std::function<void()>& action);
  void reorder(const std::vector<size_t>& games);
  void move_unit(size_t unit, int position);
  void move_game(size_t game, int position);

  // The library layout.
  // The sidebar (sidebar.cpp): drawn in place of the top bar for a window height pixels high.
  void sidebar(float height);
  // The Games page in its list style, a game's page and a series' page (launcher/pages/).
  void library_page(float width);
  void title_page(size_t game, float width);
  void series_page(size_t game, float width);
  // The library page's controls, each storing its choice in launcher.ini at once.
  void installed_only_switch();
  void sort_choice_action(int item);
  void hardware_choice_action(int item, const std::vector<std::string>& names);
  void game_row_buttons(size_t game);
  void series_row_buttons(size_t game);
  // Multi game runs (launcher/library/multi.cpp) and their page (launcher/pages/multi_page.cpp).
  int multi_value(size_t mode, size_t setting) const;
  std::vector<size_t> multi_games(size_t mode) const;
  bool multi_chosen(size_t mode, size_t game) const;
  void set_multi_chosen(size_t mode, size_t game, bool on);
  bool multi_shuffled(size_t mode) const;
  // Whether an exit code is one with which some mode's game asks for the next game.
  bool multi_next_code(int32_t code) const;
  void start_multi(size_t mode);
  bool multi_play_next();
  void multi_page(float width);
  void multi_card(size_t mode, float width);
  void multi_buttons(const Card& card, const MultiMode& mode, bool divider_first);

  // Input events (input_events.cpp): true when the event is used up before the GUI sees it.
  bool consume(const recomp::sdl::Event& event);

  // One drawn pass (frame.cpp) and the steps it runs.
  void frame();
  void saved_step();
  void tool_step();
  void covers_step();
  void minimized();
  bool scroll_sidebar(float x, float delta);

  // The one-game layout's pieces (launcher/ui/top_bar.cpp); each returns the height it took.
  void top_bar(float width);
  float update_banner(float width);
  float message_banner(float width, bool rule);
  // The current page in its scrolling window (the index `page` names it).
  void show_page(float width, float height);
  SDL_Texture* icon_texture();
  void library_links();

  // Pages and navigation (pages.cpp).
  int page_count() const;
  int tab_count() const;
  int place_of(Page which) const;
  int port_page(int index) const;
  void set_page(const std::string& name);
  void open_to(size_t game);
  void open_series(const std::string& series, bool open);
  void open_mods(const std::string& id, bool open);
  void set_favorite(size_t game, bool on);
  std::string short_name(size_t game) const;
  bool full_screen() const;
  static void close_launcher();
  // What navigation reads of this frame's keys and buttons.
  struct NavPresses {
    bool any_pad_down = false;
    bool left = false, right = false;  // key repeat counts
    bool l1 = false, r1 = false;       // no key repeat
    bool back = false;                 // Escape or the cancel button, no key repeat
  };
  static NavPresses nav_presses();
  void navigation();
  void navigate(const NavPresses& presses);

  // True once the destructor has begun: a long check may look at it to end early.
  bool stopping() const { return stop.load(); }

  // What the caller gave.
  SDL_Window* window = nullptr;
  const Description* description = nullptr;
  const Library* library = nullptr;
  std::filesystem::path launcher_folder;
  std::filesystem::path data_home;
  std::function<double()> clock;

  // Locks. The result mutex guards every slot's chosen file and check, the found lists with their
  // ready flags and the pending choice; the worker mutex guards only the free worker places.
  mutable std::mutex result_mutex;
  std::mutex worker_mutex;
  std::condition_variable worker_wake;
  int free_places = 2;
  int workers = 4;

  recomp::Ini ini;
  std::vector<std::unique_ptr<Slot>> slots;
  std::vector<std::string> prefetched;  // feature-list texts, one a slot, empty once taken
  std::vector<SharedFeature> shared;

  int page = 0;
  bool interactive = false;
  bool pad_when_interactive = false;
  bool relaunched = false;

  // Bindings (launcher/pages/bindings.cpp).
  // The view of the buttons the controllers page edits, and their layout.
  recomp::Bindings bind_buttons() const;
  recomp::BindTable& bind_layout();
  recomp::Bindings shared_buttons() const;
  recomp::Bindings own_buttons(size_t slot) const;
  void read_bindings();
  void bindings_after_game(size_t slot);
  void write_bindings(Slot& slot, const recomp::Bindings& buttons, const recomp::BindTable& layout);
  void save_bindings();
  void bind(int player, bool pad, int row, SDL_Scancode key, recomp::PadInput input);
  bool has_own_layout(size_t slot) const;
  void set_own_layout(size_t slot, bool own);
  void choose_pad_player(const std::string& pad_key, int player);

  // The controllers page (launcher/pages/controllers_page.cpp).
  void controllers_page(float width);
  // Every event while a button row waits for input; true when it was used up here.
  bool capture(const recomp::sdl::Event& event);
  void menu_buttons_card(float width);
  // The library's choice of the game whose layout BUTTONS edits; true when that game has none of
  // its own, so that nothing more is drawn for it.
  bool layout_buttons_card(float width);
  // The player buttons and every button's key and gamepad chips.
  void buttons_card(float width, const std::vector<recomp::sdl::JoystickId>& pads, const int assignment[4]);

  // Pad test and set-up wizard (launcher/pages/pad_setup.cpp).
  void pad_test_frame();
  void begin_pad_setup(recomp::sdl::JoystickId pad);
  void end_pad_setup(bool save);
  void cancel_pad_setup();
  void skip_pad_step();
  void reset_pad_setup(recomp::sdl::JoystickId pad);
  bool has_saved_pad_mapping(recomp::sdl::JoystickId pad) const;
  bool pad_setup_event(const recomp::sdl::Event& event);
  // The joysticks connected when the launcher starts, and each one added later.
  void load_pad_mappings();

  // Bindings and the players of the gamepads.
  recomp::BindTable shared_bindings;
  std::vector<recomp::BindTable> game_bindings;  // one a slot; used by games with their own layout
  recomp::ControllerSlots pad_players;          // pad key -> player, -1 automatic, -2 not used
  std::vector<std::string> binding_save_errors;  // settings files that could not be saved

  // The controllers page.
  int layout_game = -1;
  int bind_player = 0;
  int bind_waiting = -1;
  bool bind_waiting_pad = false;
  std::vector<recomp::sdl::JoystickId> opened_pads;
  std::vector<recomp::sdl::Gamepad*> opened_gamepads;
  int test_pad_index = 0;
  recomp::sdl::JoystickId test_pad = 0;  // the reserved pad: it drives nothing else
  uint64_t test_hold_since = 0;
  bool test_shown = false;
  recomp::PadCapture pad_capture;
  bool pad_setup_active = false;
  bool pad_setup_shown = false;
  uint64_t pad_step_since = 0;
  std::string pad_setup_message;
  recomp::sdl::JoystickId pad_setup_message_pad = 0;
  std::map<std::string, std::string> default_mappings;
  // Set when a capture or the wizard ends: navigation waits until every input is released.
  bool hold_navigation = false;
  // Milliseconds; tests drive it by hand.
  std::function<uint64_t()> ticks;
  int relaunch_failures = 0;  // three in a row and the start of the new version is not tried again
  uint64_t last_active = 0;   // of the player's last input, on now_ms()'s clock; 0 = not yet known
  // Capture and set-up states of the controllers page, which pause the pages' navigation.
  int bind_mode = 0;      // 0 keyboard, 1 gamepad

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

  // The banners.
  bool shutdown_armed = false;
  bool icon_tried = false;
  SDL_Texture* icon = nullptr;  // freed with the renderer, which goes before the App

  // The pending choice of the file and folder choosers.
  std::string chosen_path;
  bool chosen_is_folder = false;
  int dialog_game = -1;
  int option_index = -1;

  // The search of a folder and the look beside the launcher.
  std::atomic<bool> finding{false};
  std::thread find_worker;
  std::vector<FoundFile> found;
  bool found_ready = false;
  std::string find_note;
  std::atomic<bool> looking_beside{false};
  bool looked_beside = false;  // one look a launch
  std::thread beside_worker;
  std::vector<FoundFile> beside_files;
  bool beside_ready = false;
  std::atomic<bool> stop{false};

  // The library.
  std::vector<size_t> order;
  std::string last_opened;

  // The library layout.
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
  // The entry the Games page selects, -1 none; the library page's start-up and log cards.
  // Both are made by the first page that draws those cards.
  long library_entry = -1;
  std::shared_ptr<StartupState> startup_state;
  std::shared_ptr<LogMessage> log_message;
  // The Multi game run: its mode (-1 none), games in playing order, the one now playing, the games
  // started, and what the page says once a run is over.
  int multi_mode = -1;
  std::vector<size_t> multi_queue;
  size_t multi_position = 0;
  int multi_started = 0;
  std::string multi_message;

  // The start-up game: pending until started or given up, timed from its first try.
  bool pending_start = false;
  double pending_since = -1;
  std::string power_message;  // what a failed power action said
  // Stands in for the window's focus where set (tests, windowless runs).
  std::function<bool()> focus;

  // The features page.
  // Feature rows and lists (launcher/pages/feature_rows.h), the pages and cards drawn from them,
  // and the player's own shader presets (launcher/library/own_shaders.cpp).
  struct FeatureRow;
  template <class Set, class Choices, class SetChoices>
  void feature_row(float width, const FeatureRow& row, const Set& set, const Choices& choices,
                   const SetChoices& set_choices);
  template <class Set, class Choices, class SetChoices>
  void feature_list(const std::vector<FeatureRow>& rows, const Set& set, const Choices& choices,
                    const SetChoices& set_choices, float width, const char* empty, bool search_field);
  void feature_search_box(float width);
  void features_page(float width);
  void board_card(size_t slot, float width);
  void controller_features_card(float width);
  bool own_shader_feature(const recomp::FeatureInfo& feature) const;
  void set_own_shader(const std::string& value);
  void own_shader_rows(float width, const FeatureRow& row, const std::function<void(int)>& change);
  size_t current_game = 0;  // the game whose pages are shown; always 0 in the one-game layout
  char feature_search[128] = {};
  std::vector<std::string> choices_open;  // keys of the features whose menu-choices editor is open
  std::vector<Slot*> shader_games;        // the games the own shader rows read and write
  std::filesystem::path shaders_folder;   // empty: no own shader rows anywhere
  std::vector<OwnPreset> own_presets;
  std::chrono::steady_clock::time_point own_presets_scanned{};  // the epoch forces a scan
  // The game whose controller features the library's card shows; the game count for every game.
  size_t controls_for = static_cast<size_t>(-1);
  std::shared_ptr<StartupState> features_startup;  // the library layout's start-up card here; made when drawn
  // The game page.
  // The page itself and its cards (launcher/pages/game_page.cpp, file_card.cpp, play_cards.cpp,
  // notice_card.cpp), each given the page column's width in screen pixels.
  void game_page(float width);
  void file_card(size_t slot, float width);
  // The index among the check's versions that is played: the stored choice, else the default.
  size_t file_version(size_t slot, const FileCheck& check) const;
  // The note under the chosen file: the played version's own message, else the check's.
  std::string file_message(size_t slot, const FileCheck& check) const;
  // True when Play was enabled this frame.
  bool play_button(size_t slot, float width);
  void stopped_note(size_t slot, float width);
  void display_cards(size_t slot, float width);
  void play_cards(size_t slot, float width, bool can_start);
  void notice_card(float width);
  // The launcher's own file and folder chooser (launcher/pages/folder_chooser.cpp): open_browser
  // starts it for a slot (past the last: for no game), list_folder shows a folder in it, and
  // browser draws it after every page.
  void open_browser(size_t slot, bool folders);
  void list_folder(const std::filesystem::path& path);
  void browser();
  FolderChooser chooser;
  // What the start-up and files cards keep between frames; made when the page is first drawn.
  std::shared_ptr<GamePageCards> game_page_cards;
  // Covers, saved things and tools.
  // One saved scene of a game, one kept match, what a look found and what opening a scene wrote.
  struct SavedScene {
    size_t slot = 0;
    recomp::scenes::Saved saved;
  };
  struct SavedReplay {
    size_t slot = 0;
    std::filesystem::path path;
    std::string detail;
    int64_t time = 0;  // seconds since 1970
    bool watchable = false;
  };
  struct SavedThings {
    std::vector<SavedScene> scenes;
    std::vector<SavedReplay> replays;
  };
  struct Opened {
    std::filesystem::path page;
    std::string error;  // empty when the page was written
  };
  using ReplayFinder = std::function<std::vector<KeptMatch>(const std::filesystem::path&)>;
  static constexpr uint64_t kLookEveryMs = 5000;
  // The tools page and its cards (launcher/pages/tools_page.cpp, covers_card.cpp, saved_cards.cpp).
  void tools_page(float width);
  void saved_game_chooser();
  void tools_card(float width);
  void tool_start(const Tool& tool);
  void start_covers(bool again);
  void covers_card(float width);
  bool cover_pictures() const;
  void scenes_card(float width);
  SDL_Texture* scene_picture(const std::string& path);
  void replays_card(float width);
  void replay_watch_button(bool watch_shown, bool exporting, bool running, const SavedReplay& replay,
                           bool export_shown);
  void export_button(const SavedReplay& replay, bool running);
  std::filesystem::path replay_video(const std::filesystem::path& file) const;
  // The background jobs (launcher/library/saved_things.cpp, scene_page.cpp): copies in, one result out.
  void saved_look();
  void open_scene(const recomp::scenes::Saved& scene);
  static SavedThings saved_look_job(const std::vector<std::pair<size_t, std::filesystem::path>>& places, bool scan,
                                    const ReplayFinder& finder, const std::shared_ptr<JobWake>& wake);
  static Opened open_scene_job(const std::filesystem::path& template_path, const std::filesystem::path& scene,
                               const std::shared_ptr<JobWake>& wake);
  // The tool run.
  const Tool* tool = nullptr;
  std::vector<size_t> tool_queue;  // reversed: the next game is the last
  std::vector<std::pair<size_t, std::unique_ptr<GameProcess>>> tool_running;
  int32_t tool_total = 0, tool_ok = 0, tool_failed = 0, tool_skipped = 0;
  std::string tool_result;
  const Tool* last_tool = nullptr;
  // The tools page's game chooser and its two "Show all" flags.
  std::string saved_game;
  bool show_all_scenes = false;
  bool show_all_matches = false;
  // The covers' download: counters the worker writes, covers_status under the result mutex.
  bool covers_started = false;
  std::atomic<bool> covers_running{false};
  std::atomic<bool> covers_stop{false};
  std::atomic<int32_t> covers_done{0}, covers_downloaded{0}, covers_missing{0}, covers_total{0};
  int32_t covers_seen = 0;
  std::string covers_status;
  // Set for the tiles' pictures to be looked for again (a cover arrived).
  bool covers_changed = false;
  // Saved scenes and kept matches of the last look, the pictures shown, the scene being opened.
  std::vector<SavedScene> scenes;
  std::vector<SavedReplay> matches;
  bool looked = false;
  uint64_t last_look = 0;
  std::map<std::string, SDL_Texture*> scene_pictures;  // freed with the renderer
  std::filesystem::path opening;
  std::string open_error;
  // The replays card's started game and the one export.
  long match_slot = -1;
  long export_slot = -1;
  std::filesystem::path export_match, export_video;
  int export_percent = 0;
  uint64_t export_polled = 0;
  std::map<std::filesystem::path, bool> videos_known;
  // The jobs, last: the App closes their wake-up, then waits for each as it goes.
  std::shared_ptr<JobWake> job_wake = std::make_shared<JobWake>();
  std::future<SavedThings> look_job;
  std::future<Opened> open_job;
  std::future<void> covers_thread;
  struct ClosingJobs {
    std::shared_ptr<JobWake> wake;
    ~ClosingJobs() { wake->close(); }
  };
  ClosingJobs closing_jobs{job_wake};
  // The library grid.
  // Tiles and their pictures (launcher/library/tiles.cpp).
  bool fold_versions() const;
  std::vector<size_t> mods_in_library(size_t game) const;
  size_t tile_choice(size_t game) const;
  // The same with the game's mods_in_library already at hand.
  size_t tile_choice(size_t game, const std::vector<size_t>& mods) const;
  std::string pictures_choice() const;
  bool title_pictures() const;
  int cover_choice(const std::string& id) const;
  int covers_to_choose(const Slot& slot) const;
  SDL_Texture* tile_picture(size_t game, int& width, int& height);
  // Every tile looks for its picture again at its next drawing.
  void look_again();
  // The grid's sort (launcher/library/library_sort.cpp).
  std::string library_sort_by() const;
  bool library_sort_down() const;
  void library_sort(std::vector<size_t>& list);
  // The grid with its drawers, the pane, the find card and the links (launcher/pages/).
  void library_grid(float width);
  void find_card(float width);
  void library_pane(size_t game, float width, float height);
  float library_links_width() const;
  void open_details(size_t game);
  // The cached tile pictures by game id, and the last-played times with when to read them again.
  std::map<std::string, TilePicture> tile_pictures;
  std::map<std::string, int64_t> played_times;
  double played_read_at = 0;
  // The drawers, the search and the filters that live only in memory.
  char library_search[96] = {};
  bool filter_drawer_open = false;
  std::string series_filter;  // empty, a series, or kOtherSeries
  std::vector<std::string> listed_series;
  bool favorites_filter = false;
  bool mods_filter = false;
  // The mod that the search matched, by base game id; rebuilt every grid pass.
  std::map<std::string, std::string> search_choices;
  // The pane's main button takes the focus at its next drawing.
  bool pane_focus_request = false;
  // Until the first frame in which no game's check runs, the grid says it is loading.
  bool loading = true;

 private:
  void prefetch_features();
  void choose_first_preset(Slot& slot);
  void join_workers();

  mutable bool filters_known_ = false;
  mutable std::string hardware_filter_;
  mutable bool installed_only_ = false;

 public:
  // Online room and lobby, updater and feed.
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
