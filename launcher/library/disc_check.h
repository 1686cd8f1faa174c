// Whether a file the player chose is this game's disc, and which release: read from the disc's
// header alone, through the port's disc reader. Also finds the Japanese release lying beside it,
// which the game program takes part of its data from.
#pragma once

#include <array>
#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

namespace launcher {

struct FileCheck {
  struct Version {
    std::string key;
    std::string name;
    std::string message;
  };
  int32_t state = 2;  // 0 verified, 1 usable (another release), 2 refused
  std::string message;  // in English, filled
  // A message with values from the disc keeps its format and values, so it is translated as shown.
  std::string format;
  std::vector<std::string> values;
  std::vector<Version> versions;  // for games whose files hold several; a disc holds one
  size_t default_version = 0;
};

inline constexpr uint32_t kHeaderSector = 150;
inline constexpr size_t kHeaderBytes = 256;

// Checks the file at `path`. Callable from any thread; keeps nothing open.
FileCheck check_disc(const std::string& path);

// The Japanese disc's image in the folder of `disc` or one folder below it; empty when none.
std::string find_extra_disc(const std::string& disc);

// The file name's extension from its last dot, lower-cased; empty for none or a leading dot only.
std::string lower_extension(const std::string& path);

// The track name a cue sheet's first "FILE" line names between its first and last double quote;
// empty when no line qualifies.
std::string cue_track_name(std::string_view cue_text);

// The check's message in the language now chosen.
std::string shown_check_message(const FileCheck& check);

// The verdict on a header read from sector 150 (without the sentence on the Japanese disc).
FileCheck judge_header(const std::array<uint8_t, kHeaderBytes>& header);

// A header's text field, trimmed at its end of NUL bytes and blanks.
std::string header_field(const std::array<uint8_t, kHeaderBytes>& header, size_t offset, size_t length);

}  // namespace launcher
