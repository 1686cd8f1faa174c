// The game files part: each game's chosen file and its check, the workers that check and look for
// files and the locks they hand results back under, and the choosers' pending choice; with the two
// path rules, the folder that holds the launcher as the player sees it and the form in which a
// chosen file's path is written to launcher.ini.
#pragma once

#include <atomic>
#include <condition_variable>
#include <cstddef>
#include <filesystem>
#include <mutex>
#include <string>
#include <thread>
#include <vector>

#include "launcher/app/game_settings.h"
#include "launcher/library/disc_check.h"
#include "launcher/pages/folder_chooser.h"

namespace launcher {

// The AppImage's folder when `appimage` names one; else the folder that holds the application
// bundle the executable folder lies in; else the executable folder, normalised.
std::filesystem::path install_folder_from(const std::filesystem::path& executable_folder, const char* appimage);

// In portable mode a path inside the install folder becomes relative to it; any other path, and
// every path outside portable mode, is stored as given.
std::string storable_path_from(const std::filesystem::path& executable_folder, const std::string& path);

// One file a worker found for a game, with its finished check.
struct FoundFile {
  size_t slot = 0;
  std::string path;
  FileCheck check;
};

class GameFiles {
 public:
  GameFiles(GameSettings& settings, const std::filesystem::path& launcher_folder);
  // Stops the workers and waits for each.
  ~GameFiles();
  GameFiles(const GameFiles&) = delete;
  GameFiles& operator=(const GameFiles&) = delete;

  // Sets the worker places from the machine's cores; called before the first check starts.
  void size_workers();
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
  // The launcher's own chooser (launcher/pages/folder_chooser.cpp): open_browser starts it for a
  // slot (past the last: for no game), list_folder shows a folder in it.
  void open_browser(size_t slot, bool folders);
  void list_folder(const std::filesystem::path& path);
  // The index among the check's versions that is played: the stored choice, else the default.
  size_t file_version(size_t slot, const FileCheck& check) const;
  // The note under the chosen file: the played version's own message, else the check's.
  std::string file_message(size_t slot, const FileCheck& check) const;
  GameSettings& settings() { return settings_; }
  const GameSettings& settings() const { return settings_; }
  // The chosen file the description's filters judge by: none while it is being checked or unusable.
  std::string judged_file(const Slot& slot) const;
  // Whether a game's check, the search of a folder or the look beside the launcher runs.
  bool busy() const;
  // True once the workers are told to stop: a long check may look at it to end early.
  bool stopping() const { return stop.load(); }
  void join_workers();

  // Locks. The result mutex guards every slot's chosen file and check, the found lists with their
  // ready flags and the pending choice; the worker mutex guards only the free worker places.
  mutable std::mutex result_mutex;
  std::mutex worker_mutex;
  std::condition_variable worker_wake;
  int free_places = 2;
  int workers = 4;

  // The pending choice of the file and folder choosers.
  std::string chosen_path;
  bool chosen_is_folder = false;
  int dialog_game = -1;
  int option_index = -1;
  FolderChooser chooser;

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

 private:
  GameSettings& settings_;
  std::filesystem::path launcher_folder_;
};

}  // namespace launcher
