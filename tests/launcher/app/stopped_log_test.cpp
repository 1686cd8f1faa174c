/*
 * Writes made-up logs into a scratch game folder and checks what keep_stopped_log makes of them.
 * The call takes the game's folder, keeps a copy of logs/game.log beside it under a new name, and
 * returns that path with the reason found in the text. One test covers which older copies are
 * removed, the other how the reason is read.
 */
#include "launcher/app/game_logs.h"

#include <gtest/gtest.h>

#include <set>

#include "tests/launcher/launcher_scratch.h"

namespace fs = std::filesystem;
using launchertest::Scratch;
using launchertest::write_text;

TEST(stopped_log, KeepsTheFiveNewest) {
  Scratch s("stopped-log-thin");
  const fs::path logs = s / "logs";
  // With no log to keep, both strings come back empty.
  EXPECT_EQ(launcher::keep_stopped_log(s.dir()), (std::pair<std::string, std::string>{}));
  // Six older copies and the new one make seven, so 000001 and 000002 must go. The .txt file and
  // game.1.log neither count nor get removed.
  for (const char* old : {"stopped-2020-01-01-000001.log", "stopped-2020-01-01-000002.log",
                          "stopped-2020-01-01-000003.log", "stopped-2020-01-01-000004.log",
                          "stopped-2020-01-01-000005.log", "stopped-2020-01-01-000006.log",
                          "stopped-2020-01-01-000007.txt", "game.1.log"}) {
    write_text(logs / old, "old");
  }
  // The reason ends at the first space, so "more words" is dropped.
  write_text(logs / "game.log", "recomp stop: boot:disc more words\r\n");
  const auto [kept, reason] = launcher::keep_stopped_log(s.dir());
  EXPECT_EQ(reason, "boot:disc");
  EXPECT_EQ(fs::path(kept).parent_path(), logs);
  EXPECT_EQ(launchertest::read_text(kept), "recomp stop: boot:disc more words\r\n");
  std::set<std::string> left;
  for (const auto& entry : fs::directory_iterator(logs)) left.insert(entry.path().filename().string());
  const std::set<std::string> expected{"stopped-2020-01-01-000003.log", "stopped-2020-01-01-000004.log",
                                       "stopped-2020-01-01-000005.log", "stopped-2020-01-01-000006.log",
                                       fs::path(kept).filename().string(), "stopped-2020-01-01-000007.txt",
                                       "game.1.log", "game.log"};
  EXPECT_EQ(left, expected);
}

TEST(stopped_log, Reasons) {
  // The last stop line wins, and text may stand before its marker. The missing GPU backend
  // outranks even a later stop line, and a marker with nothing after it gives no reason.
  const std::pair<const char*, const char*> cases[] = {
      {"start\nrecomp stop: video:lost\n", "video:lost"},
      {"recomp stop: first\nrecomp stop: second one\n", "second"},
      {"recomp stop: early\nNo supported SDL_GPU backend found\nrecomp stop: later\n", "gpu:no-driver"},
      {"x: recomp stop: inside\r\n", "inside"},
      {"nothing to see\n", ""},
      {"recomp stop: \n", ""},
  };
  Scratch s("stopped-log-reasons");
  for (const auto& [text, reason] : cases) {
    write_text(s / "logs" / "game.log", text);
    EXPECT_EQ(launcher::keep_stopped_log(s.dir()).second, reason) << text;
  }
}
