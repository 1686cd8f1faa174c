/*
 * Turns a manifest's text into a Manifest line by line, and gives up on the whole text at the
 * first line that is malformed or of an unknown kind. The format line decides whether "archive"
 * and "top" lines count and how a "file" line is laid out, so it has to stand before them. Fields
 * takes words and numbers off the front of a line and leaves the name or path as the remainder.
 * After the last line, a final check looks for required parts that never came. On false, the
 * manifest may be partly filled.
 */
#include "launcher/update/manifest.h"

#include <unordered_set>

namespace launcher {

namespace {

bool IsBlank(char c) { return c == ' ' || c == '\t'; }

// The fields of an "archive " or "file " line: words split by blanks, then the rest of the line.
class Fields {
 public:
  explicit Fields(std::string_view rest) : rest_(rest) {}

  // False when only blanks are left, with `out` untouched. The view points into the line itself,
  // and the blank that ended the word stays for the next call to skip.
  bool word(std::string_view& out) {
    skip_blanks();
    size_t n = 0;
    while (n < rest_.size() && !IsBlank(rest_[n])) ++n;
    if (n == 0) return false;
    out = rest_.substr(0, n);
    rest_.remove_prefix(n);
    return true;
  }

  // An unsigned decimal number of up to 64 bits, digits only.
  bool number(uint64_t& out) {
    std::string_view digits;
    if (!word(digits)) return false;
    out = 0;
    for (const char c : digits) {
      if (c < '0' || c > '9') return false;
      const uint64_t d = uint64_t(c - '0');
      // Tests before multiplying, as unsigned overflow would wrap silently. With
      // 1844674407370955161 read so far, a next digit 5 gives exactly UINT64_MAX and passes, while
      // 6 is refused.
      if (out > (UINT64_MAX - d) / 10) return false;
      out = out * 10 + d;
    }
    return true;
  }

  // Only leading blanks go, so a path with spaces inside it, such as "my data/a.bin", comes back
  // whole.
  std::string_view rest() {
    skip_blanks();
    return rest_;
  }

 private:
  void skip_blanks() {
    while (!rest_.empty() && IsBlank(rest_.front())) rest_.remove_prefix(1);
  }

  std::string_view rest_;
};

// Capital digits are refused, which keeps digests comparable as plain text with the lowercase
// output of Sha256::hex.
bool IsDigest(std::string_view text) {
  if (text.size() != 64) return false;
  for (const char c : text)
    if (!((c >= '0' && c <= '9') || (c >= 'a' && c <= 'f'))) return false;
  return true;
}

// A name that must stand directly inside a folder: the archive beside the manifest, the archive's top.
bool IsSafeName(std::string_view name) {
  return is_safe_manifest_path(name) && name.find('/') == std::string_view::npos;
}

}  // namespace

bool is_safe_manifest_path(std::string_view path) {
  if (path.empty() || path.front() == '/') return false;
  // A zero byte would cut the path short where the system reads it, so a piece such as "..\0x"
  // would name the parent folder after passing the piece test.
  if (path.find_first_of(std::string_view("\\:\0", 3)) != std::string_view::npos) return false;
  size_t start = 0;
  while (true) {
    const size_t slash = path.find('/', start);
    const std::string_view piece = path.substr(start, slash == std::string_view::npos ? path.npos : slash - start);
    // The empty test catches both "a//b" and a closing slash: "a/" yields "a", then an empty last
    // piece.
    if (piece.empty() || piece == "." || piece == "..") return false;
    if (slash == std::string_view::npos) return true;
    start = slash + 1;
  }
}

bool Updater::parse_manifest(std::string_view text, Manifest& manifest) {
  manifest = Manifest();
  int format = 0;
  // The views point into the caller's characters, which outlive this set; shortening `text` below
  // moves only the view.
  std::unordered_set<std::string_view> paths;
  while (!text.empty()) {
    const size_t newline = text.find('\n');
    std::string_view line = text.substr(0, newline);
    // A last line without a newline needs its own case: npos + 1 wraps to 0, nothing would be
    // removed and the loop would never end.
    text.remove_prefix(newline == std::string_view::npos ? text.size() : newline + 1);
    if (!line.empty() && line.back() == '\r') line.remove_suffix(1);
    if (line.empty() || line.front() == '#') continue;

    if (line == "recomp-update 1" || line == "recomp-update 2") {
      format = line.back() - '0';
    } else if (line.starts_with("version ")) {
      manifest.version = line.substr(8);
    } else if (format == 2 && line.starts_with("archive ")) {
      Fields fields(line.substr(8));
      std::string_view digest;
      uint64_t size = 0;
      if (!fields.word(digest) || !fields.number(size)) return false;
      const std::string_view name = fields.rest();
      if (!IsDigest(digest) || !IsSafeName(name)) return false;
      manifest.archive_sha256 = digest;
      manifest.archive_size = size;
      manifest.archive = name;
    } else if (format == 2 && line.starts_with("top ")) {
      const std::string_view name = line.substr(4);
      if (!IsSafeName(name)) return false;
      manifest.top = name;
    } else if (line.starts_with("file ")) {
      Fields fields(line.substr(5));
      std::string_view digest, mode;
      uint64_t size = 0, unused = 0;
      if (!fields.word(digest) || !fields.number(size)) return false;
      // Format 1 has one more number between size and mode; it must be a valid number but its
      // value is dropped.
      if (format == 1 && !fields.number(unused)) return false;
      if (!fields.word(mode)) return false;
      const std::string_view path = fields.rest();
      if (!IsDigest(digest) || (mode != "x" && mode != "-") || !is_safe_manifest_path(path)) return false;
      if (!paths.insert(path).second) return false;
      manifest.files.push_back({std::string(digest), std::string(path), size, mode == "x"});
    } else {
      return false;
    }
  }
  if (format == 0 || manifest.version.empty() || manifest.files.empty()) return false;
  // Format 1 has no archive or top lines, so only format 2 is held to them.
  return format != 2 || (!manifest.archive.empty() && !manifest.top.empty());
}

}  // namespace launcher
