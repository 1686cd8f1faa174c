// The unpacker of update archives where the system has no archive tool of its own: a zip reader
// that trusts nothing in the archive, reads only its central directory and writes only below the
// folder it is given.
#pragma once

#include <cstddef>
#include <cstdint>
#include <filesystem>
#include <functional>
#include <string>
#include <vector>

namespace launcher {

// Why an archive was refused; the number is what the player sees in "could not be unpacked (N)".
namespace zip_error {
constexpr int kNone = 0;
constexpr int kUnreadable = 1;        // the archive cannot be opened or read
constexpr int kNoDirectory = 2;       // no end record: not a zip archive, or cut short
constexpr int kUnsupported = 3;       // several disks, or the 64-bit extension
constexpr int kTooManyEntries = 4;
constexpr int kBadDirectory = 5;      // a directory record is cut short or out of place
constexpr int kUnsafeName = 6;        // absolute, "..", backslash, drive letter or zero byte
constexpr int kLinkOrDevice = 7;      // anything but plain files and folders
constexpr int kEncrypted = 8;
constexpr int kUnknownMethod = 9;     // neither stored nor deflated
constexpr int kTooLarge = 10;         // an entry above 512 MiB or all of them above 2 GiB
constexpr int kBadData = 11;          // an entry's data lies outside the archive or has no local header
constexpr int kCorrupt = 12;          // the deflated data does not inflate
constexpr int kSizeLie = 13;          // more or fewer bytes than the directory records
constexpr int kCrcMismatch = 14;
constexpr int kCannotWrite = 15;      // a folder or file could not be made (or the name came twice)
}  // namespace zip_error

struct ZipEntry {
  std::string name;  // as the archive writes it, "/" between folders
  bool folder = false;
  bool executable = false;  // the Unix mode carries an execute bit
  uint16_t method = 0;      // 0 stored, 8 deflated
  uint32_t crc32 = 0;
  uint64_t packed_size = 0;
  uint64_t size = 0;
  uint64_t local_header = 0;  // offset of the entry's local header
  uint64_t data = 0;          // offset of its content, found from the local header by open()
};

class ZipReader {
 public:
  static constexpr size_t kMaxEntries = 10000;
  static constexpr uint64_t kMaxEntrySize = uint64_t(512) << 20;
  static constexpr uint64_t kMaxTotalSize = uint64_t(2) << 30;

  // Reads `size` bytes at `offset` into `out`; false when they are not all there.
  using ReadAt = std::function<bool(uint64_t offset, void* out, size_t size)>;
  // Takes the next piece of an entry's content; false stops the entry.
  using Sink = std::function<bool(const uint8_t* data, size_t size)>;

  ZipReader(ReadAt read, uint64_t archive_size) : read_(std::move(read)), archive_size_(archive_size) {}

  // Reads and checks the whole central directory: every refusal that needs no inflating happens
  // here, before anything is written. 0 or a zip_error code.
  int open();
  const std::vector<ZipEntry>& entries() const { return entries_; }

  // Hands an entry's content to `sink` piece by piece, holding it to its recorded size and CRC-32.
  // kCannotWrite when the sink stopped it.
  int extract(const ZipEntry& entry, const Sink& sink) const;

 private:
  int read_entry(uint64_t& at, uint64_t directory_end, ZipEntry& entry) const;
  int find_data(ZipEntry& entry, uint64_t directory_start) const;

  ReadAt read_;
  uint64_t archive_size_;
  std::vector<ZipEntry> entries_;
};

// Unpacks the zip archive at `archive` into the existing folder `into`: 0, or a zip_error code.
// Folders are made as needed; no entry can name, or reach through a link to, a place outside it.
int unzip_into(const std::filesystem::path& archive, const std::filesystem::path& into);

}  // namespace launcher
