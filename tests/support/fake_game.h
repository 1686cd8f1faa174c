// Puts the stand-in game program (fake-kestrune) beside a launcher under test, as "kestrune".
#pragma once

#include <filesystem>
#include <string>

namespace testsupport {

inline std::string FakeGameProgram() { return std::string(KESTRUNE_BINARY_DIR) + "/tests/fake-kestrune"; }

// Copies the stand-in into folder as "kestrune"; returns its path, or "" when it cannot.
inline std::string PlaceFakeGame(const std::string& folder) {
  std::error_code ec;
  std::filesystem::path target = std::filesystem::path(folder) / "kestrune";
  std::filesystem::copy_file(FakeGameProgram(), target, std::filesystem::copy_options::overwrite_existing, ec);
  return ec ? std::string() : target.string();
}

}  // namespace testsupport
