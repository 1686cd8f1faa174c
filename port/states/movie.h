// An input movie: the two players' pad words by frame, kept as a small text file, so that a run
// can be repeated exactly.
#pragma once

#include <cstdint>
#include <map>
#include <string>
#include <utility>

namespace port {

class Movie {
 public:
  using Pads = std::pair<uint16_t, uint16_t>;

  // Adds the file's entries (a later line for a frame replaces an earlier one; a line that is no
  // entry is passed over); false with the reason in `why` when the file cannot be opened or read,
  // or is plainly no movie: it holds NUL bytes, or lines but not one entry.
  bool Load(const std::string& path, std::string* why = nullptr);
  // Writes the whole movie through a temporary file; false when it could not be written whole.
  bool Save(const std::string& path) const;

  std::map<uint64_t, Pads> entries;
};

// The text of a movie file: the header line, then one line per entry in frame order.
std::string MovieText(const Movie& movie);

}  // namespace port
