// Reads arbitrary bytes as an update manifest and holds an accepted one to its promises: safe,
// distinct paths and well-formed digests. Its first line also serves as a version text to order.
#include <cstdint>
#include <set>
#include <string>
#include <string_view>
#include <vector>

#include "launcher/update/manifest.h"
#include "tests/support/fuzz_seeds.h"

namespace {

// Accepts exactly 64 lower-case hex digits; capitals are refused.
bool WellFormedDigest(const std::string& d) {
  if (d.size() != 64) return false;
  for (const char c : d)
    if (!((c >= '0' && c <= '9') || (c >= 'a' && c <= 'f'))) return false;
  return true;
}

// Written apart from the reader's own test: every piece between slashes is a real name.
bool StaysInside(const std::string& path) {
  if (path.empty()) return false;
  size_t start = 0;
  while (true) {
    const size_t slash = path.find('/', start);
    // For "lib/x.so" the pieces are "lib", then "x.so" from position 4. A leading, trailing or
    // doubled slash yields an empty piece, which fails below.
    const std::string piece = path.substr(start, slash == std::string::npos ? std::string::npos : slash - start);
    // The length 3 is given because the set ends in a zero byte, which a plain C string would
    // lose.
    if (piece.empty() || piece == "." || piece == ".." || piece.find_first_of(std::string("\\:\0", 3)) != piece.npos)
      return false;
    if (slash == std::string::npos) return true;
    start = slash + 1;
  }
}

}  // namespace

std::vector<std::vector<uint8_t>> FuzzSeeds() {
  const std::string d(64, 'a');
  // Covers a comment line, an archive and a top name, one line ending in CR LF and a path with a
  // space in it.
  const std::string two = "# release\nrecomp-update 2\nversion 0.4.1\narchive " + d +
                          " 1234 kestrune.zip\ntop kestrune\nfile " + d + " 10 x kestrune-launcher\r\nfile " + d +
                          " 20 - data/a b.txt\n";
  // The older form's file line carries one more field before the dash, and its version has a
  // leading v and a pre-release part.
  const std::string one = "recomp-update 1\nversion v1.0.0-rc.1\nfile " + d + " 10 7 - lib/x.so\n";
  return {std::vector<uint8_t>(two.begin(), two.end()), std::vector<uint8_t>(one.begin(), one.end())};
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  const std::string_view text(reinterpret_cast<const char*>(data), size);
  launcher::Updater::Manifest m;
  if (launcher::Updater::parse_manifest(text, m)) {
    if (m.version.empty() || m.files.empty()) __builtin_trap();
    // Archive and top may be absent, but when given each must be a single name without a slash.
    if (!m.archive.empty() && (!StaysInside(m.archive) || m.archive.find('/') != std::string::npos ||
                               !WellFormedDigest(m.archive_sha256)))
      __builtin_trap();
    if (!m.top.empty() && (!StaysInside(m.top) || m.top.find('/') != std::string::npos)) __builtin_trap();
    std::set<std::string> paths;
    for (const auto& f : m.files) {
      // insert reports false in second when the path is already in the set, so a repeated path
      // traps.
      if (!StaysInside(f.path) || !WellFormedDigest(f.sha256) || !paths.insert(f.path).second) __builtin_trap();
    }
  }

  // Without a newline find gives npos, and substr then takes the whole text.
  const std::string_view first = text.substr(0, text.find('\n'));
  // Swapping the two versions must exactly negate the result. This runs for refused manifests too,
  // with whatever version the reader left in m.
  for (const std::string_view other : {std::string_view(m.version), std::string_view("0.4.0"), first}) {
    if (launcher::Updater::compare_versions(first, other) != -launcher::Updater::compare_versions(other, first))
      __builtin_trap();
  }
  if (launcher::Updater::compare_versions(first, first) != 0) __builtin_trap();
  return 0;
}
