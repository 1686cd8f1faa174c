#include "port/states/movie.h"

#include <cstdio>
#include <cstring>

#include "shared/file_replace.h"

namespace port {

bool Movie::Load(const std::string& path) {
  FILE* f = std::fopen(path.c_str(), "r");
  if (!f) return false;
  char piece[256];
  // Each fgets piece is at most 255 characters; a longer line is read as several pieces.
  while (std::fgets(piece, sizeof piece, f)) {
    if (piece[0] == '#') continue;
    unsigned long long frame = 0;
    unsigned first = 0, second = 0;
    if (std::sscanf(piece, "%llu %x %x", &frame, &first, &second) < 2) continue;
    entries[frame] = {uint16_t(first), uint16_t(second)};
  }
  std::fclose(f);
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
