// The `--menu` key script driving the in-game menu of the game program on the test disc: saving to
// a slot, loading it, changing the speed and resetting the game, each seen in the hash log.
#include <gtest/gtest.h>
#include <unistd.h>

#include <filesystem>
#include <fstream>
#include <map>
#include <sstream>

#include "tests/port/test_disc_port.h"
#include "tests/support/run_program.h"

namespace {

const std::string kProgram = KESTRUNE_BINARY_DIR "/bin/kestrune";
const std::string kDisc = KESTRUNE_BINARY_DIR "/tests/disc/testdisc.cue";
constexpr int kFrames = 80;

// The hash log as frame -> hash.
std::map<int, std::string> ReadLog(const std::string& path) {
  std::map<int, std::string> hashes;
  std::ifstream in(path);
  int frame;
  std::string hash;
  while (in >> frame >> hash) hashes[frame] = hash;
  return hashes;
}

class MenuScriptProgram : public testing::Test {
 protected:
  void SetUp() override {
    dir = testing::TempDir() + "menu-script-" + std::to_string(::getpid()) + "-" +
          testing::UnitTest::GetInstance()->current_test_info()->name();
    std::filesystem::remove_all(dir);
    std::filesystem::create_directories(dir);
  }
  void TearDown() override { std::filesystem::remove_all(dir); }

  // One headless run; the slots lie beside the backup image, so runs share them.
  std::map<int, std::string> Run(const std::string& script, const std::string& log, std::string* err = nullptr) {
    std::vector<std::string> args = {kProgram,   "--disc",     kDisc,          "--headless", "--frames",
                                     std::to_string(kFrames),  "--backup",     dir + "/backup.bin",
                                     "--hash-log", dir + "/" + log};
    if (!script.empty()) {
      args.push_back("--menu");
      args.push_back(script);
    }
    const ProgramResult r = RunProgram(args, dir);
    EXPECT_EQ(r.status, 0) << r.err;
    if (err) *err = r.err;
    return ReadLog(dir + "/" + log);
  }

  std::string dir;
};

TEST_F(MenuScriptProgram, SaveLoadSpeedAndReset) {
  const std::map<int, std::string> plain = Run("", "plain.txt");
  ASSERT_EQ(plain.size(), size_t(kFrames));

  // Up twice from the first row reaches the bar, whose cursor starts on Save state.
  EXPECT_EQ(Run("30:uua", "save.txt"), plain) << "saving leaves the game as it was";
  for (const char* file : {"state1.bin", "state1.bin.info", "state1.bin.thumb"})
    EXPECT_TRUE(std::filesystem::is_regular_file(dir + "/" + file)) << file;

  // Load state is the next button: frame 60 then runs from the state kept before frame 30.
  const std::map<int, std::string> loaded = Run("60:uura", "load.txt");
  for (int f = 1; f <= 60; ++f) EXPECT_EQ(loaded.at(f), plain.at(f)) << f;
  for (int f = 61; f <= kFrames; ++f) EXPECT_EQ(loaded.at(f), plain.at(f - 30)) << f;

  // The Game tab's first row is the speed: slower, then the default again. The game itself runs
  // on exactly as without the menu.
  std::string err;
  EXPECT_EQ(Run("40:llxrr", "speed.txt", &err), plain);
  EXPECT_EQ(err.find("menu:"), std::string::npos) << err;

  // Reset game asks for a second press, then the game starts again from its first frame.
  const std::map<int, std::string> reset = Run("60:uurrraa", "reset.txt");
  EXPECT_EQ(reset.at(60), plain.at(60));
  for (int f = 61; f <= kFrames; ++f) EXPECT_EQ(reset.at(f), plain.at(f - 60)) << f;
  // A single press only asks.
  EXPECT_EQ(Run("60:uurrra", "asked.txt"), plain);
}

TEST_F(MenuScriptProgram, HotkeyProbes) {
  std::string err;
  Run("20:kc", "hotkeys.txt", &err);
  EXPECT_NE(err.find("hotkey: \n"), std::string::npos) << err;
}

class MenuScriptPort : public TestDiscPort {};

TEST_F(MenuScriptPort, ScriptChangesTheSpeedAndClosesTheMenu) {
  StartPort();
  const struct {
    const char* keys;
    const char* speed;
  } kCases[] = {{"ll", "1/2"}, {"r", "3/4"}, {"x", "Full"}, {"rrrr", "4x"}, {"b", "4x"}};
  for (const auto& c : kCases) {
    port->menuScript = std::to_string(port->frame) + ":" + c.keys;
    port->RunFrame();
    EXPECT_STREQ(port->menu.Rate().label, c.speed) << c.keys;
    EXPECT_FALSE(port->menu.menu.open) << "the menu is closed after the script";
  }
}

}  // namespace
