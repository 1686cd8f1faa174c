// The two path rules of the game files: the folder that holds the launcher as the player sees it,
// and the form in which a chosen file's path is written to launcher.ini. The App's members that
// take, check, forget and look for the files are in game_files.cpp.
#pragma once

#include <filesystem>
#include <string>

namespace launcher {

// The AppImage's folder when `appimage` names one; else the folder that holds the application
// bundle the executable folder lies in; else the executable folder, normalised.
std::filesystem::path install_folder_from(const std::filesystem::path& executable_folder, const char* appimage);

// In portable mode a path inside the install folder becomes relative to it; any other path, and
// every path outside portable mode, is stored as given.
std::string storable_path_from(const std::filesystem::path& executable_folder, const std::string& path);

}  // namespace launcher
