#include "launcher/app/data_folder.h"

#include <cstdio>
#include <cstdlib>
#include <fstream>

#include "launcher/library/description.h"
#include "shared/i18n/i18n.h"
#include "shared/sdl/compat.h"
#include "shared/system/own_program.h"

namespace launcher {
namespace fs = std::filesystem;

namespace {

constexpr char kTitle[] = "Kestrune";

bool is_bundle_contents(const fs::path& folder) {
  return folder.filename() == "Contents" && folder.parent_path().extension() == ".app";
}

}  // namespace

fs::path executable_folder() {
  const fs::path program = recomp::OwnProgramFile();
  if (!program.empty()) return program.parent_path();
  const std::string base = recomp::sdl::BasePath();
  if (!base.empty()) return fs::path(base).parent_path();
  std::error_code ec;
  return fs::current_path(ec);
}

fs::path install_folder_of(const fs::path& exe_folder, const char* appimage) {
  if (appimage && *appimage) return fs::path(appimage).parent_path();
  for (fs::path up = exe_folder; !up.empty(); up = up.parent_path()) {
    if (is_bundle_contents(up)) return up.parent_path().parent_path();
    if (up == up.parent_path()) break;
  }
  return exe_folder;
}

fs::path install_folder() { return install_folder_of(executable_folder(), std::getenv("APPIMAGE")); }

fs::path portable_folder(const fs::path& exe_folder) {
  const fs::path install = install_folder_of(exe_folder, std::getenv("APPIMAGE"));
  std::error_code ec;
  if (!fs::is_regular_file(install / "portable.txt", ec)) return {};
  return install / "user";
}

fs::path default_data_home(const std::string& name) {
  const std::string pref = recomp::sdl::PrefPath("", name.c_str());
  if (!pref.empty()) return fs::path(pref).parent_path();
  return executable_folder() / "user" / name;
}

fs::path data_home() {
  const char* home = std::getenv("KESTRUNE_HOME");
  if (home && *home) {
    std::error_code ec;
    const fs::path absolute = fs::absolute(home, ec);
    return ec ? fs::path(home) : absolute;
  }
  const fs::path portable = portable_folder(executable_folder());
  if (!portable.empty()) return portable / kTitle;
  return default_data_home(kTitle);
}

void show_message(uint32_t flags, const std::string& title, const std::string& text) {
  std::fprintf(stderr, "%s: %s\n", title.c_str(), text.c_str());
  recomp::sdl::ShowSimpleMessageBox(flags, recomp::i18n::Tr(title.c_str()), recomp::i18n::Tr(text.c_str()), nullptr);
}

namespace {

// The per-user folders worth copying into a new portable folder, each with its target.
std::vector<std::pair<fs::path, fs::path>> copies_into(const fs::path& portable) {
  std::vector<std::string> names{kTitle};
  for (const Target& game : the_games()) names.push_back(game.title);
  std::vector<std::pair<fs::path, fs::path>> pairs;
  for (const std::string& name : names) {
    const fs::path target = portable / name;
    bool listed = false;
    for (const auto& pair : pairs) listed = listed || pair.second == target;
    if (listed) continue;
    const fs::path source = default_data_home(name);
    std::error_code ec;
    const bool empty = fs::is_empty(source, ec);
    if (ec) continue;
    if (empty) {
      fs::remove(source, ec);
      continue;
    }
    pairs.emplace_back(source, target);
  }
  return pairs;
}

}  // namespace

bool prepare_folders(bool ask) { return prepare_folders_beside(executable_folder(), ask); }

bool save_settings(const recomp::Ini& ini) {
  if (ini.save()) return true;
  std::fprintf(stderr, "launcher: could not save %s\n", ini.path().string().c_str());
  return false;
}

bool prepare_folders_beside(const fs::path& exe_folder, bool ask) {
  const char* home = std::getenv("KESTRUNE_HOME");
  if (home && *home) {
    std::error_code ec;
    fs::create_directories(data_home(), ec);
    return true;
  }
  const fs::path portable = portable_folder(exe_folder);
  if (portable.empty()) {
    std::error_code ec;
    fs::create_directories(data_home(), ec);
    return true;
  }
  std::error_code ec;
  const bool existed = fs::exists(portable, ec);
  fs::create_directories(portable, ec);
  bool writable = false;
  if (!ec) {
    const fs::path probe = portable / ".writable";
    writable = bool(std::ofstream(probe));
    fs::remove(probe, ec);
  }
  if (!writable) {
    show_message(16, kTitle,
                 "portable.txt is beside the launcher, so your settings and saves go in " + portable.string() +
                     ", but that folder cannot be written to.\n\nMove the launcher's folder somewhere you can write "
                     "to (not a read-only drive or Program Files), or take portable.txt away to keep them in your "
                     "user folder.");
    return false;
  }
  if (!existed && ask) {
    const auto pairs = copies_into(portable);
    if (!pairs.empty()) {
      std::string text = "portable.txt is beside the launcher: your settings, save states and the boards' memory "
                         "are kept in " +
                         portable.string() + " from now on.\n\nCopy what you have in your user folder there?\n";
      for (const auto& pair : pairs) text += "\n" + pair.first.string();
      text += "\n\nNothing is taken away from it. Without portable.txt the launcher uses it again, as it was.";
      if (recomp::sdl::AskTwoWays(64, kTitle, text.c_str(), "Copy them", "Start afresh") == 1) {
        std::string report;
        for (const auto& pair : pairs) {
          std::error_code copy_ec;
          fs::copy(pair.first, pair.second, fs::copy_options::recursive | fs::copy_options::skip_existing, copy_ec);
          if (copy_ec) report += "\n" + pair.first.string() + ": " + copy_ec.message();
        }
        if (!report.empty()) show_message(32, kTitle, "Not everything could be copied:" + report);
      }
    }
  }
  fs::create_directories(portable / kTitle, ec);
  return true;
}

std::vector<Target> the_games() {
  Target game;
  game.description = &describe();
  game.title = kTitle;
  game.program = "kestrune";
  game.folder = data_home();
  return {game};
}

fs::path roms_folder() { return install_folder() / "roms"; }

}  // namespace launcher
