// Puts a fuzz input where a reader expects a file: mostly as the file's bytes, sometimes as one of
// the special files (a FIFO, a link to /dev/zero, a folder, a 10 GB sparse file, a socket) or a
// link to the bytes, chosen by one byte of the input, so every reader meets them as well.
#pragma once

#include <cstdint>
#include <filesystem>
#include <fstream>
#include <string>

#include "tests/support/special_files.h"

// Replaces whatever stands at path; `choice` picks the kind, the bytes are the file's when it is one.
inline void PlaceFuzzFile(const std::filesystem::path& path, uint8_t choice, const uint8_t* data, size_t size) {
  std::error_code ec;
  std::filesystem::remove_all(path, ec);
  std::filesystem::remove_all(path.string() + ".target", ec);
  const size_t kind = choice % 16;
  const std::vector<SpecialFile>& specials = SpecialFiles();
  if (kind >= 10 && kind - 10 < specials.size()) {
    MakeSpecialFile(specials[kind - 10].what, path);
    return;
  }
  const std::filesystem::path written = kind == 15 ? std::filesystem::path(path.string() + ".target") : path;
  std::ofstream(written, std::ios::binary).write(reinterpret_cast<const char*>(data), std::streamsize(size));
  if (kind == 15) std::filesystem::create_symlink(written.filename(), path, ec);
}
