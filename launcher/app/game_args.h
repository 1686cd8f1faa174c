// The interface between the launcher and the game program it starts: the program file, the command
// line in its fixed order, and the variables the launcher exports for the game to inherit.
#pragma once

#include <filesystem>
#include <string>
#include <vector>

#include "launcher/library/description.h"
#include "shared/settings/ini.h"

namespace launcher {

// One game of the launcher's list.
struct Target {
  const Description* description = nullptr;
  std::string id;
  std::string title;
  std::string program;        // the game program's file name
  std::string section = "game";
  std::string video_section = "video";
  std::filesystem::path folder;  // the data home
  bool full_screen_forced = false;
  // The library layout.
  std::string series;
  std::string released;  // a fixed-width date text, so that it sorts
  std::string hardware;
  std::string base_id;   // the game a mod or version belongs to
  bool is_version = false;
  std::string author;
  std::string patch;     // the web address a mod's patch is fetched from; empty for none
  std::string covers;    // the cover names, separated by "||"
};

// The game program's arguments for a start; also exports the launcher's variables for it.
std::vector<std::string> arguments_for(const recomp::Ini& ini, const Target& target);

// The program file beside the launcher: name + "_app" when that exists, else name.
std::filesystem::path program_path(const std::string& name);
std::filesystem::path program_path_in(const std::filesystem::path& folder, const std::string& name);

// The file a stored path setting names: addresses and absolute paths as they stand, anything else
// below the install folder.
std::filesystem::path stored_path(const std::string& value);
std::filesystem::path stored_path_from(const std::filesystem::path& install, const std::string& value);

// A toggle's stored value: one character decides against the default, anything else is the default.
bool toggle_value(const recomp::Ini& ini, const std::string& section, const Toggle& toggle);

}  // namespace launcher
