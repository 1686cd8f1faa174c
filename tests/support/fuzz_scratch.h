// A fuzz target's own folder in the temporary folder, for inputs its code under test opens by path
// (one per target). It is taken away when the target exits, so fuzz runs leave nothing behind.
#pragma once

#include <unistd.h>

#include <cstdlib>
#include <filesystem>
#include <string>

inline std::filesystem::path FuzzScratch(const std::string& name) {
  static std::filesystem::path made;
  made = std::filesystem::temp_directory_path() / ("kestrune-fuzz-" + name + "-" + std::to_string(getpid()));
  std::filesystem::create_directories(made);
  std::atexit([] {
    std::error_code ec;
    std::filesystem::remove_all(made, ec);
  });
  return made;
}
