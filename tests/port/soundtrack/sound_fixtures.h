// Sound file fixtures of the soundtrack tests, made by Debian's encoders (sox, flac, oggenc,
// vorbiscomment, lame) into a scratch folder when the tests start.
#pragma once

#include <spawn.h>
#include <sys/wait.h>

#include <cstdint>
#include <string>
#include <vector>

#include "tests/support/disc_test_util.h"

extern char** environ;

namespace soundtest {

// Runs a program found on the search path with an argument vector; true when it exits with 0.
inline bool Run(const std::vector<std::string>& args) {
  std::vector<char*> argv;
  for (const auto& a : args) argv.push_back(const_cast<char*>(a.c_str()));
  argv.push_back(nullptr);
  posix_spawn_file_actions_t actions;
  posix_spawn_file_actions_init(&actions);
  posix_spawn_file_actions_addopen(&actions, 1, "/dev/null", 0x1 /* O_WRONLY */, 0);
  pid_t pid = 0;
  const int r = posix_spawnp(&pid, argv[0], &actions, nullptr, argv.data(), environ);
  posix_spawn_file_actions_destroy(&actions);
  if (r != 0) return false;
  int status = 0;
  if (waitpid(pid, &status, 0) != pid) return false;
  return WIFEXITED(status) && WEXITSTATUS(status) == 0;
}

// 16-bit samples of a WAV file that sox wrote (a plain 44-byte header).
inline std::vector<int16_t> WavSamples(const std::filesystem::path& path) {
  const auto bytes = disctest::Load(path);
  std::vector<int16_t> s;
  for (size_t i = 44; i + 1 < bytes.size(); i += 2) s.push_back(int16_t(bytes[i] | bytes[i + 1] << 8));
  return s;
}

}  // namespace soundtest
