// Runs a program of the build with an argument vector (no shell) and collects its exit status
// and its standard error, for tests of whole programs.
#pragma once

#include <gtest/gtest.h>
#include <fcntl.h>
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

#include <fstream>
#include <iterator>
#include <sstream>
#include <string>
#include <vector>

extern char** environ;

// A whole file's bytes; empty when it cannot be read.
inline std::string Slurp(const std::string& path) {
  std::ifstream in(path, std::ios::binary);
  return {std::istreambuf_iterator<char>(in), {}};
}

inline std::vector<std::string> Lines(const std::string& text) {
  std::vector<std::string> lines;
  std::istringstream in(text);
  for (std::string line; std::getline(in, line);) lines.push_back(line);
  return lines;
}

struct ProgramResult {
  int status = -1;
  std::string err;
};

// Starts a program of the build with its standard error going to `errPath` and its output to
// `outPath` (thrown away unless named); `env` entries ("NAME=value") are added to the test process's
// own environment for the child. The child's id, or -1 when it could not be started.
inline pid_t SpawnProgram(const std::vector<std::string>& args, const std::string& errPath,
                          const std::string& workDir = "", const std::vector<std::string>& env = {},
                          const std::string& outPath = "/dev/null") {
  posix_spawn_file_actions_t actions;
  posix_spawn_file_actions_init(&actions);
  posix_spawn_file_actions_addopen(&actions, 2, errPath.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0644);
  posix_spawn_file_actions_addopen(&actions, 1, outPath.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0644);
  if (!workDir.empty()) posix_spawn_file_actions_addchdir_np(&actions, workDir.c_str());
  std::vector<char*> argv;
  for (const std::string& a : args) argv.push_back(const_cast<char*>(a.c_str()));
  argv.push_back(nullptr);
  std::vector<char*> envp;
  for (char** e = environ; *e; ++e) {
    const std::string entry = *e;
    bool replaced = false;
    for (const std::string& mine : env) replaced |= entry.substr(0, entry.find('=') + 1) == mine.substr(0, mine.find('=') + 1);
    if (!replaced) envp.push_back(*e);
  }
  for (const std::string& e : env) envp.push_back(const_cast<char*>(e.c_str()));
  envp.push_back(nullptr);
  pid_t pid = -1;
  if (posix_spawn(&pid, argv[0], &actions, nullptr, argv.data(), envp.data()) != 0) pid = -1;
  posix_spawn_file_actions_destroy(&actions);
  return pid;
}

// Waits for a child of SpawnProgram: its exit status, -1 when it did not exit by itself.
inline int WaitProgram(pid_t pid) {
  int wstatus = 0;
  while (waitpid(pid, &wstatus, 0) < 0) {
  }
  return WIFEXITED(wstatus) ? WEXITSTATUS(wstatus) : -1;
}

// Runs a program to its end (see SpawnProgram): its status and its standard error.
inline ProgramResult RunProgram(const std::vector<std::string>& args, const std::string& workDir = "",
                                const std::vector<std::string>& env = {}) {
  const std::string errPath = std::string(testing::TempDir()) + "program-stderr-" + std::to_string(::getpid()) + ".txt";
  ProgramResult r;
  const pid_t pid = SpawnProgram(args, errPath, workDir, env);
  if (pid > 0) r.status = WaitProgram(pid);
  r.err = Slurp(errPath);
  ::unlink(errPath.c_str());
  return r;
}
