/*
 * Checks how a program name is resolved against the PATH of a given environment list, and how
 * variables set in this process reach a child started by run_program. The lookup test passes its
 * environment as plain strings and leaves the process's own alone. The child test changes the real
 * environment, so it puts PATH back and unsets its word before it ends.
 */
#include "shared/service/environment.h"

#include <gtest/gtest.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>

#include "shared/service/child_program.h"

namespace fs = std::filesystem;
using launcher::program_on_path;

namespace {

// The process id keeps parallel runs apart, and clearing first removes what an earlier process
// with the same id may have left.
fs::path scratch(const std::string& name) {
  const char* tmp = std::getenv("TEST_TMPDIR");
  fs::path dir = fs::path(tmp && *tmp ? tmp : "/tmp") / (name + "-" + std::to_string(::getpid()));
  fs::remove_all(dir);
  fs::create_directories(dir);
  return dir;
}

// The mode is set after writing because a file made by ofstream never gets execute bits.
void write_program(const fs::path& path, const std::string& text, mode_t mode) {
  fs::create_directories(path.parent_path());
  std::ofstream(path) << text;
  ::chmod(path.c_str(), mode);
}

}  // namespace

TEST(ChildEnvironment, ProgramIsLookedUpInTheCopysPath) {
  const fs::path dir = scratch("environment-path");
  write_program(dir / "plain/tool", "#!/bin/sh\n", 0644);  // not executable: passed over
  fs::create_directories(dir / "folder/tool");               // a folder of that name: passed over
  write_program(dir / "runs/tool", "#!/bin/sh\n", 0755);
  const std::string plain = (dir / "plain").string(), folder = (dir / "folder").string(),
                    runs = (dir / "runs").string();
  struct Case {
    std::string program;
    std::vector<std::string> environment;
    std::string found;
  };
  // A name that is not found comes back unchanged, as does one with a slash. With no PATH at all,
  // "sh" is still found in /bin, and "XPATH=" must not be taken for "PATH=".
  const Case cases[] = {
      {"tool", {"HOME=/x", "PATH=" + plain + ":" + folder + ":" + runs}, runs + "/tool"},
      {"tool", {"PATH=" + plain}, "tool"},
      {"./tool", {"PATH=" + runs}, "./tool"},
      {"/bin/sh", {"PATH=" + runs}, "/bin/sh"},
      {"sh", {}, "/bin/sh"},
      {"tool", {"XPATH=" + runs}, "tool"},
      {"", {"PATH=" + runs}, ""},
  };
  for (const Case& c : cases) EXPECT_EQ(program_on_path(c.program, c.environment), c.found) << c.program;
  fs::remove_all(dir);
}

TEST(ChildEnvironment, ChildSeesWhatWasSetAndFindsProgramsOnThatPath) {
  const fs::path dir = scratch("environment-child");
  write_program(dir / "bin/stand-in", "#!/bin/sh\necho \"stand-in $KESTRUNE_TEST_WORD\"\n", 0755);
  const std::string old_path = launcher::variable("PATH").value_or("/usr/bin:/bin");
  launcher::set_variable("KESTRUNE_TEST_WORD", "fresh");
  // The test folder goes in front and the old path stays behind it, so other programs can still be
  // found while the change lasts.
  launcher::set_variable("PATH", (dir / "bin").string() + ":" + old_path);
  EXPECT_EQ(launcher::variable("KESTRUNE_TEST_WORD"), "fresh");
  EXPECT_EQ(launcher::variable("KESTRUNE_TEST_UNSET_WORD"), std::nullopt);
  std::string output;
  EXPECT_EQ(launcher::run_program("stand-in", {}, &output), 0);
  EXPECT_EQ(output, "stand-in fresh\n");
  launcher::set_variable("PATH", old_path);
  ::unsetenv("KESTRUNE_TEST_WORD");
  fs::remove_all(dir);
}
