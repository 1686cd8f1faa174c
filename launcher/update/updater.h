// The launcher's self-updater. For now it holds the operations the updater and the messages feed
// share: the order of version texts, file digests, the update manifest's reader and the platform word.
#pragma once

#include <filesystem>
#include <string>
#include <string_view>

namespace launcher {

class Updater {
 public:
  struct Manifest;

  // -1, 0 or 1 as `a` orders before, equal to or after `b`; every pair of texts has an order, with a
  // leading "v", missing parts and pre-release suffixes read the way release tags use them.
  static int compare_versions(std::string_view a, std::string_view b);

  // The SHA-256 of the file's bytes as 64 lowercase hexadecimal digits, streamed in 64 KiB blocks;
  // empty when the file cannot be opened or read, so it never matches a published digest.
  static std::string sha256_of_file(const std::filesystem::path& path);

  // Empties `manifest`, reads `text` into it and says whether it is an acceptable manifest; on false
  // the record keeps what the lines before the first bad one set.
  static bool parse_manifest(std::string_view text, Manifest& manifest);

  // The platform word of update assets and of the messages feed.
  static std::string platform() { return "macos"; }
};

}  // namespace launcher
