// The game program given files that are not files: a settings path or an input movie naming a
// FIFO, a device, a folder, a 10 GB sparse file or a socket. Each is refused with one line naming it;
// the settings are then those of a missing file and the run goes on, a movie ends the start.
#include <gtest/gtest.h>
#include <unistd.h>

#include <algorithm>
#include <filesystem>
#include <string>
#include <vector>

#include "tests/support/run_program.h"
#include "tests/support/special_files.h"

namespace {

namespace fs = std::filesystem;

const std::string kProgram = KESTRUNE_BINARY_DIR "/bin/kestrune";
const std::string kDisc = KESTRUNE_BINARY_DIR "/tests/disc/testdisc.cue";

// Short and under /tmp: a socket's name has room for 107 bytes.
struct ShortScratch {
  ShortScratch() : dir(fs::path("/tmp") / ("kestrune-outside-" + std::to_string(::getpid()))) {
    fs::remove_all(dir);
    fs::create_directories(dir);
  }
  ~ShortScratch() {
    std::error_code ec;
    fs::remove_all(dir, ec);
  }
  fs::path dir;
};

std::vector<std::string> LinesNaming(const std::string& err, const std::string& path) {
  std::vector<std::string> found;
  for (const std::string& line : Lines(err))
    if (line.find(path) != std::string::npos) found.push_back(line);
  return found;
}

TEST(GameProgramOutsideFiles, SpecialSettingsAndMoviesAreRefusedWithOneLine) {
  const ShortScratch scratch;
  struct Use {
    const char* option;
    int status;
    std::string lineStart;  // what the one line naming the file begins with
  };
  for (const SpecialFile& special : SpecialFiles()) {
    const fs::path path = scratch.dir / special.what;
    const Use uses[] = {
        {"--settings", 0, "settings: " + path.string() + ": "},
        {"--movie", 1, "movie: cannot read '" + path.string() + "': "},
    };
    for (const Use& use : uses) {
      SCOPED_TRACE(std::string(use.option) + " " + special.what);
      ASSERT_TRUE(MakeSpecialFile(special.what, path));
      const ProgramResult r =
          RunProgram({kProgram, "--disc", kDisc, "--headless", "--frames", "3", use.option, path.string()},
                     scratch.dir.string());
      EXPECT_EQ(r.status, use.status) << r.err;
      const std::vector<std::string> lines = LinesNaming(r.err, path.string());
      ASSERT_EQ(lines.size(), 1u) << r.err;
      EXPECT_EQ(lines[0].rfind(use.lineStart, 0), 0u) << lines[0];
      EXPECT_NE(lines[0].find(special.reason), std::string::npos) << lines[0];
    }
  }
}

}  // namespace
