// The bodies of the threads that check and look for game files, and the bounded folder walk they
// share. Each hands its results to the game files part under its result mutex and wakes the loop;
// none touches the interface.
#pragma once

#include <cstddef>
#include <filesystem>
#include <string>
#include <utility>
#include <vector>

#include "launcher/app/game_files.h"

namespace launcher {

// A game slot to search for, with its description.
using SlotToSearch = std::pair<size_t, const Description*>;

// Runs the slot's check of `path`; when `limited`, first waits for one of the free worker places.
void check_thread(GameFiles& files, Slot& slot, std::string path, bool limited);

// Searches the picked folder (three levels deep, at most 500 folders) for each listed game's file.
void find_thread(GameFiles& files, std::string folder, std::vector<SlotToSearch> games);

// Looks beside the launcher and in the "roms" folder for each listed game's file; stops early when
// the workers are told to stop.
void beside_thread(GameFiles& files, std::filesystem::path launcher_folder, std::filesystem::path roms, bool roms_is_folder,
                   std::vector<SlotToSearch> games);

// The root and the folders below it, breadth-first, at most `depth` levels down and `limit` in all:
// hidden folders and ".app" bundles are not entered, and a folder reached twice is listed once.
std::vector<std::filesystem::path> folder_tree(const std::filesystem::path& root, int depth, size_t limit);

}  // namespace launcher
