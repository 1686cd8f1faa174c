/*
 * Turns the stored settings of one game into its command line and environment. arguments_for
 * resolves the stored file, lets the description build its words from a Launch, appends the mute
 * and folder options in that order, and exports the variables, so it must run before the game is
 * started. The path helpers come in pairs: one takes its base folder as an argument, the other
 * supplies the launcher's own.
 */
#include "launcher/app/game_args.h"

#include <cstring>
#include <functional>

#include "launcher/app/data_folder.h"
#include "shared/service/environment.h"
#include "launcher/app/host_services.h"

namespace launcher {
namespace fs = std::filesystem;

bool toggle_value(const recomp::Ini& ini, const std::string& section, const Toggle& toggle) {
  const std::string value = ini.get(section, toggle.key);
  if (value.size() != 1) return toggle.on_by_default;
  // A single odd character also keeps the default: "2" leaves a default-on toggle on and a
  // default-off one off.
  return toggle.on_by_default ? value != "0" : value == "1";
}

fs::path program_path_in(const fs::path& folder, const std::string& name) {
  std::error_code ec;
  const fs::path app = folder / (name + "_app");
  // symlink_status looks at the link itself, so a link counts as present even when its target is
  // missing.
  if (fs::exists(fs::symlink_status(app, ec))) return app;
  return folder / name;
}

fs::path program_path(const std::string& name) { return program_path_in(executable_folder(), name); }

fs::path stored_path_from(const fs::path& install, const std::string& value) {
  const size_t scheme = value.find("://");
  // Returned before any normalising, which would fold the "//" of an address into one slash.
  if (scheme != std::string::npos && scheme > 0) return fs::path(value);
  const fs::path path(value);
  if (path.has_root_directory()) return path;
  return (install / path).lexically_normal();
}

fs::path stored_path(const std::string& value) { return stored_path_from(install_folder(), value); }

std::vector<std::string> arguments_for(const recomp::Ini& ini, const Target& target) {
  const Description& d = *target.description;
  const std::string key = d.file_key ? d.file_key : "";
  const std::string stored = ini.get(target.section, key);
  Launch launch;
  launch.disc = stored.empty() ? std::string() : stored_path(stored).string();
  launch.version = ini.get(target.section, key + "_version");
  launch.folder = target.folder;
  // A toggle counts as on only if the one it needs is on too, followed through the whole chain, so
  // needs must not form a circle. A forced full screen wins over the stored value, also when
  // another toggle needs it.
  std::function<bool(const char*)> on = [&](const char* name) -> bool {
    if (target.full_screen_forced && std::strcmp(name, "fullscreen") == 0) return true;
    for (const Toggle& t : d.toggles) {
      if (std::strcmp(t.key, name) != 0) continue;
      if (!toggle_value(ini, t.global ? "video" : target.video_section, t)) return false;
      return t.needs ? on(t.needs) : true;
    }
    return false;
  };
  // The copy still refers to locals of this call, so a description may use it only while its
  // arguments function runs.
  launch.on = on;
  std::vector<std::string> words = d.arguments ? d.arguments(launch) : std::vector<std::string>{};
  if (d.mute_option && ini.get("audio", "muted") == "1") words.push_back(d.mute_option);
  for (const FolderOption& option : d.options) {
    const std::string value = ini.get(target.section, option.key);
    if (!value.empty()) {
      words.push_back(option.word);
      words.push_back(value);
    }
  }

  std::string global;
  for (const Toggle& t : d.toggles) {
    if (!t.global) continue;
    if (!global.empty()) global += ",";
    global += t.key;
  }
  const fs::path ini_folder = ini.path().parent_path();
  set_variable("RECOMP_LAUNCHER_INI", ini.path().string());
  set_variable("RECOMP_LAUNCHER_VIDEO", target.video_section);
  set_variable("RECOMP_LAUNCHER_GLOBAL", global);
  // Passed on each call, empty when the menu is off, so that a path from an earlier start is not
  // left behind.
  set_variable("RECOMP_POWER_FILE",
               ini.get("launcher", "power_menu") == "1" ? power_request_file(ini_folder).string() : std::string());
  set_variable("RECOMP_COVERS", "");
  return words;
}

}  // namespace launcher
