/*
 * Lists a zip archive's entries from its central directory, checks them, and unpacks them below
 * one folder. open() finds the end record at the archive's tail, then runs read_entry() and
 * find_data() on one directory record after another; a refusal empties the list and ends the call.
 * extract() relies on the data offsets open() stored, so open() has to succeed first. unzip_into()
 * joins the parts: it supplies a reader over the file, calls open(), and passes the entries to
 * WriteEntry(), which streams extract() into a new file. Results travel up as plain int codes, 0
 * for success.
 */
#include "launcher/update/zip_reader.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>
#include <zlib.h>

#include <algorithm>
#include <cerrno>
#include <string_view>

namespace launcher {

namespace {

constexpr uint32_t kEndSignature = 0x06054b50;
constexpr uint32_t kDirectorySignature = 0x02014b50;
constexpr uint32_t kLocalSignature = 0x04034b50;
constexpr size_t kEndSize = 22, kDirectoryRecordSize = 46, kLocalHeaderSize = 30;
constexpr size_t kChunk = 65536;
constexpr uint16_t kUnixHost = 3, kMacHost = 19;
constexpr uint32_t kTypeMask = 0170000, kRegular = 0100000, kFolder = 0040000;

uint16_t Le16(const uint8_t* p) { return uint16_t(p[0] | p[1] << 8); }
// Zip fields are little-endian and may stand at any address, so they are put together byte by
// byte: 50 4b 05 06 gives 0x06054b50. The casts come before the shifts so that a high top byte
// does not land in an int's sign bit.
uint32_t Le32(const uint8_t* p) { return uint32_t(p[0]) | uint32_t(p[1]) << 8 | uint32_t(p[2]) << 16 | uint32_t(p[3]) << 24; }

// The pieces between slashes that name something: empty and "." pieces name the folder itself.
std::vector<std::string_view> NamedPieces(std::string_view name) {
  std::vector<std::string_view> pieces;
  size_t start = 0;
  // With `<=` a trailing slash gets one last, empty piece, which is dropped like the others:
  // "a//./b/" gives "a" and "b".
  while (start <= name.size()) {
    const size_t slash = std::min(name.find('/', start), name.size());
    const std::string_view piece = name.substr(start, slash - start);
    if (!piece.empty() && piece != ".") pieces.push_back(piece);
    start = slash + 1;
  }
  return pieces;
}

bool SafeName(std::string_view name, bool folder) {
  if (name.empty() || name.front() == '/') return false;
  // The length 2 keeps the zero byte in the search set. A zero byte in a name would cut it short
  // at c_str() in WriteEntry(), so the name checked and the name created would differ.
  if (name.find_first_of(std::string_view("\\\0", 2)) != std::string_view::npos) return false;
  const bool letter = name.size() >= 2 && ((name[0] >= 'a' && name[0] <= 'z') || (name[0] >= 'A' && name[0] <= 'Z'));
  if (letter && name[1] == ':') return false;
  const std::vector<std::string_view> pieces = NamedPieces(name);
  for (const std::string_view piece : pieces)
    if (piece == "..") return false;
  // A folder may have no named piece at all, as "./" has none; WriteEntry() then makes nothing and
  // returns 0.
  if (folder) return true;
  // A file needs a name of its own as its last piece, not the folder it would stand in.
  const size_t last_slash = name.rfind('/');
  const std::string_view leaf = name.substr(last_slash == std::string_view::npos ? 0 : last_slash + 1);
  // WriteEntry() takes the last named piece as the file's name, so there must be one, and it must
  // be the real leaf: "a/." would otherwise be written as a file "a".
  return !leaf.empty() && leaf != ".";
}

class Inflater {
 public:
  // Negative window bits select raw deflate, the form zip uses, with no zlib header or checksum
  // around it; that is why extract() keeps the CRC itself.
  Inflater() { ok_ = inflateInit2(&stream_, -MAX_WBITS) == Z_OK; }
  ~Inflater() {
    if (ok_) inflateEnd(&stream_);
  }
  Inflater(const Inflater&) = delete;
  Inflater& operator=(const Inflater&) = delete;
  bool ok() const { return ok_; }
  z_stream& stream() { return stream_; }

 private:
  z_stream stream_{};
  bool ok_ = false;
};

}  // namespace

int ZipReader::open() {
  entries_.clear();
  if (archive_size_ < kEndSize) return zip_error::kNoDirectory;
  // The comment's length is a 16-bit field, so the end record starts within the last 22 + 65535
  // bytes and no more than that is read.
  const uint64_t tail_size = std::min<uint64_t>(archive_size_, kEndSize + 65535);
  const uint64_t tail_start = archive_size_ - tail_size;
  std::vector<uint8_t> tail(tail_size);
  if (!read_(tail_start, tail.data(), tail.size())) return zip_error::kUnreadable;

  // The end record is the one whose comment reaches exactly to the end of the archive, so a
  // signature inside a comment is never taken for it.
  const uint8_t* end = nullptr;
  // Runs backwards from the last offset where a whole record fits. The test comes before the
  // decrement, so offset 0 is tried too: a 100-byte archive starts at 78, and 78 + 22 + 0 fits an
  // empty comment.
  for (size_t at = tail_size - kEndSize + 1; at-- > 0;) {
    if (Le32(&tail[at]) == kEndSignature && at + kEndSize + Le16(&tail[at + 20]) == tail_size) {
      end = &tail[at];
      break;
    }
  }
  if (!end) return zip_error::kNoDirectory;
  const uint64_t end_offset = tail_start + uint64_t(end - tail.data());
  const uint16_t disk = Le16(end + 4), directory_disk = Le16(end + 6);
  const uint16_t on_disk = Le16(end + 8), count = Le16(end + 10);
  const uint32_t directory_size = Le32(end + 12), directory_start = Le32(end + 16);
  // An all-ones field means that the real value stands in a zip64 record, which is not read here.
  if (disk != 0 || directory_disk != 0 || on_disk != count || count == 0xFFFF || directory_size == 0xFFFFFFFF ||
      directory_start == 0xFFFFFFFF)
    return zip_error::kUnsupported;
  if (count > kMaxEntries) return zip_error::kTooManyEntries;
  // Widened before the addition, so the sum of two 32-bit fields cannot wrap and slip under the
  // end record's offset.
  const uint64_t directory_end = uint64_t(directory_start) + directory_size;
  if (directory_end > end_offset) return zip_error::kBadDirectory;

  uint64_t at = directory_start, total = 0;
  entries_.reserve(count);
  for (uint16_t i = 0; i < count; ++i) {
    ZipEntry entry;
    // read_entry() moves `at` on to the next record. The comma clears the list before the code is
    // returned, so a refused archive leaves no entries.
    if (const int error = read_entry(at, directory_end, entry)) return entries_.clear(), error;
    total += entry.size;
    // This sums recorded sizes, but it also bounds what gets written, because extract() stops an
    // entry that goes past its recorded size.
    if (total > kMaxTotalSize) return entries_.clear(), zip_error::kTooLarge;
    if (const int error = find_data(entry, directory_start)) return entries_.clear(), error;
    entries_.push_back(std::move(entry));
  }
  return zip_error::kNone;
}

int ZipReader::read_entry(uint64_t& at, uint64_t directory_end, ZipEntry& entry) const {
  uint8_t record[kDirectoryRecordSize];
  if (at + kDirectoryRecordSize > directory_end || !read_(at, record, sizeof record) ||
      Le32(record) != kDirectorySignature)
    return zip_error::kBadDirectory;
  const uint16_t made_by = Le16(record + 4), flags = Le16(record + 8);
  const uint16_t name_size = Le16(record + 28), extra_size = Le16(record + 30), comment_size = Le16(record + 32);
  // Name, extra field and comment follow the fixed 46 bytes: with lengths 10, 4 and 0 the next
  // record is 60 bytes on.
  const uint64_t next = at + kDirectoryRecordSize + name_size + extra_size + comment_size;
  if (next > directory_end) return zip_error::kBadDirectory;
  entry.name.resize(name_size);
  if (name_size && !read_(at + kDirectoryRecordSize, entry.name.data(), name_size)) return zip_error::kBadDirectory;
  at = next;

  entry.method = Le16(record + 10);
  entry.crc32 = Le32(record + 16);
  const uint32_t packed = Le32(record + 20), size = Le32(record + 24), local = Le32(record + 42);
  if (packed == 0xFFFFFFFF || size == 0xFFFFFFFF || local == 0xFFFFFFFF || Le16(record + 34) == 0xFFFF)
    return zip_error::kUnsupported;
  entry.packed_size = packed;
  entry.size = size;
  entry.local_header = local;

  entry.folder = !entry.name.empty() && entry.name.back() == '/';
  // The high byte tells which system's attributes the record carries. For these two the upper half
  // of the attributes is a Unix mode: 0x81ED0000 gives 0100755, a regular file with execute bits.
  // For other hosts the trailing slash alone marks a folder.
  const uint16_t host = made_by >> 8;
  if (host == kUnixHost || host == kMacHost) {
    const uint32_t mode = Le32(record + 38) >> 16;
    const uint32_t type = mode & kTypeMask;
    if (type != 0 && type != kRegular && type != kFolder) return zip_error::kLinkOrDevice;
    entry.folder = entry.folder || type == kFolder;
    entry.executable = (mode & 0111) != 0;
  }
  // Has to follow the folder decision, since SafeName() asks less of a folder than of a file.
  if (!SafeName(entry.name, entry.folder)) return zip_error::kUnsafeName;
  // Bit 0 is the traditional encryption, bit 6 the strong one.
  if (flags & 0x41) return zip_error::kEncrypted;
  if (entry.size > kMaxEntrySize) return zip_error::kTooLarge;
  if (entry.folder) return zip_error::kNone;
  if (entry.method != 0 && entry.method != 8) return zip_error::kUnknownMethod;
  // Stored content is copied unchanged, so its two sizes must agree.
  if (entry.method == 0 && entry.packed_size != entry.size) return zip_error::kSizeLie;
  return zip_error::kNone;
}

int ZipReader::find_data(ZipEntry& entry, uint64_t directory_start) const {
  if (entry.folder) return zip_error::kNone;
  uint8_t header[kLocalHeaderSize];
  if (entry.local_header + kLocalHeaderSize > directory_start || !read_(entry.local_header, header, sizeof header) ||
      Le32(header) != kLocalSignature)
    return zip_error::kBadData;
  // The local header has name and extra lengths of its own, which may differ from the directory's.
  // A header at 100 with lengths 5 and 28 puts the data at 163.
  entry.data = entry.local_header + kLocalHeaderSize + Le16(header + 26) + Le16(header + 28);
  // Every entry's content lies before the directory, so none can be read out of the directory itself.
  if (entry.data + entry.packed_size > directory_start) return zip_error::kBadData;
  return zip_error::kNone;
}

int ZipReader::extract(const ZipEntry& entry, const Sink& sink) const {
  if (entry.folder) return zip_error::kNone;
  std::vector<uint8_t> in(kChunk), out(kChunk);
  uint64_t position = entry.data, left = entry.packed_size, produced_total = 0;
  uLong crc = crc32(0, nullptr, 0);
  // Counts before it delivers, so the sink gets no byte past entry.size however much a stream
  // inflates to.
  auto take = [&](const uint8_t* data, size_t size) {
    produced_total += size;
    if (produced_total > entry.size) return zip_error::kSizeLie;
    crc = crc32(crc, data, uInt(size));
    return sink(data, size) ? zip_error::kNone : zip_error::kCannotWrite;
  };

  if (entry.method == 0) {
    while (left > 0) {
      const size_t n = size_t(std::min<uint64_t>(left, kChunk));
      if (!read_(position, in.data(), n)) return zip_error::kBadData;
      position += n;
      left -= n;
      if (const int error = take(in.data(), n)) return error;
    }
  } else {
    Inflater inflater;
    if (!inflater.ok()) return zip_error::kCorrupt;
    z_stream& z = inflater.stream();
    int result = Z_OK;
    while (result != Z_STREAM_END) {
      // Refilled once zlib has used up the buffer; next_in points into `in`, so an earlier read
      // would overwrite unread input.
      if (z.avail_in == 0 && left > 0) {
        const size_t n = size_t(std::min<uint64_t>(left, kChunk));
        if (!read_(position, in.data(), n)) return zip_error::kBadData;
        position += n;
        left -= n;
        z.next_in = in.data();
        z.avail_in = uInt(n);
      }
      z.next_out = out.data();
      z.avail_out = uInt(out.size());
      result = inflate(&z, Z_NO_FLUSH);
      if (result != Z_OK && result != Z_STREAM_END && result != Z_BUF_ERROR) return zip_error::kCorrupt;
      const size_t produced = out.size() - z.avail_out;
      // No output and no input left: the stream was cut short.
      if (result == Z_BUF_ERROR && produced == 0) return zip_error::kCorrupt;
      if (produced)
        if (const int error = take(out.data(), produced)) return error;
    }
  }
  if (produced_total != entry.size) return zip_error::kSizeLie;
  // Known only at the end, when the sink has already had the whole content.
  if (crc != entry.crc32) return zip_error::kCrcMismatch;
  return zip_error::kNone;
}

namespace {

class Descriptor {
 public:
  explicit Descriptor(int fd = -1) : fd_(fd) {}
  ~Descriptor() {
    if (fd_ >= 0) ::close(fd_);
  }
  Descriptor(const Descriptor&) = delete;
  Descriptor& operator=(const Descriptor&) = delete;
  Descriptor& operator=(Descriptor&& other) noexcept {
    // The swap leaves the old descriptor in `other`, whose destructor closes it; in WriteEntry()
    // that closes the parent folder at the end of each step.
    std::swap(fd_, other.fd_);
    return *this;
  }
  int get() const { return fd_; }

 private:
  int fd_;
};

bool WriteAll(int fd, const uint8_t* data, size_t size) {
  while (size > 0) {
    // write() may take fewer bytes than asked, so the rest is offered again.
    const ssize_t n = ::write(fd, data, size);
    if (n < 0 && errno == EINTR) continue;
    if (n <= 0) return false;
    data += n;
    size -= size_t(n);
  }
  return true;
}

// Each folder is opened from the one before it without following links, so no piece of a name can
// lead out of the folder being filled, whatever already stands in it.
int WriteEntry(const ZipReader& reader, const ZipEntry& entry, int into) {
  std::vector<std::string_view> pieces = NamedPieces(entry.name);
  std::string leaf;
  if (!entry.folder) {
    leaf = std::string(pieces.back());
    pieces.pop_back();
  }
  // A duplicate, because Descriptor closes what it holds and the caller needs `into` for the next
  // entry.
  Descriptor folder(::fcntl(into, F_DUPFD_CLOEXEC, 0));
  for (const std::string_view piece : pieces) {
    const std::string name(piece);
    // Entries share parents, so an existing name is fine here; openat() below then fails if it is
    // a file or a link.
    if (::mkdirat(folder.get(), name.c_str(), 0755) != 0 && errno != EEXIST) return zip_error::kCannotWrite;
    Descriptor next(::openat(folder.get(), name.c_str(), O_RDONLY | O_DIRECTORY | O_NOFOLLOW | O_CLOEXEC));
    if (next.get() < 0) return zip_error::kCannotWrite;
    folder = std::move(next);
  }
  if (entry.folder) return zip_error::kNone;
  // O_EXCL makes an existing file an error instead of overwriting it: "a/b" and "a//b" name the
  // same file, and the second gives kCannotWrite.
  const Descriptor file(::openat(folder.get(), leaf.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_NOFOLLOW | O_CLOEXEC,
                                 entry.executable ? 0755 : 0644));
  if (file.get() < 0) return zip_error::kCannotWrite;
  return reader.extract(entry, [&](const uint8_t* data, size_t size) { return WriteAll(file.get(), data, size); });
}

}  // namespace

int unzip_into(const std::filesystem::path& archive, const std::filesystem::path& into) {
  const Descriptor source(::open(archive.c_str(), O_RDONLY | O_CLOEXEC));
  struct stat info {};
  // open() counts back from the size fstat() gives, which is the content's length for a regular
  // file.
  if (source.get() < 0 || ::fstat(source.get(), &info) != 0 || !S_ISREG(info.st_mode)) return zip_error::kUnreadable;
  const Descriptor folder(::open(into.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC));
  if (folder.get() < 0) return zip_error::kCannotWrite;

  const int fd = source.get();
  ZipReader reader(
      [fd](uint64_t offset, void* out, size_t size) {
        auto* bytes = static_cast<uint8_t*>(out);
        while (size > 0) {
          // pread() takes its offset as an argument, so reads share no file position; 0 means the
          // file ended before `size` bytes were there.
          const ssize_t n = ::pread(fd, bytes, size, off_t(offset));
          if (n < 0 && errno == EINTR) continue;
          if (n <= 0) return false;
          bytes += n;
          size -= size_t(n);
          offset += uint64_t(n);
        }
        return true;
      },
      uint64_t(info.st_size));
  if (const int error = reader.open()) return error;
  // Stops at the first failure; files written before it stay in the folder.
  for (const ZipEntry& entry : reader.entries())
    if (const int error = WriteEntry(reader, entry, folder.get())) return error;
  return zip_error::kNone;
}

}  // namespace launcher
