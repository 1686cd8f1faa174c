// The call log of the stand-in presets library (tests/support/fake_presets_library.c): each test
// gives it a fresh file in the scratch folder and reads back the lines the library wrote.
#pragma once

#include <unistd.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

namespace testsupport {

class FakePresetsLog {
 public:
  // Points FAKE_LIBRA_LOG at an empty file named after the test and the process.
  explicit FakePresetsLog(const std::string& name) {
    const char* tmp = std::getenv("TEST_TMPDIR");
    path_ = std::filesystem::path(tmp && *tmp ? tmp : "/tmp") / (name + "-" + std::to_string(::getpid()) + ".log");
    std::filesystem::remove(path_);
    ::setenv("FAKE_LIBRA_LOG", path_.c_str(), 1);
  }
  ~FakePresetsLog() {
    ::unsetenv("FAKE_LIBRA_LOG");
    std::error_code ec;
    std::filesystem::remove(path_, ec);
  }
  FakePresetsLog(const FakePresetsLog&) = delete;
  FakePresetsLog& operator=(const FakePresetsLog&) = delete;

  // Every line written since the last Take.
  std::vector<std::string> Take() {
    std::vector<std::string> lines;
    std::ifstream in(path_);
    std::string line;
    size_t n = 0;
    while (std::getline(in, line))
      if (n++ >= taken_) lines.push_back(line);
    taken_ = n;
    return lines;
  }

  // Lines that begin with the prefix, among lines.
  static std::vector<std::string> Starting(const std::vector<std::string>& lines, const std::string& prefix) {
    std::vector<std::string> found;
    for (const std::string& line : lines)
      if (line.compare(0, prefix.size(), prefix) == 0) found.push_back(line);
    return found;
  }

  const std::filesystem::path& path() const { return path_; }

 private:
  std::filesystem::path path_;
  size_t taken_ = 0;
};

}  // namespace testsupport
