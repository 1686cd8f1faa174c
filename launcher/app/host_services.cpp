#include "launcher/app/host_services.h"

#include <cstdlib>
#include <fstream>
#include <mutex>
#include <sstream>

#include "shared/service/child_program.h"
#include "shared/system/own_program.h"

#ifndef KESTRUNE_AGENT_ID
#define KESTRUNE_AGENT_ID "net.kestrune"
#endif

namespace launcher {
namespace fs = std::filesystem;

namespace {

std::mutex tool_lock;
std::string& tool() {
  static std::string program = "/usr/bin/osascript";
  return program;
}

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
  if (!home || !fs::path(home).is_absolute()) return {};
  return fs::path(home) / "Library" / "LaunchAgents" / (agent_label() + ".plist");
}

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
    fs::remove(file, ec);
    if (ec) {
      error = "Could not remove " + file.string() + ".";
      return false;
    }
    return true;
  }
  fs::create_directories(file.parent_path(), ec);
  std::ofstream out(file, std::ios::binary | std::ios::trunc);
  out << agent_text(recomp::OwnProgramFile());
  out.flush();
  if (!out) {
    error = "Could not write " + file.string() + ".";
    return false;
  }
  return true;
}

void refresh_starts_with_computer() {
  if (!starts_with_computer()) return;
  if (read_whole(agent_file()) == agent_text(recomp::OwnProgramFile())) return;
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
  fs::remove(file, ec);
  if (word == "restart") return Power::restart;
  if (word == "shutdown") return Power::shut_down;
  return Power::none;
}

void set_power_tool(const std::string& program) {
  std::lock_guard<std::mutex> hold(tool_lock);
  tool() = program;
}

bool power(Power request, std::string& error) {
  if (request == Power::none) return true;
  const bool restart = request == Power::restart;
  const std::string script = restart ? "tell application \"loginwindow\" to \xC2\xAB" "event aevtrrst\xC2\xBB"
                                     : "tell application \"loginwindow\" to \xC2\xAB" "event aevtrsdn\xC2\xBB";
  std::string program;
  {
    std::lock_guard<std::mutex> hold(tool_lock);
    program = tool();
  }
  if (run_program(program, {"-e", script}, nullptr) != 0) {
    error = restart ? "The computer would not restart." : "The computer would not shut down.";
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
