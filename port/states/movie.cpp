#include "port/states/movie.h"

#include <cerrno>
#include <algorithm>
#include <cstdio>
#include <cstring>

#include "shared/settings/file_replace.h"
#include "shared/system/outside_file.h"

namespace port {

bool Movie::Load(const std::string& path, std::string* why) {
  // An hour of play is a few megabytes of lines; a FIFO or /dev/zero would never end.
  constexpr size_t kLargestMovie = size_t(256) << 20;
  recomp::OutsideFile::Status status;
  std::string refused;
  recomp::OutsideFd file = recomp::OpenOutsideFile(path, {kLargestMovie}, &status, &refused);
  FILE* f = file.valid() ? ::fdopen(file.fd(), "r") : nullptr;
  if (!f) {
    if (why) *why = file.valid() ? std::strerror(errno) : refused.substr(std::min(refused.size(), path.size() + 2));
    return false;
  }
  file.release();
  char piece[256];
  bool entry = false, other = false, binary = false;
  // Each fgets piece is at most 255 characters; a longer line is read as several pieces.
  while (std::fgets(piece, sizeof piece, f)) {
    // fgets stops at a line's end, a full piece or the file's end: a shorter string means a NUL.
    const size_t length = std::strlen(piece);
    binary |= length == 0 || (length < sizeof piece - 1 && piece[length - 1] != '\n' && !std::feof(f));
    if (piece[0] == '#') continue;
    unsigned long long frame = 0;
    unsigned first = 0, second = 0;
    if (std::sscanf(piece, "%llu %x %x", &frame, &first, &second) < 2) {
      other |= piece[std::strspn(piece, " \t\r\n")] != '\0';
      continue;
    }
    entries[frame] = {uint16_t(first), uint16_t(second)};
    entry = true;
  }
  const bool failed = std::ferror(f) != 0;
  std::fclose(f);
  // A file of other lines and no entry, or one holding NUL bytes, is some other file named by mistake.
  const char* wrong = failed ? "it cannot be read"
                      : binary ? "it holds NUL bytes: not an input movie"
                      : !entry && other ? "no line is \"frame pad1 pad2\": not an input movie"
                                        : nullptr;
  if (wrong) {
    if (why) *why = wrong;
    return false;
  }
  return true;
}

std::string MovieText(const Movie& movie) {
  std::string text = "# nemrecomp input movie: frame pad1 pad2 (pressed bits, hex)\n";
  char line[64];
  for (const auto& [frame, pads] : movie.entries) {
    std::snprintf(line, sizeof line, "%llu %04x %04x\n", (unsigned long long)frame, pads.first, pads.second);
    text += line;
  }
  return text;
}

bool Movie::Save(const std::string& path) const {
  const std::string text = MovieText(*this);
  return recomp::ReplaceFile(path, reinterpret_cast<const uint8_t*>(text.data()), text.size());
}

}  // namespace port
