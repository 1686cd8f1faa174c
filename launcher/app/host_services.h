// What the host system does for the launcher: a launch agent that opens it at log-in, the power
// requests the game program leaves for the launcher to carry out, and the Steam shortcut this
// platform does not offer.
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
// The agent's file below HOME; empty when HOME is unset or relative.
std::filesystem::path agent_file();
// The agent file's text for a launcher at this executable path.
std::string agent_text(const std::filesystem::path& executable);
// What the agent runs for a launcher at this executable path.
std::vector<std::string> agent_arguments(const std::filesystem::path& executable);

std::filesystem::path power_request_file(const std::filesystem::path& data_home);
Power take_power_request(const std::filesystem::path& data_home);
bool power(Power request, std::string& error);

// The tool that carries out power requests; tests put a fake in its place.
void set_power_tool(const std::string& program);

bool can_add_to_steam();
bool add_to_steam(std::string& error);
bool add_to_steam(std::string& error, const std::string& name, const std::string& program, const std::string& icon);

}  // namespace launcher
