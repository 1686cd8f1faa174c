#include "launcher/app/environment.h"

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

}  // namespace launcher
