// The processor diagnostics switched on from the environment (read before main, reported at exit):
// the call graph file, the write-watch counts and the watched 32-bit write. A child run of this
// test program with the variables set does the work; the parent checks what it left.
#include <gtest/gtest.h>
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

#include <fcntl.h>

#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <regex>
#include <sstream>
#include <string>
#include <vector>

#include "tests/console/sh2/sh2_rig.h"

extern char** environ;

namespace {

using sh2test::Rig;

// A file that can't be opened reads as an empty string, so a missing report fails the line counts
// below.
std::string Slurp(const std::string& path) {
  std::ifstream f(path);
  std::stringstream s;
  s << f.rdbuf();
  return s.str();
}

// A final newline adds no empty entry: "a\nb\n" gives two lines, which lets the caller compare the
// size with a number of records.
std::vector<std::string> Lines(const std::string& text) {
  std::vector<std::string> out;
  std::istringstream in(text);
  for (std::string l; std::getline(in, l);) out.push_back(l);
  return out;
}

// Runs the programs whose calls and stores the parent looks for. Without the variable it skips, so
// an ordinary run of the whole suite does not repeat this work.
TEST(Sh2Diagnostics, ChildRun) {
  if (std::getenv("SH2_DIAGNOSTICS_CHILD") == nullptr) GTEST_SKIP() << "run by DiagnosticsReportAtExit";
  for (const char* name : {"sh2_branches", "sh2_addressing"}) {
    Rig rig;
    ASSERT_TRUE(rig.Load(name));
    ASSERT_TRUE(rig.Run());
  }
  Rig rig;
  ASSERT_TRUE(rig.Load("sh2_interrupts"));
  rig.cpu.R[14] = 0;
  rig.cpu.SetExternalInterrupt(5, 0x40);
  ASSERT_TRUE(rig.Run());
}

TEST(Sh2Diagnostics, DiagnosticsReportAtExit) {
  const std::string dir = testing::TempDir();
  const std::string graph = dir + "/sh2_call_graph.txt";
  const std::string err = dir + "/sh2_diagnostics_err.txt";
  // A graph left by an earlier run would otherwise pass for this child's output; the error file
  // needs no such step because it is opened with O_TRUNC.
  std::remove(graph.c_str());
  std::vector<std::string> env = {"SH2_DIAGNOSTICS_CHILD=1", "NEMRECOMP_CALL_GRAPH=" + graph,
                                  "NEMRECOMP_WRITERS=06004000-06005000",
                                  "NEMRECOMP_WATCH_WRITE=060FFFFC"};
  // The parent's own NEMRECOMP_ settings are dropped, leaving the child just the three above; the
  // rest of the environment passes through.
  for (char** e = environ; *e != nullptr; ++e) {
    if (std::string(*e).rfind("NEMRECOMP_", 0) != 0) env.push_back(*e);
  }
  // These pointers lead into the strings of env, so env must neither grow nor change until the
  // spawn.
  std::vector<char*> envp;
  for (auto& e : env) envp.push_back(e.data());
  envp.push_back(nullptr);
  std::string self(4096, '\0');
  // readlink writes no terminator; the resize to n sets the true length.
  const ssize_t n = readlink("/proc/self/exe", self.data(), self.size());
  ASSERT_GT(n, 0);
  self.resize(size_t(n));
  std::string filter = "--gtest_filter=Sh2Diagnostics.ChildRun";
  char* argv[] = {self.data(), filter.data(), nullptr};
  posix_spawn_file_actions_t actions;
  posix_spawn_file_actions_init(&actions);
  posix_spawn_file_actions_addopen(&actions, 2, err.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0644);
  posix_spawn_file_actions_addopen(&actions, 1, "/dev/null", O_WRONLY, 0);
  pid_t pid = 0;
  ASSERT_EQ(posix_spawn(&pid, self.c_str(), &actions, nullptr, argv, envp.data()), 0);
  posix_spawn_file_actions_destroy(&actions);
  int status = 0;
  ASSERT_EQ(waitpid(pid, &status, 0), pid);
  // A skipped child also exits with 0, so the report checks below are what show that the programs
  // ran.
  ASSERT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0);

  // BSR, JSR and BSRF of the branches program, in call-site order.
  const std::vector<std::string> calls = Lines(Slurp(graph));
  ASSERT_EQ(calls.size(), 3u) << Slurp(graph);
  const std::regex callLine("M [0-9A-F]{8} [0-9A-F]{8} 1");
  for (const std::string& l : calls) EXPECT_TRUE(std::regex_match(l, callLine)) << l;
  EXPECT_EQ(calls[0].rfind("M 06004002 ", 0), 0u);
  // Addresses are fixed-width uppercase hex, so text order is numeric order.
  EXPECT_LT(calls[0], calls[1]);
  EXPECT_LT(calls[1], calls[2]);

  const std::vector<std::string> lines = Lines(Slurp(err));
  const std::regex writer("writer M (0600[45][0-9A-F]{3}): [0-9]+");
  size_t writers = 0, watched = 0;
  for (const std::string& l : lines) {
    if (std::regex_match(l, writer)) ++writers;
    // The prefix fixes address and value but accepts any PC.
    if (l.rfind("write 060FFFFC = 00000000 at PC ", 0) == 0) ++watched;
  }
  EXPECT_GE(writers, 6u) << "the addressing program's stores into its own data";
  EXPECT_GE(watched, 1u) << "the interrupt pushes SR at the top of the stack";
}

}  // namespace
