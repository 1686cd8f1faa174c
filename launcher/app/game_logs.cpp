/*
 * Keeps evidence of a run that ended badly by copying the game's log under a name stamped with the
 * local time. It then prunes the older copies and scans the new one for a reason code. A missing
 * log or a failed copy ends the work before anything is pruned.
 */
#include "launcher/app/game_logs.h"

#include <algorithm>
#include <ctime>
#include <fstream>
#include <vector>

namespace launcher {
namespace fs = std::filesystem;

namespace {
constexpr size_t kKeptLogs = 5;
}

std::string stop_reason(const std::string& log_path) {
  std::ifstream in(log_path, std::ios::binary);
  std::string line;
  std::string reason;
  bool no_driver = false;
  static constexpr char kStop[] = "recomp stop: ";
  while (std::getline(in, line)) {
    if (line.find("No supported SDL_GPU backend found") != std::string::npos) no_driver = true;
    const size_t at = line.find(kStop);
    if (at == std::string::npos) continue;
    // sizeof counts the closing zero, hence the minus 1. "recomp stop: disk full" gives "disk
    // full" here and "disk" after the cut at the space.
    reason = line.substr(at + sizeof kStop - 1);
    reason = reason.substr(0, reason.find(' '));
    while (!reason.empty() && (reason.back() == '\r' || reason.back() == '\n')) reason.pop_back();
  }
  // A missing driver outranks a stop word wherever either stood; otherwise the last stop line
  // wins.
  return no_driver ? "gpu:no-driver" : reason;
}

std::pair<std::string, std::string> keep_stopped_log(const fs::path& game_folder) {
  const fs::path logs = game_folder / "logs";
  const fs::path log = logs / "game.log";
  std::error_code ec;
  if (!fs::exists(log, ec)) return {};
  const std::time_t now = std::time(nullptr);
  std::tm local{};
  localtime_r(&now, &local);
  char name[64];
  std::strftime(name, sizeof name, "stopped-%Y-%m-%d-%H%M%S.log", &local);
  const fs::path kept = logs / name;
  fs::copy_file(log, kept, fs::copy_options::overwrite_existing, ec);
  if (ec) return {};

  std::vector<fs::path> stopped;
  for (fs::directory_iterator it(logs, ec), end; !ec && it != end; it.increment(ec)) {
    const std::string file = it->path().filename().string();
    if (file.rfind("stopped-", 0) == 0 && it->path().extension() == ".log") stopped.push_back(it->path());
  }
  // The zero-padded date fields, largest first, make name order the same as time order.
  std::sort(stopped.begin(), stopped.end());
  // With seven copies, indexes 0 and 1 go. Adding on the left avoids an unsigned wrap below five.
  for (size_t i = 0; i + kKeptLogs < stopped.size(); ++i) {
    std::error_code remove_ec;
    fs::remove(stopped[i], remove_ec);
  }
  return {kept.string(), stop_reason(kept.string())};
}

}  // namespace launcher
