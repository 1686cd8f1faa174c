// What a library of many games brings to the launcher: its tools, kept matches, texts, links and
// online addresses; and the pages the launcher shows, by the values the page list and sidebar use.
#pragma once

#include <cstdint>
#include <filesystem>
#include <functional>
#include <string>
#include <vector>

#include "launcher/library/multi.h"
#include "shared/input/bindings.h"

namespace launcher {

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

}  // namespace launcher
