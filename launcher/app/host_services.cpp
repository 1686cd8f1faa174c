/*
 * Writes and compares a log-in start-up file, and turns a one-word request file into a system
 * restart or shutdown. The start-up text runs from launcher_program() through agent_arguments() to
 * agent_text(); set_starts_with_computer() writes it at agent_file(), and
 * refresh_starts_with_computer() compares it with what is on disk. Whether the start-up is on is
 * judged only by that file's existence. take_power_request() uses up a request, and power() runs
 * the command for one.
 */
#include "launcher/app/host_services.h"

#include <cstdlib>
#include <fstream>
#include <sstream>

#include "shared/service/child_program.h"
#include "shared/service/environment.h"
#include "shared/system/own_program.h"

#ifndef KESTRUNE_AGENT_ID
// The identifier names the start-up file as well as the agent, so with a different value an entry
// written earlier is no longer found.
#define KESTRUNE_AGENT_ID "net.kestrune"
#endif

namespace launcher {
namespace fs = std::filesystem;

namespace {

std::string escaped(const std::string& text) {
  std::string out;
  for (char c : text) {
    if (c == '&') out += "&amp;";
    else if (c == '<') out += "&lt;";
    else if (c == '>') out += "&gt;";
    else out += c;
  }
  return out;
}

// A file that cannot be opened reads as an empty string, which refresh_starts_with_computer() then
// sees as differing from the wanted text.
std::string read_whole(const fs::path& path) {
  std::ifstream in(path, std::ios::binary);
  std::ostringstream text;
  text << in.rdbuf();
  return text.str();
}

}  // namespace

bool can_start_with_computer() { return true; }

std::string agent_label() { return std::string(KESTRUNE_AGENT_ID) + ".launcher"; }

fs::path agent_file() {
  const char* home = std::getenv("HOME");
#if defined(__APPLE__)
  if (!home || !fs::path(home).is_absolute()) return {};
  return fs::path(home) / "Library" / "LaunchAgents" / (agent_label() + ".plist");
#else
  // A relative XDG_CONFIG_HOME is to be ignored, as the base-directory rules say.
  const char* config = std::getenv("XDG_CONFIG_HOME");
  fs::path folder;
  if (config && fs::path(config).is_absolute()) folder = config;
  else if (home && fs::path(home).is_absolute()) folder = fs::path(home) / ".config";
  else return {};
  return folder / "autostart" / (agent_label() + ".desktop");
#endif
}

fs::path launcher_program() {
  const char* appimage = std::getenv("APPIMAGE");
  if (appimage && fs::path(appimage).is_absolute()) return appimage;
  return recomp::OwnProgramFile();
}

// Works in two layers, first the quoting of the argument and then the escapes of the file, and
// their order matters. A dollar sign becomes \$ in the first and \\$ in the second; a single
// backslash ends up as four. The path /opt/My Games/100% gives "/opt/My Games/100%%", quoted for
// its space and not for its percent sign.
std::string exec_argument(const std::string& argument) {
  // Characters that make the desktop-entry rules ask for quotes around an argument.
  static const std::string reserved = " \t\n\"'\\><~|&;$*?#()`";
  // An empty argument is written as a pair of quotes, or it would vanish from the command line.
  bool quote = argument.empty();
  std::string quoted;
  for (char c : argument) {
    if (reserved.find(c) != std::string::npos) quote = true;
    if (c == '%') quoted += "%%";  // a lone % would start a field code
    else if (c == '"' || c == '`' || c == '$' || c == '\\') quoted += std::string("\\") + c;
    else quoted += c;
  }
  if (quote) quoted = "\"" + quoted + "\"";
  // Then the escapes every string value of the file takes.
  std::string value;
  for (char c : quoted) {
    if (c == '\\') value += "\\\\";
    else if (c == '\n') value += "\\n";
    else if (c == '\t') value += "\\t";
    else if (c == '\r') value += "\\r";
    else value += c;
  }
  return value;
}

std::string autostart_entry_text(const std::vector<std::string>& arguments) {
  std::string exec;
  for (const std::string& argument : arguments) {
    if (!exec.empty()) exec += ' ';
    exec += exec_argument(argument);
  }
  return "[Desktop Entry]\n"
         "Type=Application\n"
         "Name=Kestrune\n"
         "Exec=" + exec + "\n"
         "Terminal=false\n"
         "X-GNOME-Autostart-enabled=true\n";
}

// A program at /Applications/X.app/Contents/MacOS/x is started as its bundle, by open -a
// /Applications/X.app; with any other layout the program itself is the only argument.
std::vector<std::string> agent_arguments(const fs::path& executable) {
  const fs::path macos = executable.parent_path();
  const fs::path contents = macos.parent_path();
  const fs::path bundle = contents.parent_path();
  if (macos.filename() == "MacOS" && contents.filename() == "Contents" && bundle.extension() == ".app") {
    return {"/usr/bin/open", "-a", bundle.string()};
  }
  return {executable.string()};
}

std::string agent_text(const fs::path& executable) {
#if defined(__APPLE__)
  return launch_agent_text(executable);
#else
  return autostart_entry_text(agent_arguments(executable));
#endif
}

std::string launch_agent_text(const fs::path& executable) {
  std::string text =
      "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n"
      "<!DOCTYPE plist PUBLIC \"-//Apple//DTD PLIST 1.0//EN\" \"http://www.apple.com/DTDs/PropertyList-1.0.dtd\">\n"
      "<plist version=\"1.0\">\n"
      "<dict>\n"
      "    <key>Label</key>\n"
      "    <string>" +
      escaped(agent_label()) +
      "</string>\n"
      "    <key>ProgramArguments</key>\n"
      "    <array>\n";
  for (const std::string& argument : agent_arguments(executable)) {
    text += "        <string>" + escaped(argument) + "</string>\n";
  }
  text +=
      "    </array>\n"
      "    <key>RunAtLoad</key>\n"
      "    <true/>\n"
      "    <key>LimitLoadToSessionType</key>\n"
      "    <string>Aqua</string>\n"
      "</dict>\n"
      "</plist>\n";
  return text;
}

bool starts_with_computer() {
  const fs::path file = agent_file();
  std::error_code ec;
  return !file.empty() && fs::exists(file, ec);
}

bool set_starts_with_computer(bool on, std::string& error) {
  const fs::path file = agent_file();
  if (file.empty()) {
    error = "HOME is not set to an absolute folder, so there is no place for the start-up file.";
    return false;
  }
  std::error_code ec;
  if (!on) {
    // Removing a file that is already gone sets no error, so switching off twice succeeds.
    fs::remove(file, ec);
    if (ec) {
      error = "Could not remove " + file.string() + ".";
      return false;
    }
    return true;
  }
  // The error code is not looked at here: without the folder the stream below cannot open, and
  // that is reported.
  fs::create_directories(file.parent_path(), ec);
  std::ofstream out(file, std::ios::binary | std::ios::trunc);
  out << agent_text(launcher_program());
  // Flushed before the test, so that a write error still held back by the buffer is noticed.
  out.flush();
  if (!out) {
    error = "Could not write " + file.string() + ".";
    return false;
  }
  return true;
}

void refresh_starts_with_computer() {
  if (!starts_with_computer()) return;
  // Only an existing entry gets this far, so a refresh never switches the start-up on. The text
  // differs when, for example, the launcher has moved.
  if (read_whole(agent_file()) == agent_text(launcher_program())) return;
  std::string dropped;
  set_starts_with_computer(true, dropped);
}

fs::path power_request_file(const fs::path& data_home) { return data_home / "power-request.txt"; }

Power take_power_request(const fs::path& data_home) {
  const fs::path file = power_request_file(data_home);
  std::error_code ec;
  if (!fs::exists(file, ec)) return Power::none;
  std::string word;
  {
    std::ifstream in(file);
    in >> word;
  }
  // Removed whatever the word is, so that an unknown request is dropped and a valid one is not
  // carried out again.
  fs::remove(file, ec);
  if (word == "restart") return Power::restart;
  if (word == "shutdown") return Power::shut_down;
  return Power::none;
}

std::vector<std::string> power_command(Power request) {
  if (request == Power::restart) return {"systemctl", "reboot"};
  if (request == Power::shut_down) return {"systemctl", "poweroff"};
  return {};
}

std::vector<std::string> scripted_power_command(Power request) {
  if (request == Power::none) return {};
  const std::string event = request == Power::restart ? "aevtrrst" : "aevtrsdn";
  // The byte pairs are the UTF-8 guillemets around a raw event code. The literal is split before
  // "event" because its first e would otherwise be read as another hex digit of \xAB.
  return {"/usr/bin/osascript", "-e", "tell application \"loginwindow\" to \xC2\xAB" "event " + event + "\xC2\xBB"};
}

bool power(Power request, std::string& error) {
  if (request == Power::none) return true;
#if defined(__APPLE__)
  const std::vector<std::string> command = scripted_power_command(request);
#else
  const std::vector<std::string> command = power_command(request);
#endif
  // command[0] exists because a request of none has already returned; any result but zero counts
  // as a refusal.
  if (run_program(command[0], {command.begin() + 1, command.end()}, nullptr) != 0) {
    error = request == Power::restart ? "The computer would not restart." : "The computer would not shut down.";
    return false;
  }
  return true;
}

bool can_add_to_steam() { return false; }

bool add_to_steam(std::string& error) {
  error = "Adding to Steam from here works on Linux and Steam Deck.";
  return false;
}

bool add_to_steam(std::string& error, const std::string&, const std::string&, const std::string&) {
  return add_to_steam(error);
}

}  // namespace launcher
