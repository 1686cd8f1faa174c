// The game start the online cards call, until the launcher's own game start takes its place: saves
// the settings, builds the game's arguments with the extra words after them and starts the program
// with its output in the game folder's "logs/game.log".
#include <cstdio>
#include <filesystem>

#include "launcher/app/app.h"

namespace launcher {

void App::play(size_t slot_index, const std::vector<std::string>& extra, bool full_screen_forced) {
  if (slot_index >= slots.size()) return;
  Slot& slot = *slots[slot_index];
  if (slot.process.running()) return;
  ini.save();
  Target target = slot.target();
  target.full_screen_forced = full_screen_forced;
  std::vector<std::string> words = arguments_for(ini, target);
  words.insert(words.end(), extra.begin(), extra.end());
  std::error_code ignored;
  const std::filesystem::path logs = slot.folder / "logs";
  std::filesystem::create_directories(logs, ignored);
  std::string error;
  if (!slot.process.start(slot.program(), words, slot.folder, error, logs / "game.log")) {
    std::fprintf(stderr, "launcher: %s\n", error.c_str());
  }
}

}  // namespace launcher
