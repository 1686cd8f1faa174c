// Feeds arbitrary text to what the log report does with the player's files: the cut to the last
// lines, hiding a home folder, and reading a user-dirs.dirs file.
#include <cstdint>
#include <string>
#include <vector>

#include "launcher/library/log_report.h"
#include "tests/support/fuzz_seeds.h"

std::vector<std::vector<uint8_t>> FuzzSeeds() {
  auto bytes = [](const std::string& s) { return std::vector<uint8_t>(s.begin(), s.end()); };
  return {bytes("/home/ana\nXDG_DOWNLOAD_DIR=\"$HOME/Downloads\"\nline\n\n"),
          bytes("C:\\Users\\x\\\nXDG_DOWNLOAD_DIR=\"/abs\"\nXDG_DOWNLOAD_DIR=\"rel\"")};
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  const std::string text(reinterpret_cast<const char*>(data), size);
  // The first line is the home folder, the rest the text.
  const size_t cut = text.find('\n');
  const std::string home = cut == std::string::npos ? text : text.substr(0, cut);
  const std::string body = cut == std::string::npos ? std::string() : text.substr(cut + 1);
  const std::string kept = launcher::last_lines(body, 3);
  if (kept.size() > body.size() + 40) __builtin_trap();
  const std::string hidden = launcher::hide_home(body, home);
  if (hidden.size() > body.size()) __builtin_trap();
  const std::string entry = launcher::user_dirs_entry(body, "XDG_DOWNLOAD_DIR", home);
  if (!entry.empty() && entry[0] != '/') __builtin_trap();
  return 0;
}
