// Where the launcher keeps its settings, the game's settings, saves and logs: a folder named by
// KESTRUNE_HOME, a portable folder beside the launcher, or the per-user folder. Also the list of
// games, whose one record carries that folder.
#pragma once

#include <cstdint>
#include <filesystem>
#include <string>
#include <vector>

#include "launcher/app/game_args.h"
#include "shared/settings/ini.h"

namespace launcher {

// The folder of the running program, canonical.
std::filesystem::path executable_folder();

// The folder that holds the launcher application (an AppImage's or a bundle's folder, else the
// executable folder).
std::filesystem::path install_folder();
std::filesystem::path install_folder_of(const std::filesystem::path& executable_folder, const char* appimage);

// "user" in the install folder while a regular file "portable.txt" lies there; else empty.
std::filesystem::path portable_folder(const std::filesystem::path& executable_folder);

// The data home; not cached. A relative KESTRUNE_HOME is taken from the current folder.
std::filesystem::path data_home();

// The system's per-user folder for `name`.
std::filesystem::path default_data_home(const std::string& name);

// The start-up check of a portable data home, with the offer to copy the player's data into a new
// one when `ask`. False: the launcher must not start. Also makes the data home when it is missing.
bool prepare_folders(bool ask);
bool prepare_folders_beside(const std::filesystem::path& executable_folder, bool ask);

// Saves the launcher's settings; a failure is written to stderr, since nobody else would hear of it.
bool save_settings(const recomp::Ini& ini);

// The message on stderr and in a message box (flags 0x10 error, 0x20 warning, 0x40 information).
void show_message(uint32_t flags, const std::string& title, const std::string& text);

std::vector<Target> the_games();

std::filesystem::path roms_folder();

}  // namespace launcher
