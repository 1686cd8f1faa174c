/*
 * Turns a path into an open regular file within a size bound, or into a status and a one-line
 * reason. OpenOutsideFile does the checking: it opens without waiting, then examines the
 * descriptor it got. ReadOutsideFile and CheckOutsideFile both go through it; the first applies
 * the bound again to the bytes it reads, the second closes the file at once. An OutsideFd owns the
 * descriptor throughout, so early returns close it.
 */
#include "shared/system/outside_file.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstdint>
#include <algorithm>
#include <cstring>
#include <utility>

namespace recomp {

namespace {

const char* KindOf(mode_t mode) {
  if (S_ISFIFO(mode)) return "a FIFO";
  if (S_ISCHR(mode)) return "a character device";
  if (S_ISBLK(mode)) return "a block device";
  if (S_ISDIR(mode)) return "a folder";
  if (S_ISSOCK(mode)) return "a socket";
  if (S_ISLNK(mode)) return "a link";
  return "not a file";
}

std::string NotRegular(const std::filesystem::path& path, const char* kind) {
  return path.string() + ": " + kind + ", not a regular file";
}

std::string TooLarge(const std::filesystem::path& path, size_t bound, const std::string& size) {
  return path.string() + ": larger than the " + std::to_string(bound) + " bytes such a file may hold" + size;
}

// The open that neither waits for a FIFO's writer nor a device, nor makes a terminal ours.
int OpenNonBlocking(const std::filesystem::path& path, Links links, OutsideFile::Status* status, std::string* error) {
  int flags = O_RDONLY | O_NONBLOCK | O_CLOEXEC | O_NOCTTY;
  // O_NOFOLLOW concerns the last part of the path alone; links among the folders leading to it are
  // still followed.
  if (links == Links::kRefuse) flags |= O_NOFOLLOW;
  const int fd = ::open(path.c_str(), flags);
  if (fd >= 0) return fd;
  // Copied at once, since the calls below may change errno.
  const int err = errno;
  if (err == ENOENT || err == ENOTDIR) {
    *status = OutsideFile::Status::kMissing;
    *error = path.string() + ": " + std::strerror(err);
    return -1;
  }
  if (err == ELOOP && links == Links::kRefuse) {
    *status = OutsideFile::Status::kRefused;
    *error = NotRegular(path, "a link");
    return -1;
  }
  // A socket cannot be opened at all (ENXIO); say what it is rather than the system's word.
  struct stat st {};
  if (err == ENXIO && ::stat(path.c_str(), &st) == 0 && !S_ISREG(st.st_mode)) {
    *status = OutsideFile::Status::kRefused;
    *error = NotRegular(path, KindOf(st.st_mode));
    return -1;
  }
  *status = OutsideFile::Status::kUnreadable;
  *error = path.string() + ": " + std::strerror(err);
  return -1;
}

}  // namespace

OutsideFd::OutsideFd(OutsideFd&& other) noexcept
    : fd_(std::exchange(other.fd_, -1)), size_(std::exchange(other.size_, 0)) {}

OutsideFd& OutsideFd::operator=(OutsideFd&& other) noexcept {
  // Without this test a move onto itself would close the descriptor and keep its number.
  if (this != &other) {
    if (fd_ >= 0) ::close(fd_);
    fd_ = std::exchange(other.fd_, -1);
    size_ = std::exchange(other.size_, 0);
  }
  return *this;
}

OutsideFd::~OutsideFd() {
  if (fd_ >= 0) ::close(fd_);
}

OutsideFd OpenOutsideFile(const std::filesystem::path& path, const OutsideFileRules& rules,
                          OutsideFile::Status* status, std::string* error) {
  OutsideFile::Status ignoredStatus;
  std::string ignoredError;
  if (!status) status = &ignoredStatus;
  if (!error) error = &ignoredError;
  error->clear();
  const int fd = OpenNonBlocking(path, rules.links, status, error);
  if (fd < 0) return {};
  // Owns the descriptor from here, so each failure return below closes it.
  OutsideFd held(fd, 0);
  struct stat st {};
  // Asks the descriptor, not the path, so the file examined is the one later read even if the path
  // is replaced meanwhile.
  if (::fstat(fd, &st) != 0) {
    *status = OutsideFile::Status::kUnreadable;
    *error = path.string() + ": " + std::strerror(errno);
    return {};
  }
  if (!S_ISREG(st.st_mode)) {
    *status = OutsideFile::Status::kRefused;
    *error = NotRegular(path, KindOf(st.st_mode));
    return {};
  }
  // The sign is tested before the cast, which would turn a negative size into a huge one. A file
  // of exactly maxBytes passes.
  if (st.st_size < 0 || static_cast<unsigned long long>(st.st_size) > rules.maxBytes) {
    *status = OutsideFile::Status::kRefused;
    *error = TooLarge(path, rules.maxBytes, " (" + std::to_string(static_cast<long long>(st.st_size)) + " bytes)");
    return {};
  }
  // A regular file never blocks; readers after this one expect ordinary blocking reads.
  const int fileFlags = ::fcntl(fd, F_GETFL);
  if (fileFlags < 0 || ::fcntl(fd, F_SETFL, fileFlags & ~O_NONBLOCK) != 0) {
    *status = OutsideFile::Status::kUnreadable;
    *error = path.string() + ": " + std::strerror(errno);
    return {};
  }
  *status = OutsideFile::Status::kRead;
  // release() leaves held at -1, so its destructor does not close the descriptor passed on.
  return OutsideFd(held.release(), static_cast<size_t>(st.st_size));
}

OutsideFile ReadOutsideFile(const std::filesystem::path& path, const OutsideFileRules& rules) {
  OutsideFile out;
  OutsideFd file = OpenOutsideFile(path, rules, &out.status, &out.error);
  if (!file.valid()) return out;
  // The size seen at open is a hint: the file may grow or shrink while read, and the bound holds
  // for what is actually read, one byte past it telling a grown file from a full one.
  const size_t past = rules.maxBytes < SIZE_MAX ? rules.maxBytes + 1 : SIZE_MAX;
  // One spare byte lets an unchanged file end without growing the buffer: 100 bytes get a buffer
  // of 101, the first read may fill 100, and the next returns 0.
  out.bytes.resize(file.size() < rules.maxBytes ? file.size() + 1 : past);
  size_t got = 0;
  while (true) {
    if (got == out.bytes.size()) {
      if (got > rules.maxBytes) break;
      // Reached when the file outgrew its reported size: a full buffer of 101 becomes 4298 bytes,
      // capped at past. The comparison keeps got * 2 from overflowing.
      out.bytes.resize(got < (past - 4096) / 2 ? std::min(past, got * 2 + 4096) : past);
    }
    const ssize_t n = ::read(file.fd(), out.bytes.data() + got, out.bytes.size() - got);
    // A signal interrupted the read before any byte came; nothing is lost by asking again.
    if (n < 0 && errno == EINTR) continue;
    if (n < 0) {
      out.status = OutsideFile::Status::kUnreadable;
      out.error = path.string() + ": " + std::strerror(errno);
      out.bytes.clear();
      return out;
    }
    if (n == 0) break;
    got += size_t(n);
  }
  if (got > rules.maxBytes) {
    out.status = OutsideFile::Status::kRefused;
    out.error = TooLarge(path, rules.maxBytes, " (it grew while read)");
    out.bytes.clear();
    return out;
  }
  // Drops the unused tail of the buffer, leaving the bytes read.
  out.bytes.resize(got);
  return out;
}

std::string CheckOutsideFile(const std::filesystem::path& path, const OutsideFileRules& rules) {
  OutsideFile::Status status;
  std::string error;
  OutsideFd file = OpenOutsideFile(path, rules, &status, &error);
  return file.valid() ? std::string() : error;
}

}  // namespace recomp
