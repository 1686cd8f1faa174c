/*
 * Saved launcher settings are turned into a game's command line and environment, and stored paths
 * into real ones. Most tests fill an Ini in a scratch folder and pass it to arguments_for with a
 * Target from target_in. Besides returning the words, arguments_for sets variables in the current
 * process, as use_menu_settings does for the menu, and a game started afterwards inherits them.
 * Those variables outlive a test, so each test must set the ones it checks. The last test follows
 * both words and variables into a started program.
 */
#include "launcher/app/game_args.h"

#include <gtest/gtest.h>

#include <cstdlib>

#include "launcher/app/data_folder.h"
#include "launcher/app/game_process.h"
#include "launcher/pages/menu_buttons.h"
#include "tests/launcher/app/fake_game.h"

namespace fs = std::filesystem;
using launcher::Target;
using launchertest::Scratch;

namespace {

using Settings = std::vector<std::tuple<std::string, std::string, std::string>>;

// The path matters beyond storage, since arguments_for passes it on in RECOMP_LAUNCHER_INI.
// Settings are applied in order, so the last one given for a key is set last.
recomp::Ini ini_with(const fs::path& path, const Settings& settings) {
  recomp::Ini ini(path);
  for (const auto& [section, key, value] : settings) ini.set(section, key, value);
  return ini;
}

// Targets keep a pointer to this description, so it is static: built on the first call and valid
// for every later test.
const launcher::Description& record() {
  static const launcher::Description d = launcher::build_description("http://127.0.0.1:1", false);
  return d;
}

Target target_in(const fs::path& folder, bool forced = false) {
  Target t;
  t.description = &record();
  t.title = "Kestrune";
  t.program = "kestrune";
  t.folder = folder;
  t.full_screen_forced = forced;
  return t;
}

// getenv gives null only for a missing variable. The marker keeps that apart from one set to an
// empty value, which several expectations ask for.
std::string variable(const char* name) {
  const char* v = std::getenv(name);
  return v ? v : "<unset>";
}

}  // namespace

TEST(game_arguments, WordOrderAndToggles) {
  Scratch s("game-arguments-order");
  using Words = std::vector<std::string>;
  // These words come first in every case. The backup and settings paths are built from the
  // target's folder.
  const Words head{"--disc", "/g/k.chd", "--backup", (s / "saves" / "backup.bin").string(), "--settings",
                   (s / "settings.ini").string()};
  struct Case {
    Settings settings;
    bool forced;
    Words tail;
  };
  // An absent high_resolution counts as on, and only "0" brings the software picture. That picture
  // also drops widescreen: high_resolution 0 with widescreen 1 gives just "--video software".
  // Values such as "11", "00" or "yes" leave a toggle at its default, and a forced full screen
  // wins over a stored "0".
  const Case cases[] = {
      {{}, false, {}},
      {{{"video", "high_resolution", "0"}, {"video", "widescreen", "1"}}, false, {"--video", "software"}},
      {{{"video", "widescreen", "1"}}, false, {"--widescreen"}},
      {{{"video", "widescreen", "11"}, {"video", "high_resolution", "00"}}, false, {}},
      {{{"video", "fullscreen", "1"}}, false, {"--fullscreen"}},
      {{{"video", "fullscreen", "0"}}, true, {"--fullscreen"}},
      {{{"audio", "muted", "1"}, {"game", "soundtrack", "music/mine"}, {"video", "high_resolution", "0"}},
       false,
       {"--video", "software", "--mute", "--soundtrack", "music/mine"}},
      {{{"audio", "muted", "yes"}, {"game", "soundtrack", ""}}, false, {}},
  };
  for (const Case& c : cases) {
    Settings settings = c.settings;
    settings.emplace_back("game", "disc", "/g/k.chd");
    const recomp::Ini ini = ini_with(s / "launcher.ini", settings);
    Words expected = head;
    expected.insert(expected.end(), c.tail.begin(), c.tail.end());
    // The whole lists are compared, so a word too many or out of order fails as well as a missing
    // one.
    EXPECT_EQ(launcher::arguments_for(ini, target_in(s.dir(), c.forced)), expected);
  }
  // No disc chosen: the words are still built, the refusal is the caller's.
  const Words words = launcher::arguments_for(ini_with(s / "launcher.ini", {}), target_in(s.dir()));
  // The size is asserted first because words[1], the value after --disc, is read next.
  ASSERT_GE(words.size(), 2u);
  EXPECT_EQ(words[1], "");
}

TEST(game_arguments, Environment) {
  Scratch s("game-arguments-env");
  // "1" comes first on purpose: the later values must overwrite the path it left behind with an
  // empty value, not merely leave the variable alone.
  for (const auto& [value, file] : std::vector<std::pair<std::string, std::string>>{
           {"1", (s / "power-request.txt").string()}, {"yes", ""}, {"", ""}}) {
    const recomp::Ini ini = ini_with(s / "launcher.ini", {{"launcher", "power_menu", value}});
    // The returned words are dropped, as only the variables set along the way are of interest.
    launcher::arguments_for(ini, target_in(s.dir()));
    EXPECT_EQ(variable("RECOMP_POWER_FILE"), file) << value;
    EXPECT_EQ(variable("RECOMP_LAUNCHER_INI"), (s / "launcher.ini").string());
    EXPECT_EQ(variable("RECOMP_LAUNCHER_VIDEO"), "video");
    EXPECT_EQ(variable("RECOMP_LAUNCHER_GLOBAL"), "");
    EXPECT_EQ(variable("RECOMP_COVERS"), "");
  }

  struct Menu {
    std::string button, tabs, confirm;
    std::string want_button, want_tabs, want_confirm;
  };
  // Unknown values fall back to a default: "foo" becomes guide-stick, and "East" becomes south
  // because the case must match. The tabs are turned off by "0" alone, so "no" still gives "1".
  const Menu menus[] = {
      {"foo", "", "East", "guide-stick", "1", "south"},
      {"guide", "0", "east", "guide", "0", "east"},
      {"chord", "no", "south", "chord", "1", "south"},
      {"guide-stick", "1", "", "guide-stick", "1", "south"},
  };
  for (const Menu& m : menus) {
    launcher::use_menu_settings(ini_with(s / "launcher.ini", {{"launcher", "menu_button", m.button},
                                                              {"launcher", "menu_tabs", m.tabs},
                                                              {"launcher", "menu_confirm", m.confirm}}));
    EXPECT_EQ(variable("RECOMP_MENU_BUTTON"), m.want_button);
    EXPECT_EQ(variable("RECOMP_MENU_TABS"), m.want_tabs);
    EXPECT_EQ(variable("RECOMP_MENU_CONFIRM"), m.want_confirm);
  }
}

TEST(game_arguments, ToggleValue) {
  Scratch s("game-arguments-toggle");
  const launcher::Toggle on{"t", "", "", true, nullptr, false};
  const launcher::Toggle off{"t", "", "", false, nullptr, false};
  const std::tuple<const char*, bool, bool> cases[] = {
      // value, with default on, with default off
      {"0", false, false}, {"1", true, true}, {"", true, false}, {"x", true, false},
      {"00", true, false}, {"11", true, false}, {"2", true, false},
  };
  // Just "0" and "1" are answers. For the rest, even "00" or "2", the toggle's own default
  // decides, which is why each value is tried with both.
  for (const auto& [value, with_on, with_off] : cases) {
    const recomp::Ini ini = ini_with(s / "launcher.ini", {{"video", "t", value}});
    EXPECT_EQ(launcher::toggle_value(ini, "video", on), with_on) << value;
    EXPECT_EQ(launcher::toggle_value(ini, "video", off), with_off) << value;
  }
}

TEST(game_arguments, StoredAndProgramPaths) {
  // Absolute paths and addresses with a scheme stay as they are. "://odd" has no scheme, so it is
  // joined to the folder and its double slash shrinks to one.
  const std::pair<const char*, const char*> cases[] = {
      {"/abs/disc.chd", "/abs/disc.chd"},
      {"https://host/x", "https://host/x"},
      {"://odd", "/install/:/odd"},
      {"discs/../k.chd", "/install/k.chd"},
      {"./k.cue", "/install/k.cue"},
  };
  // Strings are compared because path equality would treat a repeated slash as a single one.
  for (const auto& [value, path] : cases) EXPECT_EQ(launcher::stored_path_from("/install", value).string(), path);

  Scratch s("game-arguments-program");
  launchertest::write_text(s / "kestrune", "");
  EXPECT_EQ(launcher::program_path_in(s.dir(), "kestrune"), s / "kestrune");
  // Once this folder stands beside the plain file, it is preferred over it.
  fs::create_directories(s / "kestrune_app");
  EXPECT_EQ(launcher::program_path_in(s.dir(), "kestrune"), s / "kestrune_app");
  EXPECT_EQ(launcher::program_path("kestrune").parent_path(), launcher::executable_folder());
}

// The words and variables as the started program sees them.
TEST(game_arguments, ReachTheGame) {
  Scratch s("game-arguments-child");
  const fs::path game = launchertest::write_fake_game(s / "kestrune", s / "rec");
  const recomp::Ini ini = ini_with(s / "launcher.ini", {{"game", "disc", "/g/my disc.chd"},
                                                        {"video", "widescreen", "1"},
                                                        {"launcher", "power_menu", "1"},
                                                        {"launcher", "menu_confirm", "east"}});
  // Both calls must come before the start, as the child receives its environment at that moment.
  launcher::use_menu_settings(ini);
  std::vector<std::string> words = launcher::arguments_for(ini, target_in(s.dir()));
  // The fake game takes its first word as an order, so this one has to stand ahead of the
  // launcher's words.
  words.insert(words.begin(), "exit:0");
  launcher::GameProcess process;
  std::string error;
  ASSERT_TRUE(process.start(game, words, s.dir(), error, s / "game.log")) << error;
  launchertest::wait_until_stopped(process);
  // One word is recorded per line, so the disc path with a space proves that it arrived as a
  // single argument.
  EXPECT_EQ(launchertest::read_text(s / "rec.args"),
            "exit:0\n--disc\n/g/my disc.chd\n--backup\n" + (s / "saves/backup.bin").string() + "\n--settings\n" +
                (s / "settings.ini").string() + "\n--widescreen\n");
  const std::string env = launchertest::read_text(s / "rec.env");
  for (const std::string& line :
       {"RECOMP_LAUNCHER_INI=" + (s / "launcher.ini").string(), std::string("RECOMP_LAUNCHER_VIDEO=video"),
        std::string("RECOMP_LAUNCHER_GLOBAL="), "RECOMP_POWER_FILE=" + (s / "power-request.txt").string(),
        std::string("RECOMP_MENU_CONFIRM=east"), std::string("RECOMP_MENU_TABS=1")}) {
    // The added line break pins the end of the value, so "RECOMP_LAUNCHER_GLOBAL=" matches only
    // when it is empty.
    EXPECT_NE(env.find(line + "\n"), std::string::npos) << line << "\n" << env;
  }
}
