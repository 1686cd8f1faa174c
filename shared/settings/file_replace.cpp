#include "shared/settings/file_replace.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstdlib>
#include <cstring>
#include <filesystem>

namespace recomp {

namespace {
bool Fail(std::string* error, const std::string& what) {
  if (error) *error = what + ": " + std::strerror(errno);
  return false;
}
}  // namespace

bool ReplaceFile(const std::string& path, const uint8_t* data, size_t size, std::string* error) {
  // The rename would put a file in place of a FIFO, a socket or a device (even /dev/zero, for a
  // program run with the rights to): only a regular file, a link or nothing is replaced.
  struct stat present {};
  if (::lstat(path.c_str(), &present) == 0 && !S_ISREG(present.st_mode) && !S_ISLNK(present.st_mode)) {
    if (error) *error = "cannot replace " + path + ": not a regular file";
    return false;
  }
  std::string pattern = path + ".XXXXXX";
  int fd = mkstemp(pattern.data());
  if (fd < 0) return Fail(error, "cannot create a temporary file beside " + path);
  // mkstemp makes the file private to the owner; a replaced file keeps its own permissions, a
  // new one gets the usual ones.
  struct stat old {};
  if (::stat(path.c_str(), &old) == 0 && S_ISREG(old.st_mode)) {
    fchmod(fd, old.st_mode & 07777);
  } else {
    mode_t mask = umask(0);
    umask(mask);
    fchmod(fd, 0666 & ~mask);
  }
  size_t done = 0;
  while (done < size) {
    ssize_t n = ::write(fd, data + done, size - done);
    if (n < 0) {
      if (errno == EINTR) continue;
      int saved = errno;
      ::close(fd);
      ::unlink(pattern.c_str());
      errno = saved;
      return Fail(error, "cannot write " + path);
    }
    done += size_t(n);
  }
  if (::fsync(fd) != 0 || ::close(fd) != 0) {
    int saved = errno;
    ::unlink(pattern.c_str());
    errno = saved;
    return Fail(error, "cannot write " + path);
  }
  if (std::rename(pattern.c_str(), path.c_str()) != 0) {
    int saved = errno;
    ::unlink(pattern.c_str());
    errno = saved;
    return Fail(error, "cannot replace " + path);
  }
  return true;
}

std::string MakeTemporaryFile(const std::string& prefix, const std::string& suffix) {
  std::error_code ec;
  std::filesystem::path dir = std::filesystem::temp_directory_path(ec);
  if (ec) dir = "/tmp";
  std::string pattern = (dir / (prefix + "XXXXXX" + suffix)).string();
  int fd = mkstemps(pattern.data(), int(suffix.size()));
  if (fd < 0) return {};
  ::close(fd);
  return pattern;
}

}  // namespace recomp
