// What the launcher takes back when a game has ended: the settings and toggles the game wrote, the
// log of a run that ended badly, and a power request, carried out only for a run that was allowed
// to ask and a launcher the player is using.
#include <gtest/gtest.h>
#include <sys/stat.h>

#include "launcher/app/app.h"
#include "launcher/app/host_services.h"
#include "tests/launcher/app/play_fixture.h"
#include "tests/launcher/app/power_stand_in.h"

namespace fs = std::filesystem;
using launchertest::AppTree;
using launchertest::read_text;
using launchertest::Variables;
using launchertest::write_text;

namespace {

// Runs one game to its end in the slot and lets the after-game steps see it.
void run_to_end(launcher::App& app) {
  app.play(0, {}, false);
  ASSERT_TRUE(app.settings.slots[0]->counted_running) << app.settings.slots[0]->message;
  launchertest::wait_until_stopped(*app.settings.slots[0]);
  app.stopped_games_step();
}

}  // namespace

TEST(after_game, SettingsAndTogglesAreTakenBackAndABadEndKeepsItsLog) {
  AppTree tree("after-game-order");
  Variables env(launchertest::quiet_game());
  auto app = tree.make();
  launcher::App::Slot& slot = *app->settings.slots[0];
  const std::string writes = slot.settings.path().string() + "=[features]\\nspeed = 2\\n\n" +
                             (tree.home() / "launcher.ini").string() + "=[video]\\nfullscreen=1\\n";
  env.set("FAKE_KESTRUNE_WRITE", writes.c_str());
  env.set("FAKE_KESTRUNE_LOG", "recomp stop: audio:underrun while mixing");

  for (const auto& [code, kept] : {std::pair{"0", false}, std::pair{"3", true}}) {
    env.set("FAKE_KESTRUNE_EXIT", code);
    app->settings.ini.set("video", "fullscreen", "0");
    run_to_end(*app);
    EXPECT_FALSE(slot.counted_running) << code;
    EXPECT_EQ(slot.settings.get("features", "speed"), "2") << code;
    EXPECT_EQ(app->settings.ini.get("video", "fullscreen"), "1") << code;
    EXPECT_EQ(slot.stopped_log.empty(), !kept) << code;
    if (kept) {
      EXPECT_EQ(fs::path(slot.stopped_log).parent_path(), slot.folder / "logs");
      EXPECT_EQ(slot.stopped_reason, "audio:underrun");
      EXPECT_NE(read_text(slot.stopped_log).find("recomp stop:"), std::string::npos);
    }
  }
  // Each stop is handled once.
  slot.stopped_log.clear();
  app->stopped_games_step();
  EXPECT_TRUE(slot.stopped_log.empty());

  // A killed game keeps its log too.
  env.set("FAKE_KESTRUNE_SIGNAL", "9");
  run_to_end(*app);
  EXPECT_EQ(slot.process.exit_code(), -9);
  EXPECT_FALSE(slot.stopped_log.empty());
}

TEST(after_game, PowerRequestOnlyFromAnArmedRunOfAnInteractiveLauncher) {
  AppTree tree("after-game-power");
  Variables env(launchertest::quiet_game());
  launchertest::PowerStandIn tool(tree.scratch.dir());
  auto app = tree.make();
  const fs::path request = launcher::power_request_file(tree.home());
  env.set("FAKE_KESTRUNE_WRITE", (request.string() + "=restart").c_str());

  const struct {
    bool power_menu, interactive, carried_out;
  } cases[] = {{true, false, false}, {false, true, false}, {true, true, true}};
  for (const auto& c : cases) {
    app->settings.ini.set("launcher", "power_menu", c.power_menu ? "1" : "0");
    app->runs.interactive = c.interactive;
    run_to_end(*app);
    EXPECT_FALSE(fs::exists(request)) << c.power_menu << c.interactive;
    EXPECT_EQ(tool.calls().empty(), !c.carried_out) << c.power_menu << c.interactive;
  }
  EXPECT_EQ(tool.calls(), "reboot|\n");
  EXPECT_TRUE(app->runs.power_message.empty());
}
