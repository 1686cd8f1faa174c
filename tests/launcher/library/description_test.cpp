/*
 * Checks three results of the launcher's description code: the fullscreen default taken from the
 * desktop's environment variables, the words handed to the game for a launch, and the fields of
 * the finished description. The environment belongs to the whole process, so a guard object
 * changes it for one case and restores it when it goes out of scope. The launches are plain values
 * with made-up paths, except where a Japanese disc must really lie on disk to be found.
 */
#include "launcher/library/description.h"

#include <gtest/gtest.h>
#include <stdlib.h>

#include <cstring>
#include <map>
#include <optional>

#include "tests/launcher/launcher_scratch.h"
#include "tests/launcher/library/disc_fixtures.h"

namespace fs = std::filesystem;
using launcher::Launch;

namespace {

// Sets or clears variables for one test and puts the old values back.
class Variables {
 public:
  // A value of nullopt clears the variable, which differs from setting it to an empty string. The
  // old state is kept in the same form, so a variable that was unset before is unset again
  // afterwards.
  explicit Variables(const std::map<std::string, std::optional<std::string>>& values) {
    for (const auto& [name, value] : values) {
      const char* old = std::getenv(name.c_str());
      // The old text is copied before setenv or unsetenv runs, because the pointer from getenv may
      // no longer be valid after either.
      saved_[name] = old ? std::optional<std::string>(old) : std::nullopt;
      if (value) ::setenv(name.c_str(), value->c_str(), 1);
      else ::unsetenv(name.c_str());
    }
  }
  ~Variables() {
    for (const auto& [name, value] : saved_) {
      if (value) ::setenv(name.c_str(), value->c_str(), 1);
      else ::unsetenv(name.c_str());
    }
  }

 private:
  std::map<std::string, std::optional<std::string>> saved_;
};

Launch launch_with(std::map<std::string, bool> toggles, std::string disc = "/games/k/disc.chd") {
  Launch l;
  l.disc = std::move(disc);
  l.folder = "/data/k";
  // The map is captured by value since the function outlives this call's parameter. A key missing
  // from the map reads as off.
  l.on = [toggles](const char* key) {
    const auto it = toggles.find(key);
    return it != toggles.end() && it->second;
  };
  return l;
}

}  // namespace

TEST(describe, FullScreenDefault) {
  using V = std::optional<std::string>;
  struct Case {
    V desktop, gamepad_ui, deck;
    bool on;
  };
  // Only exact values count: "1 " with a trailing blank, "true" and "gamescope:x" all leave
  // fullscreen off.
  const Case cases[] = {
      {"gamescope", {}, {}, true}, {{}, "1", {}, true},        {{}, {}, "1", true},
      {{}, {}, "0", false},        {{}, {}, "true", false},    {{}, "1 ", {}, false},
      {"GNOME", {}, {}, false},    {"gamescope:x", {}, {}, false}, {{}, {}, {}, false},
  };
  for (const Case& c : cases) {
    // All three variables are set or cleared for each case, so the desktop the tests run on can't
    // change the answer.
    Variables v({{"XDG_CURRENT_DESKTOP", c.desktop}, {"SteamGamepadUI", c.gamepad_ui}, {"SteamDeck", c.deck}});
    EXPECT_EQ(launcher::fullscreen_by_default(), c.on) << c.desktop.value_or("-") << " " << c.gamepad_ui.value_or("-")
                                                       << " " << c.deck.value_or("-");
  }
  EXPECT_TRUE(launcher::build_description("http://127.0.0.1:1", true).toggles[0].on_by_default);
  EXPECT_FALSE(launcher::build_description("http://127.0.0.1:1", false).toggles[0].on_by_default);
}

TEST(describe, DiscArguments) {
  using Words = std::vector<std::string>;
  const Words head{"--disc", "/games/k/disc.chd", "--backup", "/data/k/saves/backup.bin",
                   "--settings", "/data/k/settings.ini"};
  struct Case {
    std::map<std::string, bool> toggles;
    Words tail;
  };
  // Without high_resolution the software renderer is asked for and widescreen is dropped, even
  // when it is on. The last row fixes the order too: --fullscreen comes before --video.
  const Case cases[] = {
      {{{"high_resolution", false}, {"widescreen", true}}, {"--video", "software"}},
      {{{"high_resolution", true}, {"widescreen", false}}, {}},
      {{{"high_resolution", true}, {"widescreen", true}}, {"--widescreen"}},
      {{{"fullscreen", true}, {"high_resolution", true}}, {"--fullscreen"}},
      {{{"fullscreen", true}}, {"--fullscreen", "--video", "software"}},
  };
  for (const Case& c : cases) {
    Words expected = head;
    expected.insert(expected.end(), c.tail.begin(), c.tail.end());
    EXPECT_EQ(launcher::disc_arguments(launch_with(c.toggles)), expected);
  }

  launchertest::Scratch s("describe-extra");
  const fs::path usa = s / "k.iso";
  launchertest::write_iso(usa, {});
  launchertest::Header japan;
  japan.product = "TD-5207";
  launchertest::write_iso(s / "japan" / "j.iso", japan);
  const Words words = launcher::disc_arguments(launch_with({{"high_resolution", true}}, usa.string()));
  // Six head words plus the two for the extra disc make 8. The assertion stops the test before
  // words[6] and words[7] could be read out of range.
  ASSERT_EQ(words.size(), 8u);
  EXPECT_EQ(words[6], "--extra-disc");
  EXPECT_EQ(words[7], (s / "japan" / "j.iso").string());
}

TEST(describe, RecordFields) {
  const launcher::Description& d = launcher::describe();
  EXPECT_EQ(&d, &launcher::describe());
  EXPECT_EQ(d.controls.count, 22);
  EXPECT_EQ(d.controls.players, 2);
  ASSERT_EQ(d.toggles.size(), 3u);
  EXPECT_STREQ(d.toggles[2].key, "widescreen");
  EXPECT_STREQ(d.toggles[2].needs, "high_resolution");
  EXPECT_STREQ(d.file_key, "disc");
  EXPECT_TRUE(d.online_offered);
  ASSERT_EQ(d.options.size(), 1u);
  // rfind with position 0 can match only at the start, so a result of 0 means the help begins with
  // this text.
  EXPECT_EQ(d.options[0].help.rfind("Music in place of the disc's", 0), 0u);
  EXPECT_NE(d.options[0].help.find(", or the disc image of "), std::string::npos);
  EXPECT_NE(std::strstr(d.keys[0].text, "quit)   F11"), nullptr);

  const launcher::Description own = launcher::build_description("http://127.0.0.1:9", false);
  EXPECT_EQ(own.online.lobby_address, "http://127.0.0.1:9/v1/lobby/kestrune?protocol=6003");
  EXPECT_EQ(own.online.room_address, "http://127.0.0.1:9/v1/room");
}
