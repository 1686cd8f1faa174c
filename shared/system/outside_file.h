// Opening a file that came from outside the program (a settings file, a side file, a preset, a
// saved scene): regular files only, never blocking on a FIFO or a device, and never more bytes than
// the caller expects, so a hostile path can neither hang nor exhaust the program.
#pragma once

#include <cstddef>
#include <filesystem>
#include <string>
#include <utility>

namespace recomp {

enum class Links { kFollow, kRefuse };

struct OutsideFileRules {
  size_t maxBytes = 0;              // larger files are refused, never cut short
  Links links = Links::kFollow;     // players keep settings behind links, so links are followed unless asked
};

struct OutsideFile {
  enum class Status { kRead, kMissing, kRefused, kUnreadable };
  Status status = Status::kMissing;
  std::string bytes;  // the whole file when read
  std::string error;  // "<path>: <reason>" when not read, for one line of diagnostics

  bool ok() const { return status == Status::kRead; }
  bool missing() const { return status == Status::kMissing; }
};

// Reads the whole file at path when it is a regular file of at most rules.maxBytes bytes. A file
// that does not exist is kMissing; a FIFO, device, folder, socket, a link when links are refused, or
// a file over the bound is kRefused; any other failure is kUnreadable.
OutsideFile ReadOutsideFile(const std::filesystem::path& path, const OutsideFileRules& rules);

// Checks, without reading, that path names a regular file of at most rules.maxBytes bytes, for a
// file a library opens by name. Empty when it does; otherwise the same text ReadOutsideFile gives
// (a missing file included).
std::string CheckOutsideFile(const std::filesystem::path& path, const OutsideFileRules& rules);

// A file descriptor to a checked regular file, for a reader that streams it (closed on destruction).
class OutsideFd {
 public:
  OutsideFd() = default;
  explicit OutsideFd(int fd, size_t size) : fd_(fd), size_(size) {}
  OutsideFd(OutsideFd&& other) noexcept;
  OutsideFd& operator=(OutsideFd&& other) noexcept;
  OutsideFd(const OutsideFd&) = delete;
  OutsideFd& operator=(const OutsideFd&) = delete;
  ~OutsideFd();

  int fd() const { return fd_; }
  size_t size() const { return size_; }
  bool valid() const { return fd_ >= 0; }
  int release() { return std::exchange(fd_, -1); }

 private:
  int fd_ = -1;
  size_t size_ = 0;
};

// Opens path under the same rules as ReadOutsideFile, in blocking mode; on failure the result is
// not valid and status/error say why.
OutsideFd OpenOutsideFile(const std::filesystem::path& path, const OutsideFileRules& rules,
                          OutsideFile::Status* status, std::string* error);

}  // namespace recomp
