// Files that are not what a reader expects, made in a folder of the caller's: a FIFO nobody writes
// (a blocking open hangs on it), a link to /dev/zero (endless bytes), a folder, a 10 GB sparse file
// (a whole-file read exhausts memory) and a listening socket. Readers are given each in turn.
#pragma once

#include <fcntl.h>
#include <sys/socket.h>
#include <sys/stat.h>
#include <sys/un.h>
#include <unistd.h>

#include <cstring>
#include <filesystem>
#include <string>
#include <vector>

struct SpecialFile {
  std::string what;    // the case's name
  std::string reason;  // a word the refusal names
};

// Makes the special file of `what` at `path` (its parent folder must exist); false when the system
// would not. The sparse file takes no room on the disc.
inline bool MakeSpecialFile(const std::string& what, const std::filesystem::path& path) {
  std::error_code ec;
  std::filesystem::remove_all(path, ec);
  if (what == "fifo") return ::mkfifo(path.c_str(), 0600) == 0;
  if (what == "dev_zero") return ::symlink("/dev/zero", path.c_str()) == 0;
  if (what == "folder") return std::filesystem::create_directory(path, ec);
  if (what == "sparse_10gb") {
    const int fd = ::open(path.c_str(), O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC, 0600);
    if (fd < 0) return false;
    const bool grown = ::ftruncate(fd, 10LL << 30) == 0;
    ::close(fd);
    return grown;
  }
  if (what == "socket") {
    // The socket's name stays on the disc after its descriptor closes; nothing listens, which is
    // the case that matters (open() of it fails rather than blocking).
    sockaddr_un addr{};
    addr.sun_family = AF_UNIX;
    if (path.string().size() >= sizeof(addr.sun_path)) return false;
    std::strcpy(addr.sun_path, path.c_str());
    const int fd = ::socket(AF_UNIX, SOCK_STREAM | SOCK_CLOEXEC, 0);
    if (fd < 0) return false;
    const bool bound = ::bind(fd, reinterpret_cast<sockaddr*>(&addr), sizeof(addr)) == 0;
    ::close(fd);
    return bound;
  }
  return false;
}

// Every kind, with a word of the refusal that names it.
inline const std::vector<SpecialFile>& SpecialFiles() {
  static const std::vector<SpecialFile> all = {
      {"fifo", "FIFO"}, {"dev_zero", "device"}, {"folder", "folder"}, {"sparse_10gb", "larger than"},
      {"socket", "socket"},
  };
  return all;
}
