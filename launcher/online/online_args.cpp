#include "launcher/online/online_args.h"

#include <SDL.h>

#include <algorithm>

#include "launcher/app/app.h"

namespace launcher {
namespace {

constexpr const char* kSection = "online";

bool offered(const char* word) { return word && *word; }

}  // namespace

std::vector<std::string> App::host_arguments(const Online& record) const {
  std::vector<std::string> words = {record.host_word};
  if (offered(record.name_word) && online_name[0] != '\0') {
    if (!record.lobby_address.empty() && offered(record.list_word)) words.push_back(record.list_word);
    words.push_back(record.name_word);
    words.push_back(online_name);
  }
  if (offered(record.spectators_word) && spectators_on(record)) words.push_back(record.spectators_word);
  if (offered(record.arcade_word) && ini.get(kSection, "arcade") == "1") words.push_back(record.arcade_word);
  delay_arguments(words, record);
  return words;
}

std::vector<std::string> App::join_arguments(const Online& record, const std::string& target, bool watch) const {
  std::vector<std::string> words;
  const char* first = watch ? record.watch_word : record.join_word;
  words.push_back(first ? first : "");
  words.push_back(target);
  if (offered(record.name_word) && online_name[0] != '\0') {
    words.push_back(record.name_word);
    words.push_back(online_name);
  }
  if (!watch && record.joiner_delay) delay_arguments(words, record);
  return words;
}

void App::delay_arguments(std::vector<std::string>& words, const Online& record) const {
  if (!offered(record.delay_word)) return;
  words.push_back(record.delay_word);
  words.push_back(std::to_string(delay_chosen(record)));
}

int App::delay_chosen(const Online& record) const {
  const std::string value = ini.get(kSection, "delay");
  if (value.size() == 1 && value[0] >= '0' && value[0] <= '8') return value[0] - '0';
  return std::clamp(static_cast<int>(record.default_delay), 0, 8);
}

bool App::spectators_on(const Online& record) const {
  const std::string value = ini.get(kSection, "spectators");
  if (value.empty()) return record.spectators_default;
  return value == "1";
}

int App::room_protocol() const {
  // A library of games speaks its own protocol; this build's one game gives its record's.
  return description ? description->online.protocol : 0;
}

std::string App::room_game(size_t game) const {
  if (!library && description && offered(description->online.room_game)) return description->online.room_game;
  return game < slots.size() ? slots[game]->id : std::string();
}

std::string App::own_version() { return kOnlineVersion; }

bool App::version_matches(const std::string& version) { return version.empty() || version == kOnlineVersion; }

bool App::can_play(size_t game) const {
  if (game >= slots.size()) return false;
  const Slot& slot = *slots[game];
  int state = 0;
  {
    std::lock_guard<std::mutex> lock(result_mutex);
    state = slot.check.state;
  }
  return !slot.checking.load() && state != 2 && slot.has_program() && !slot.process.running();
}

bool App::window_focused() const {
  if (focus) return focus();
  return window && (SDL_GetWindowFlags(window) & SDL_WINDOW_INPUT_FOCUS) != 0;
}

uint64_t App::now_ms() const {
  const double seconds = clock ? clock() : SDL_GetTicks() / 1000.0;
  return seconds > 0 ? static_cast<uint64_t>(seconds * 1000.0 + 0.5) : 0;
}

}  // namespace launcher
