// The launcher over a data folder whose launcher.ini or game settings.ini is not a file: a FIFO, a
// device, a folder, a 10 GB sparse file or a socket. It starts as over a missing file, saying once
// which file it passed over and why.
#include <gtest/gtest.h>
#include <unistd.h>

#include <filesystem>
#include <string>
#include <vector>

#include "tests/support/run_program.h"
#include "tests/support/special_files.h"

namespace {

namespace fs = std::filesystem;

TEST(launcher_outside_files, SpecialSettingsFilesAreRefusedWithOneLine) {
  // Short and under /tmp: a socket's name has room for 107 bytes.
  const fs::path dir = fs::path("/tmp") / ("kestrune-launcher-outside-" + std::to_string(::getpid()));
  const std::string program = std::string(KESTRUNE_BINARY_DIR) + "/bin/kestrune-launcher";
  for (const char* name : {"launcher.ini", "settings.ini"}) {
    for (const SpecialFile& special : SpecialFiles()) {
      // The launcher saves its settings at start; were the guard against writing over a device ever
      // lost, a run as root would replace /dev/zero itself. The reader's refusal of it is tested alone.
      if (special.what == "dev_zero") continue;
      SCOPED_TRACE(std::string(name) + " " + special.what);
      fs::remove_all(dir);
      fs::create_directories(dir / "home");
      const fs::path path = dir / "home" / name;
      ASSERT_TRUE(MakeSpecialFile(special.what, path));
      const ProgramResult r = RunProgram(
          {program, "--screenshot", (dir / "shot").string(), "--press", "3", "--size", "640x400"}, "",
          {"SDL_VIDEODRIVER=offscreen", "KESTRUNE_HOME=" + (dir / "home").string()});
      EXPECT_EQ(r.status, 0) << r.err;
      EXPECT_TRUE(fs::exists(dir / "shot.png"));
      // The settings are kept in memory; writing them back over the special file is refused too.
      std::vector<std::string> naming;
      for (const std::string& line : Lines(r.err))
        if (line.find(path.string()) != std::string::npos && line.rfind("launcher: could not save ", 0) != 0)
          naming.push_back(line);
      ASSERT_EQ(naming.size(), 1u) << r.err;
      EXPECT_EQ(naming[0].rfind("settings: " + path.string() + ": ", 0), 0u) << naming[0];
      EXPECT_NE(naming[0].find(special.reason), std::string::npos) << naming[0];
    }
  }
  std::error_code ec;
  fs::remove_all(dir, ec);
}

}  // namespace
