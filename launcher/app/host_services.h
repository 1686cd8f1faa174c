// What the host system does for the launcher: an entry that opens it at log-in (a desktop autostart
// entry here, a launch agent on the other desktop it is built for), the power requests the game
// program leaves for the launcher to carry out, and the Steam shortcut this build does not offer.
#pragma once

#include <filesystem>
#include <string>
#include <vector>

namespace launcher {

enum class Power { none = 0, restart = 1, shut_down = 2 };

bool can_start_with_computer();
bool starts_with_computer();
bool set_starts_with_computer(bool on, std::string& error);
void refresh_starts_with_computer();

// The agent's label: the launcher's identifier followed by ".launcher".
std::string agent_label();
// The start-up file of this system: the autostart entry "<label>.desktop" in the autostart folder of
// XDG_CONFIG_HOME, else of HOME's ".config"; empty when neither is an absolute folder.
std::filesystem::path agent_file();
// The start-up file's text for a launcher at this program path.
std::string agent_text(const std::filesystem::path& executable);
// What the start-up file runs for a launcher at this program path.
std::vector<std::string> agent_arguments(const std::filesystem::path& executable);

// The autostart entry for these arguments, its Exec line quoted by the desktop-entry rules.
std::string autostart_entry_text(const std::vector<std::string>& arguments);
// One argument as the desktop-entry rules write it in an Exec value.
std::string exec_argument(const std::string& argument);
// The launch agent's property list, the start-up file of the other desktop.
std::string launch_agent_text(const std::filesystem::path& executable);
// The launcher's program as the start-up file should name it: the AppImage when it runs from one
// (its own file lies in a mount that changes every run), else its own executable.
std::filesystem::path launcher_program();

std::filesystem::path power_request_file(const std::filesystem::path& data_home);
Power take_power_request(const std::filesystem::path& data_home);
bool power(Power request, std::string& error);

// The program and its arguments that carry out a request through the login manager; empty for none.
std::vector<std::string> power_command(Power request);
// The same through the other desktop's scripting tool.
std::vector<std::string> scripted_power_command(Power request);

bool can_add_to_steam();
bool add_to_steam(std::string& error);
bool add_to_steam(std::string& error, const std::string& name, const std::string& program, const std::string& icon);

}  // namespace launcher
