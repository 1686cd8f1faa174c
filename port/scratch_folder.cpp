#include "port/scratch_folder.h"

#include <dirent.h>
#include <fcntl.h>
#include <signal.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstdlib>
#include <filesystem>
#include <string_view>

namespace port {

namespace {

constexpr std::string_view kPrefix = "kestrune-run-";
constexpr size_t kRandomPart = 6;  // mkdtemp's XXXXXX

// The process number in a scratch folder's name ("kestrune-run-<pid>-XXXXXX"), or -1 when the name
// is not one of ours.
long PidOfName(std::string_view name) {
  if (name.substr(0, kPrefix.size()) != kPrefix) return -1;
  name.remove_prefix(kPrefix.size());
  const size_t dash = name.find('-');
  if (dash == 0 || dash == std::string_view::npos || dash > 9 || name.size() - dash - 1 != kRandomPart) return -1;
  long pid = 0;
  for (char c : name.substr(0, dash)) {
    if (c < '0' || c > '9') return -1;
    pid = pid * 10 + (c - '0');
  }
  return pid > 0 ? pid : -1;
}

bool ProcessGone(long pid) { return ::kill(pid_t(pid), 0) != 0 && errno == ESRCH; }

}  // namespace

std::string TemporaryFolder() {
  const char* t = std::getenv("TMPDIR");
  return t && *t ? std::string(t) : std::string("/tmp");
}

std::string MakeScratchFolder(const std::string& parent, long pid) {
  std::string pattern = parent;
  if (!pattern.empty() && pattern.back() != '/') pattern += '/';
  pattern += std::string(kPrefix) + std::to_string(pid) + "-" + std::string(kRandomPart, 'X');
  // mkdtemp makes the folder with mode 0700 and never reuses a name that is there.
  if (!::mkdtemp(pattern.data())) return {};
  return pattern;
}

int SweepScratchFolders(const std::string& parent) {
  DIR* dir = ::opendir(parent.c_str());
  if (!dir) return 0;
  const int parentFd = ::dirfd(dir);
  int removed = 0;
  while (const dirent* e = ::readdir(dir)) {
    const long pid = PidOfName(e->d_name);
    if (pid < 0 || pid == long(::getpid())) continue;
    struct stat st {};
    if (::fstatat(parentFd, e->d_name, &st, AT_SYMLINK_NOFOLLOW) != 0) continue;
    if (!S_ISDIR(st.st_mode) || st.st_uid != ::getuid() || !ProcessGone(pid)) continue;
    RemoveScratchFolder(parent + "/" + e->d_name);
    ++removed;
  }
  ::closedir(dir);
  return removed;
}

void RemoveScratchFolder(const std::string& folder) {
  if (folder.empty()) return;
  // remove_all takes links away as links: it never follows one out of the folder.
  std::error_code ec;
  std::filesystem::remove_all(folder, ec);
}

}  // namespace port
