// A stand-in for the game program: a shell script written by the test that records its arguments,
// chosen variables and working folder, then ends as its first argument "exit:N" or "kill:SIG" says,
// or waits for a file to appear when told "wait:PATH" and takes it away, so a test that cannot wait
// for the game to end can wait for the file to go.
#pragma once

#include <sys/stat.h>

#include <chrono>
#include <filesystem>
#include <string>
#include <thread>
#include <vector>

#include "launcher/app/game_process.h"
#include "tests/launcher/launcher_scratch.h"

namespace launchertest {

inline std::filesystem::path write_fake_game(const std::filesystem::path& path, const std::filesystem::path& record) {
  write_text(path,
             "#!/bin/sh\n"
             "rec='" + record.string() + "'\n"
             ": > \"$rec.args\"\n"
             "for a in \"$@\"; do printf '%s\\n' \"$a\" >> \"$rec.args\"; done\n"
             "env | grep -E '^(RECOMP_|KESTRUNE_TEST_)' | sort > \"$rec.env\"\n"
             "pwd > \"$rec.pwd\"\n"
             "echo out; echo err >&2\n"
             "case \"$1\" in\n"
             "  exit:*) exit \"${1#exit:}\" ;;\n"
             "  kill:*) kill -\"${1#kill:}\" $$ ;;\n"
             "  wait:*) while [ ! -e \"${1#wait:}\" ]; do sleep 0.01; done; rm -f \"${1#wait:}\" ;;\n"
             "esac\n"
             "exit 0\n");
  ::chmod(path.c_str(), 0755);
  return path;
}

// Waits, without a deadline a slow machine could miss, until the game has ended.
inline void wait_until_stopped(const launcher::GameProcess& game) {
  while (game.running()) std::this_thread::sleep_for(std::chrono::milliseconds(1));
}

inline void wait_for_file(const std::filesystem::path& path) {
  while (!std::filesystem::exists(path)) std::this_thread::sleep_for(std::chrono::milliseconds(1));
}

}  // namespace launchertest
