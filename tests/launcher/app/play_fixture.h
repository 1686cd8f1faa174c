// What the tests of starting a game share: the stand-in game's variables set for one test and put
// back afterwards, the records of its runs, and waiting for a started game to end.
#pragma once

#include <stdlib.h>

#include <chrono>
#include <cstdlib>
#include <optional>
#include <sstream>
#include <string>
#include <thread>
#include <utility>
#include <vector>

#include "launcher/app/app.h"
#include "tests/launcher/app/app_fixture.h"

namespace launchertest {

// Sets (or removes, for a null value) environment variables and puts the old values back.
class Variables {
 public:
  using List = std::vector<std::pair<const char*, const char*>>;
  explicit Variables(const List& values) {
    for (const auto& [name, value] : values) set(name, value);
  }
  ~Variables() {
    for (auto it = old_.rbegin(); it != old_.rend(); ++it) {
      if (it->second) ::setenv(it->first.c_str(), it->second->c_str(), 1);
      else ::unsetenv(it->first.c_str());
    }
  }
  void set(const char* name, const char* value) {
    const char* old = std::getenv(name);
    old_.emplace_back(name, old ? std::optional<std::string>(old) : std::nullopt);
    if (value) ::setenv(name, value, 1);
    else ::unsetenv(name);
  }
  Variables(const Variables&) = delete;
  Variables& operator=(const Variables&) = delete;

 private:
  std::vector<std::pair<std::string, std::optional<std::string>>> old_;
};

// The stand-in's variables that say how a run ends, all cleared, so a test sets only the ones it
// means; with the message boxes kept off any display the developer may have.
inline Variables::List quiet_game() {
  return {{"FAKE_KESTRUNE_WRITE", nullptr},  {"FAKE_KESTRUNE_LOG", nullptr},    {"FAKE_KESTRUNE_ERRORS", nullptr},
          {"FAKE_KESTRUNE_SLEEP_MS", nullptr}, {"FAKE_KESTRUNE_SIGNAL", nullptr}, {"FAKE_KESTRUNE_EXIT", nullptr},
          {"DISPLAY", nullptr},              {"WAYLAND_DISPLAY", nullptr}};
}

// The runs the stand-in recorded: each run's lines without their "run" marker.
inline std::vector<std::vector<std::string>> recorded_runs(const std::filesystem::path& record) {
  std::vector<std::vector<std::string>> runs;
  std::istringstream in(read_text(record));
  for (std::string line; std::getline(in, line);) {
    if (line == "run") runs.emplace_back();
    else if (!runs.empty()) runs.back().push_back(line);
  }
  return runs;
}

// The runs that were games, not feature-list queries.
inline std::vector<std::vector<std::string>> game_runs(const std::filesystem::path& record) {
  std::vector<std::vector<std::string>> out;
  for (auto& run : recorded_runs(record)) {
    bool query = false;
    for (const std::string& line : run) query = query || line == "arg\t--list-features";
    if (!query) out.push_back(std::move(run));
  }
  return out;
}

inline std::string value_in(const std::vector<std::string>& run, const std::string& prefix) {
  for (const std::string& line : run) {
    if (line.rfind(prefix, 0) == 0) return line.substr(prefix.size());
  }
  return "<none>";
}

inline void wait_until_stopped(const launcher::App::Slot& slot) {
  while (slot.process.running()) std::this_thread::sleep_for(std::chrono::milliseconds(1));
}

}  // namespace launchertest
