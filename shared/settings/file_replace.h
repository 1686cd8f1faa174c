// Writing a file so that a crash or a full disk never leaves it half-written: the bytes go to a
// temporary file in the same folder, which is renamed over the old file only once complete.
#pragma once

#include <string>
#include <vector>

#include <cstdint>

namespace recomp {

// True when the whole file was written and moved into place; otherwise the old file is untouched
// and `error` (when given) says why.
bool ReplaceFile(const std::string& path, const uint8_t* data, size_t size, std::string* error = nullptr);
inline bool ReplaceFile(const std::string& path, const std::vector<uint8_t>& bytes, std::string* error = nullptr) {
  return ReplaceFile(path, bytes.data(), bytes.size(), error);
}

// Creates a new, empty file with an unpredictable name that begins with `prefix` and ends with
// `suffix` in the system's temporary folder (mkstemps); returns its path, or an empty text when
// none could be made.
std::string MakeTemporaryFile(const std::string& prefix, const std::string& suffix = "");

}  // namespace recomp
