/*
 * Guards the process's environment table with one lock and finds programs in a copy of it. The
 * setter and both readers take that lock for their whole body, while the path search takes none,
 * because it reads just the copy passed to it and the file system.
 */
#include "shared/service/environment.h"

#include <sys/stat.h>
#include <unistd.h>

#include <cstdlib>
#include <mutex>

extern char** environ;

namespace launcher {

namespace {
std::mutex& environment_lock() {
  static std::mutex lock;
  return lock;
}
}  // namespace

void set_variable(const std::string& name, const std::string& value) {
  std::lock_guard<std::mutex> hold(environment_lock());
  ::setenv(name.c_str(), value.c_str(), 1);
}

std::vector<std::string> environment_copy() {
  std::lock_guard<std::mutex> hold(environment_lock());
  std::vector<std::string> entries;
  for (char** entry = environ; entry && *entry; ++entry) entries.emplace_back(*entry);
  return entries;
}

std::optional<std::string> variable(const std::string& name) {
  std::lock_guard<std::mutex> hold(environment_lock());
  const char* value = std::getenv(name.c_str());
  if (!value) return std::nullopt;
  // Copied before the lock is released: getenv's pointer leads into the table, which a later
  // setenv may rewrite.
  return std::string(value);
}

std::string program_on_path(const std::string& program, const std::vector<std::string>& environment) {
  if (program.empty() || program.find('/') != std::string::npos) return program;
  std::string folders = "/bin:/usr/bin";
  for (const std::string& entry : environment) {
    // The "=" keeps a name such as PATHEXT from matching.
    if (entry.compare(0, 5, "PATH=") == 0) {
      folders = entry.substr(5);
      break;
    }
  }
  size_t start = 0;
  // "<=" gives a trailing colon its empty entry: "/bin:" has size 5, and start 5 still yields ".".
  while (start <= folders.size()) {
    size_t end = folders.find(':', start);
    if (end == std::string::npos) end = folders.size();
    // An empty entry stands for the current folder, as the shell takes it.
    const std::string folder = end == start ? "." : folders.substr(start, end - start);
    const std::string candidate = folder + "/" + program;
    struct stat info {};
    if (::stat(candidate.c_str(), &info) == 0 && S_ISREG(info.st_mode) && ::access(candidate.c_str(), X_OK) == 0)
      return candidate;
    start = end + 1;
  }
  return program;
}

}  // namespace launcher
