/*
 * Builds a plain-text report of a game's logs and settings for the player to copy or save.
 * log_report joins the given heading, the tail of each log and the settings file, then replaces
 * the home folder in the finished text. Copying takes only the last lines of each log, while
 * saving keeps the whole tails and picks a folder from the desktop's user-dirs file. The buttons
 * at the end draw themselves and run these actions when pressed; the actions do nothing unless the
 * run is interactive.
 */
#include "launcher/library/log_report.h"

#include <SDL.h>

#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <string_view>
#include <utility>
#include <sys/stat.h>

#include "launcher/pages/folder_cards.h"
#include "shared/service/child_program.h"
#include "shared/service/percent_encoding.h"
#include "launcher/ui/widgets.h"
#include "shared/settings/file_replace.h"
#include "shared/sdl/compat.h"
#include "shared/i18n/i18n.h"

namespace fs = std::filesystem;

namespace launcher {
namespace {

// user_folder tells a cut file by this text's first characters, "[... ", so the two must change
// together.
constexpr const char* kStartLeftOut = "[... the start left out ...]\n";
constexpr const char* kLinesLeftOut = "[... earlier lines left out ...]\n";
constexpr const char* kRunLabels[] = {"the last run", "the run before", "two runs ago"};

void end_line(std::string& text) {
  if (!text.empty() && text.back() != '\n') text += '\n';
}

// An unset variable reads as empty, since a std::string can't be made from null.
std::string environment(const char* name) {
  const char* value = std::getenv(name);
  return value ? value : "";
}

std::string local_time(std::time_t when, const char* format) {
  std::tm parts{};
  if (!localtime_r(&when, &parts)) return "";
  char out[32];
  // strftime gives 0 when the result doesn't fit, which makes the text empty; the formats used
  // here need 16 characters at most for a four-digit year.
  size_t n = std::strftime(out, sizeof out, format, &parts);
  return std::string(out, n);
}

bool a_directory(const fs::path& path) {
  std::error_code ec;
  return !path.empty() && fs::is_directory(path, ec);
}

}  // namespace

// Newest first, holding only the files that exist; log_report takes its run labels by position in
// this list.
std::vector<fs::path> log_files(const fs::path& logs_folder) {
  std::vector<fs::path> found;
  for (const char* name : {"game.log", "game.1.log", "game.2.log"}) {
    std::error_code ec;
    fs::path path = logs_folder / name;
    if (fs::is_regular_file(path, ec)) found.push_back(path);
  }
  return found;
}

std::string file_date(const fs::path& path) {
  struct stat info {};
  if (::stat(path.c_str(), &info) != 0) return "";
  return local_time(info.st_mtime, "%Y-%m-%d %H:%M");
}

// A file of 1000 bytes with a max of 300 is read from byte 700, and the marker comes on top of the
// 300. A file that can't be opened gives an empty text, the same as an empty file.
std::string read_tail(const fs::path& path, size_t max) {
  std::ifstream in(path, std::ios::binary | std::ios::ate);
  if (!in) return "";
  std::streamoff size = in.tellg();
  if (size < 0) return "";
  const bool cut = static_cast<uint64_t>(size) > max;
  const std::streamoff start = cut ? size - static_cast<std::streamoff>(max) : 0;
  in.seekg(start);
  std::string body(static_cast<size_t>(size - start), '\0');
  in.read(body.data(), static_cast<std::streamsize>(body.size()));
  // A log still being written may be shorter than it was a moment ago: keep what was read.
  body.resize(static_cast<size_t>(in.gcount()));
  return cut ? kStartLeftOut + body : body;
}

// A closing line feed ends the last line and doesn't count as another: "a\nb\nc\n" with a count of
// 2 gives the marker and "b\nc\n". Text with no more lines than the count comes back unchanged,
// and so does any text for a count of 0 or less.
std::string last_lines(const std::string& text, int count) {
  if (text.empty() || text == "\n" || count <= 0) return text;
  const size_t end = text.back() == '\n' ? text.size() - 1 : text.size();
  int feeds = 0;
  for (size_t i = end; i-- > 0;) {
    if (text[i] == '\n' && ++feeds == count) return kLinesLeftOut + text.substr(i + 1);
  }
  return text;
}

// With the home "/home/me/", the text "/home/me/game" becomes "~/game". A home written with
// backslashes is also looked for with forward slashes, as paths may be printed either way.
std::string hide_home(const std::string& text, const std::string& home) {
  std::string root = home;
  while (root.size() >= 2 && (root.back() == '/' || root.back() == '\\')) root.pop_back();
  // An empty or "/" home would turn every slash of the report into "~".
  if (root.size() < 2) return text;
  std::vector<std::string> forms{root};
  std::string slashed = root;
  for (char& c : slashed) {
    if (c == '\\') c = '/';
  }
  if (slashed != root) forms.push_back(slashed);
  std::string out = text;
  for (const std::string& form : forms) {
    // Built anew in one pass: replacing in place would move the whole tail once per occurrence.
    std::string replaced;
    replaced.reserve(out.size());
    size_t from = 0;
    for (size_t at = out.find(form); at != std::string::npos; at = out.find(form, from)) {
      replaced.append(out, from, at - from);
      replaced += '~';
      // The search goes on after the match, so replaced text is never looked at again.
      from = at + form.size();
    }
    replaced.append(out, from, std::string::npos);
    out = std::move(replaced);
  }
  return out;
}

std::string log_report(const std::string& about, const fs::path& game_folder, bool whole, int lines) {
  std::string report = about;
  end_line(report);
  const std::vector<fs::path> logs = log_files(game_folder / "logs");
  if (logs.empty()) report += "\n(no log yet: this game hasn't been played)\n";
  for (size_t i = 0; i < logs.size(); ++i) {
    report += "\n--- " + logs[i].filename().string() + " (" + kRunLabels[i < 2 ? i : 2] + ", " + file_date(logs[i]) +
              ") ---\n";
    std::string text = read_tail(logs[i], kLogTailBytes);
    // lines matters only when whole is false. Shortening can drop read_tail's marker from the
    // front, but last_lines then puts its own there.
    report += whole ? text : last_lines(text, lines);
    end_line(report);
  }
  const std::string settings = read_tail(game_folder / "settings.ini", kSettingsTailBytes);
  if (!settings.empty()) {
    report += "\n--- settings.ini ---\n" + settings;
    end_line(report);
  }
  // Done last, over the joined text, so that paths in the heading, the logs and the settings are
  // all covered.
  return hide_home(report, environment("HOME"));
}

std::string about_lines(const std::string& version, const std::string& titled, const std::string& platform,
                        const std::string& os_version, int cores, int memory_mib, const std::string& language) {
  std::string out = "Kestrune " + version;
  if (!titled.empty()) out += " - " + titled;
  out += "\n" + platform;
  if (!os_version.empty()) out += " " + os_version;
  // Adding 512 rounds to the nearest GB: 7900 MiB gives 8412 / 1024, so 8, where plain division
  // would give 7.
  out += ", x86_64, " + std::to_string(cores) + " cores, " + std::to_string((memory_mib + 512) / 1024) + " GB\n";
  out += "Language: " + language + "\n";
  return out;
}

// Characters that file names can't hold on common systems become dashes, and the time is written
// without a colon for the same reason.
std::string saved_log_name(const std::string& title, std::time_t now) {
  std::string name = title;
  for (char& c : name) {
    if (std::string_view("/\\:*?\"<>|").find(c) != std::string_view::npos) c = '-';
  }
  return name + " log " + local_time(now, "%Y-%m-%d %H%M") + ".txt";
}

// With the home "/home/me", the entry "$HOME/Downloads" gives "/home/me/Downloads". The result is
// empty when no line for the key can be used.
std::string user_dirs_entry(const std::string& text, const std::string& xdg_key, const std::string& home) {
  // Lines such as XDG_DOWNLOAD_DIR="$HOME/Downloads"; the last one for the key wins.
  std::string found;
  const std::string key = xdg_key + "=\"";
  size_t start = 0;
  while (start < text.size()) {
    size_t end = text.find('\n', start);
    if (end == std::string::npos) end = text.size();
    const std::string_view line(text.data() + start, end - start);
    start = end + 1;
    // The key ends with the opening quote, so the line must be at least one character longer for
    // its last quote to be the closing one.
    if (line.size() < key.size() + 1 || line.compare(0, key.size(), key) != 0 || line.back() != '"') continue;
    std::string value(line.substr(key.size(), line.size() - key.size() - 1));
    if (value.compare(0, 5, "$HOME") == 0) {
      if (home.empty()) continue;
      value = home + value.substr(5);
    }
    // A relative entry, or one naming HOME itself, is how the tool marks a folder switched off.
    if (value.empty() || value[0] != '/' || fs::path(value) == fs::path(home)) continue;
    found = value;
  }
  return found;
}

fs::path user_folder(const char* xdg_key, const char* fallback) {
  const std::string home = environment("HOME");
  std::string config = environment("XDG_CONFIG_HOME");
  // The XDG standard's default place when the variable isn't set.
  if (config.empty() && !home.empty()) config = home + "/.config";
  if (!config.empty()) {
    // The file is the player's own and small; a larger one is not a user-dirs file.
    const std::string text = read_tail(fs::path(config) / "user-dirs.dirs", 0x10000);
    if (text.rfind("[... ", 0) != 0) {
      const std::string entry = user_dirs_entry(text, xdg_key, home);
      if (!entry.empty()) return entry;
    }
  }
  // An empty path, which a_directory turns down, so save_folder moves on to its next choice.
  if (home.empty()) return {};
  return fs::path(home) / fallback;
}

// Downloads, then the desktop, each only if it exists; the game's logs folder is the last resort
// and isn't checked here.
fs::path save_folder(const fs::path& game_folder) {
  fs::path downloads = user_folder("XDG_DOWNLOAD_DIR", "Downloads");
  if (a_directory(downloads)) return downloads;
  fs::path desktop = user_folder("XDG_DESKTOP_DIR", "Desktop");
  if (a_directory(desktop)) return desktop;
  return game_folder / "logs";
}

// The outcome goes into message with the game's id, whether or not the clipboard took the text.
void copy_log(const SettingsParts& parts, size_t slot, LogMessage& message) {
  if (!parts.runs.interactive) return;
  const Slot& game = *parts.settings.slots[slot];
  const std::string report = log_report(log_about(parts, slot), game.folder, false, kCopiedLogLines);
  message.game = game.id;
  const bool copied = recomp::sdl::CopyToClipboard(report);
  message.text =
      recomp::i18n::Tr(copied ? "Copied. Paste it in your message." : "It couldn't be copied. Save it as a file instead.");
}

void save_log(const SettingsParts& parts, size_t slot, LogMessage& message) {
  if (!parts.runs.interactive) return;
  const Slot& game = *parts.settings.slots[slot];
  message.game = game.id;
  // Checked before a folder is chosen, so a game never played doesn't leave a report without logs.
  if (log_files(game.folder / "logs").empty()) {
    message.text = recomp::i18n::Tr("There is no log yet: the game writes one from its first run on.");
    return;
  }
  const fs::path folder = save_folder(game.folder);
  // In a library the title tells the games' reports apart; the one-game layout uses a fixed name.
  const fs::path file = folder / saved_log_name(parts.settings.library() ? game.title : "Kestrune", std::time(nullptr));
  const std::string report = log_report(log_about(parts, slot), game.folder, true, 0);
  // Written whole or not at all: a full disk never leaves half a report under the name.
  if (!recomp::ReplaceFile(file.string(), reinterpret_cast<const uint8_t*>(report.data()), report.size())) {
    message.text = recomp::i18n::TrFormat("It couldn't be saved in {}.", {folder.string()});
    return;
  }
  message.text = recomp::i18n::TrFormat("Saved as {}.", {hide_home(file.string(), environment("HOME"))});
  std::error_code ec;
  // On macOS "open -R" shows the file selected in its folder; elsewhere just the folder is opened.
  if (fs::exists("/usr/bin/open", ec)) {
    run_program("/usr/bin/open", {"-R", file.string()}, nullptr);
  } else {
    SDL_OpenURL(file_url(folder).c_str());
  }
}

// True means pressed, not copied: message tells how it went.
bool log_copy_button(const SettingsParts& parts, size_t slot, LogMessage& message) {
  if (!ui::button("Copy", ui::Kind::secondary, 110, true, 36)) return false;
  copy_log(parts, slot, message);
  return true;
}

bool log_save_button(const SettingsParts& parts, size_t slot, LogMessage& message) {
  if (!ui::button("Save", ui::Kind::secondary, 110, true, 36)) return false;
  save_log(parts, slot, message);
  return true;
}

// The folder is made first, as a game may not have created it yet. A press that isn't interactive
// still returns true but touches neither the disk nor the desktop.
bool folder_show_button(const SettingsParts& parts, const fs::path& folder) {
  if (!ui::button("Show", ui::Kind::secondary, 110, true, 36)) return false;
  if (!parts.runs.interactive) return true;
  std::error_code ec;
  fs::create_directories(folder, ec);
  SDL_OpenURL(file_url(folder).c_str());
  return true;
}

}  // namespace launcher
