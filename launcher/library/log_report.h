// The log report a player sends when asking for help: a few lines about the launcher and the
// computer, the game's last three logs and its settings file, with the home folder hidden. Also
// the "SEND A LOG" card's Copy and Save buttons and a folder card's Show button.
#pragma once

#include <cstddef>
#include <ctime>
#include <filesystem>
#include <string>
#include <vector>

#include <SDL.h>

#include "launcher/app/game_runs.h"
#include "launcher/app/game_settings.h"

namespace launcher {

class App;

// What the settings, folder and log cards draw from: the settings part, whether the window is
// ready for actions that reach the system, and the places the launcher keeps things.
struct SettingsParts {
  SettingsParts(GameSettings& settings, const GameRuns& runs, SDL_Window* window,
                std::filesystem::path launcher_folder, std::filesystem::path data_home)
      : settings(settings), runs(runs), window(window), launcher_folder(std::move(launcher_folder)),
        data_home(std::move(data_home)) {}
  // The application object's parts (launcher/app/pages.cpp); not explicit, so that a caller
  // holding the App hands it over as it did before the cards took their parts.
  SettingsParts(App& app);

  GameSettings& settings;
  const GameRuns& runs;
  SDL_Window* window;
  std::filesystem::path launcher_folder;
  std::filesystem::path data_home;
};

inline constexpr size_t kLogTailBytes = 0x400000;       // one log in the report
inline constexpr size_t kSettingsTailBytes = 0x10000;   // settings.ini in the report
inline constexpr int kCopiedLogLines = 150;             // one log in the copied report

// The report: about, then each log (shortened to its last `lines` lines unless whole), then the
// settings file, with HOME hidden.
std::string log_report(const std::string& about, const std::filesystem::path& game_folder, bool whole, int lines);
// "game.log", "game.1.log", "game.2.log" of the folder, those that are regular files, in order.
std::vector<std::filesystem::path> log_files(const std::filesystem::path& logs_folder);
// The file's modification time in local time as "%Y-%m-%d %H:%M"; empty when it can't be read.
std::string file_date(const std::filesystem::path& path);
// The last max bytes of the file, behind a marker line when the start was cut; empty when
// unreadable. Only the tail is read, so a huge log costs no more than max bytes.
std::string read_tail(const std::filesystem::path& path, size_t max);
// The text's last count lines, behind a marker line when lines were dropped.
std::string last_lines(const std::string& text, int count);
// Every occurrence of home (without its trailing slashes) and of its slash form becomes "~".
std::string hide_home(const std::string& text, const std::string& home);

// The head's lines: the version (with the game's title when titled is not empty), the system and
// the language. os_version may be empty; memory in MiB, shown as whole GB rounded to the nearest.
std::string about_lines(const std::string& version, const std::string& titled, const std::string& platform,
                        const std::string& os_version, int cores, int memory_mib, const std::string& language);
// The name of a saved report: the title with characters no file system takes as "-", " log ",
// the local time as "%Y-%m-%d %H%M", ".txt".
std::string saved_log_name(const std::string& title, std::time_t now);
// The player's Downloads or Desktop folder: the XDG user folder, else under HOME; empty when
// neither can be named.
std::filesystem::path user_folder(const char* xdg_key, const char* fallback);
// The folder a user-dirs.dirs text names for key ("XDG_DOWNLOAD_DIR"), with $HOME filled in;
// empty when it names none or one switched off.
std::string user_dirs_entry(const std::string& text, const std::string& xdg_key, const std::string& home);
// Where Save writes: Downloads, else Desktop (each only when it is a directory), else the logs.
std::filesystem::path save_folder(const std::filesystem::path& game_folder);

// The log card's outcome line and the game it belongs to.
struct LogMessage {
  std::string text;
  std::string game;
};

// What Copy and Save do for the slot while the App is interactive: the short report on the
// clipboard, or the whole one in a dated file shown in the file manager; message tells how it went.
void copy_log(const SettingsParts& parts, size_t slot, LogMessage& message);
void save_log(const SettingsParts& parts, size_t slot, LogMessage& message);

// The buttons of a game's "SEND A LOG" card and of a folder card; they act only while the App is
// interactive. True when pressed.
bool log_copy_button(const SettingsParts& parts, size_t slot, LogMessage& message);
bool log_save_button(const SettingsParts& parts, size_t slot, LogMessage& message);
bool folder_show_button(const SettingsParts& parts, const std::filesystem::path& folder);

}  // namespace launcher
