// The one game this launcher serves, as a constant record: the texts of its pages, how its disc is
// chosen and checked, the game program's own arguments, its toggles, its online words and
// addresses, its controller layout and its key help. Every page reads it; nothing changes it.
#pragma once

#include <cstddef>
#include <cstdint>
#include <filesystem>
#include <functional>
#include <string>
#include <vector>

#include "launcher/library/disc_check.h"
#include "shared/input/bindings.h"

namespace launcher {

// A page a game adds to the launcher (none for this game).
struct OwnPage {
  const char* name = nullptr;
  std::function<void()> draw;
  std::function<void(const std::string&)> drop;
  std::function<bool()> busy;
};

// A folder-valued option of the game program, stored under `key` in the game's section.
struct FolderOption {
  const char* key = nullptr;
  const char* label = nullptr;
  std::string help;  // built once from pieces, so it is held, not pointed to
  const char* word = nullptr;
};

// An on/off option of the game, stored in a video section.
struct Toggle {
  const char* key = nullptr;
  const char* label = nullptr;
  const char* help = nullptr;
  bool on_by_default = false;
  const char* needs = nullptr;  // another toggle that must be on for this one to count
  bool global = false;          // lives in "video" for every game
};

// A notice a description can put on the game page, made afresh every frame: an empty title means
// none; an empty button, or a page that names no tab, means a card without a button.
struct Notice {
  std::string heading;
  std::string title;
  std::string text;
  std::string button;
  std::string page;  // the name of the own page the button opens
};

struct KeyHelp {
  const char* title = nullptr;
  const char* text = nullptr;
};

// What the arguments function is given for one start.
struct Launch {
  std::string disc;
  std::string version;
  std::filesystem::path folder;
  std::function<bool(const char*)> on;  // whether the toggle of that key is on, its needs included
};

struct Online {
  const char* host_word = nullptr;
  const char* join_word = nullptr;
  int32_t port = 0;
  bool codes = false;
  const char* help = nullptr;
  std::string lobby_address;
  const char* list_word = nullptr;
  const char* name_word = nullptr;
  const char* arcade_word = nullptr;
  const char* delay_word = nullptr;
  bool joiner_delay = false;
  int32_t default_delay = 0;
  const char* invite_word = nullptr;
  const char* invite_name_word = nullptr;
  std::string room_address;
  int32_t protocol = 0;
  const char* room_game = nullptr;
  const char* watch_word = nullptr;
  const char* spectators_word = nullptr;
  bool spectators_default = false;
};

struct Controls {
  const recomp::BindButton* rows = nullptr;
  int32_t count = 0;
  int32_t players = 0;
};

struct Description {
  // Identity and look.
  const char* subtitle = nullptr;
  const uint8_t* icon_png = nullptr;
  size_t icon_size = 0;
  std::vector<OwnPage> pages;
  bool start_on_game_page = false;
  bool online_offered = false;
  bool pages_last = false;
  std::string community_link;
  const char* community_title = nullptr;
  const char* community_text = nullptr;
  const char* community_button = nullptr;
  bool needs_file = false;
  const char* settings_title = nullptr;
  const char* presets_text = nullptr;
  bool presets = false;
  bool launcher_features_only = false;
  bool features_line = false;  // a "Features: …" line above Play names the game's preset
  int32_t look = 0;
  int32_t library_style = 0;  // the library layout's Games page: 1 a grid of tiles, else a list
  const char* board_section = nullptr;
  std::vector<const char*> controller_features;
  std::vector<int> pad_steps;
  const char* hardware_phrase = nullptr;

  // The game file.
  const char* file_heading = nullptr;
  const char* file_help = nullptr;
  const char* file_missing = nullptr;
  const char* file_not_set_up = nullptr;
  const char* file_kind = nullptr;
  const char* file_types = nullptr;
  const char* file_key = nullptr;
  const char* version_label = nullptr;
  std::function<FileCheck(const std::string&)> check;
  bool check_in_background = false;
  std::function<bool(int, const std::string&)> feature_shown;
  std::function<std::vector<bool>(int, const std::string&)> hidden_choices;
  const char* shader_feature = nullptr;
  int32_t own_shader_choice = 0;
  std::function<std::string(const std::filesystem::path&)> default_file;
  std::function<std::vector<std::string>(const std::filesystem::path&)> files_beside;
  std::function<std::vector<std::string>(const std::filesystem::path&)> files_in_folder;
  // The extra disc the game program takes data from, found beside the chosen one.
  std::function<std::string(const std::string&)> extra_disc;

  // The game page's notice, asked with the game's own folder; empty for none.
  std::function<Notice(const std::filesystem::path&)> notice;

  // Starting the game.
  std::function<std::vector<std::string>(const Launch&)> arguments;
  bool saves_folder = false;
  const char* mute_option = nullptr;
  std::vector<FolderOption> options;
  Online online;
  bool preset_note = false;
  std::vector<Toggle> toggles;
  Controls controls;
  const char* keys_heading = nullptr;
  std::vector<KeyHelp> keys;
};

// The record, built on the first call with the build's service address and the environment.
const Description& describe();

// The record for a given service address and full-screen default, for callers that need their own.
Description build_description(const std::string& service_base, bool fullscreen_default);

// Whether the launcher runs in Steam's gaming mode, where full screen is on by default.
bool fullscreen_by_default();

// The game program's own arguments for one start.
std::vector<std::string> disc_arguments(const Launch& launch);

}  // namespace launcher
