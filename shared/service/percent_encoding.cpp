/*
 * Escapes text byte by byte for use in addresses, and builds file links on top of that.
 */
#include "shared/service/percent_encoding.h"

#include <cstring>

namespace launcher {

std::string percent_encoded(const std::string& text, const char* kept) {
  static constexpr char kHex[] = "0123456789ABCDEF";
  std::string out;
  for (const char c : text) {
    const unsigned char b = static_cast<unsigned char>(c);
    // strchr also finds the terminating zero, so without the test for 0 a zero byte would pass as
    // kept.
    const bool plain = (b >= 'A' && b <= 'Z') || (b >= 'a' && b <= 'z') || (b >= '0' && b <= '9') ||
                       (b != 0 && (std::strchr("-_.~", c) != nullptr || std::strchr(kept, c) != nullptr));
    if (plain) {
      out += c;
    } else {
      out += '%';
      out += kHex[b >> 4];
      out += kHex[b & 0xF];
    }
  }
  return out;
}

std::string file_url(const std::filesystem::path& path) {
  const std::string text = path.string();
  return std::string("file://") + (text.starts_with('/') ? "" : "/") + percent_encoded(text, "/:");
}

}  // namespace launcher
